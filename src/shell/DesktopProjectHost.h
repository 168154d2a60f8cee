#pragma once

#include <QPointer>

#include "ProjectHost.h"
#include "ProjectListHost.h"

class QWidget;

// The project list's host in the desktop program: the file dialogs over the main window, the
// desktop's file manager, the project editor and printing on the system's printers. GUI thread
// only.
class TDesktopProjectHost : public IProjectListHost, private IProjectFileDialog {
public:
    void SetMainWindow(QWidget* mainWindow);

    QString AskOpenFileName(const QString& startDir) override;
    IProjectFileDialog& SaveDialog() override { return *this; }
    void OpenFolder(const QString& folder) override;
    std::optional<bool> EditProject(TVelmoProject& project, QWidget* owner) override;
    bool PrintProject(TVelmoProject& project, QWidget* owner) override;

private:
    QString AskSaveFileName(const QString& startDir, const QString& proposedName) override;

    QPointer<QWidget> FMainWindow;
};
