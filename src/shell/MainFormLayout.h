#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

// The size and colour rules of the main window, apart from the widgets that follow them.

// The two colours of an operating mode: the light one for the menu panel and the backgrounds of
// both lists, the deep one for the log header and the lists' header panels.
struct TModeColors {
    QColor Light;
    QColor Deep;
};

// Colours of operating mode 0 Standard, 1 Fast Copy or 2 Fast Verify; any other value gives
// Standard's.
TModeColors ModeColors(int operatingMode);

// The project list takes between an eighth and a half of the client width.
int LimitProjectListWidth(int width, int clientWidth);
// The log panel is at least four header heights high, and takes between a tenth and nine
// tenths of the client height left beside twice the menu panel.
int LimitLogPanelHeight(int height, int clientHeight, int menuHeight, int headerHeight);
// A stored window position and size brought onto the desktop: the top-left corner stays within
// the desktop's first three quarters and the size within the desktop.
QRect LimitWindowRect(const QRect& stored, const QSize& desktop);
// The log panel height that keeps the proportion stored with the window height; a stored window
// height of 0 or less counts as the current one.
int ProportionalLogHeight(int windowHeight, int storedLogHeight, int storedWindowHeight);
