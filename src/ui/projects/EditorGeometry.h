#pragma once

#include <QRect>
#include <QSize>

// The project editor's stored layout ("ProjectForm" keys) brought back inside the desktop and
// its panels, so that a layout saved on a larger screen never hides the dialog or a panel.

// Left and top within 0 to three quarters of the desktop; width and height at most the desktop's.
QRect ClampFormGeometry(const QRect& saved, const QSize& desktop);

// A splitter position between low and high fractions of the space it divides; the low end wins
// when the space is too small for both.
int ClampToFractions(int value, int total, double low, double high);

// The three splitters of the editor.
int ClampSourcePanelWidth(int width, int filesPanelWidth);
int ClampFolderTreeHeight(int height, int sourcePanelHeight);
int ClampPicturePanelWidth(int width, int deviceTabWidth);
