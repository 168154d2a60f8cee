#pragma once

#include <QString>

#include "PrintSize.h"

class QPainter;
class TVelmoProject;

// Pages a project sheet is drawn on: a printer, a PDF file or images. Lengths in device dots.
class ISheetCanvas {
public:
    virtual ~ISheetCanvas() = default;
    virtual QPainter& Painter() = 0;
    // Dots per inch.
    virtual int Resolution() const = 0;
    // The printable area of a page.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Ends the current page and starts the next; false when the device could not.
    virtual bool NewPage() = 0;
};

// The contents sheet of a project: the title, a subtitle line and one numbered line per target
// folder with its name and number of files, indented by depth, in the width of the size asked
// for. Duplicates, excluded files and included empty folders are not on a destination as files
// and are not counted. GUI thread only.
void PrintProjectSheet(const TVelmoProject& project, TPrintSize size, ISheetCanvas& canvas);
