#pragma once

#include <QPointer>

#include "ProjectHost.h"
#include "ProjectListHost.h"

class QWidget;

// The project list's host in the desktop program: the file dialogs over the main window and
// the desktop's file manager. The project editor and printing are not part of the program yet,
// so it offers neither. GUI thread only.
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
