#pragma once

#include <QString>

// What the project needs from the desktop to save and paste projects. The GUI supplies windowed
// implementations; headless use (command line, tests) gets the ones below. GUI thread only.

// Asks the operator for the file to save a project in.
class IProjectFileDialog {
public:
    virtual ~IProjectFileDialog() = default;
    // startDir: folder the dialog opens in; proposedName: file name offered (may lack the
    // extension, which the dialog adds). Returns the full path chosen, or "" when cancelled.
    virtual QString AskSaveFileName(const QString& startDir, const QString& proposedName) = 0;
};

// Gives the clipboard's text content ("" when it holds none).
class IClipboardText {
public:
    virtual ~IClipboardText() = default;
    virtual QString ClipboardText() const = 0;
};

// Cancels every question: nothing is saved under a name nobody chose.
IProjectFileDialog& HeadlessProjectFileDialog();
