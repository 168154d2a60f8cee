#pragma once

#include <QString>

class IProjectFileDialog;
class QWidget;
class TVelmoProject;

// What the project list needs of the desktop around it: the file dialogs, the file manager, the
// project editor and printing. The desktop program supplies windowed ones; tests script them.
// GUI thread only.
class IProjectListHost {
public:
    virtual ~IProjectListHost() = default;

    // The project file chosen in the open dialog, which starts in startDir; "" when cancelled.
    virtual QString AskOpenFileName(const QString& startDir) = 0;
    // Asks for the file names projects are saved under.
    virtual IProjectFileDialog& SaveDialog() = 0;
    // Shows an existing folder in the desktop's file manager, without waiting.
    virtual void OpenFolder(const QString& folder) = 0;

    // The project editor, shown modally over owner: whether the operator confirmed it.
    virtual bool EditProject(TVelmoProject& project, QWidget* owner) = 0;
    // Asks for the print size and prints the project's sheet.
    virtual void PrintProject(TVelmoProject& project, QWidget* owner) = 0;
};
