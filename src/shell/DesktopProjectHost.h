#pragma once

#include <memory>

#include <QPointer>

#include "ProjectForm.h"
#include "ProjectHost.h"
#include "ProjectListHost.h"
#include "ProjectPrint.h"

class QWidget;

// The project list's host in the desktop program: the file dialogs over the main window, the
// desktop's file manager, the project editor and printing on the system's printers. GUI thread
// only.
class TDesktopProjectHost : public IProjectListHost, private IProjectFileDialog {
public:
    TDesktopProjectHost();
    ~TDesktopProjectHost() override;

    void SetMainWindow(QWidget* mainWindow);
    // What the editor offers besides the project (its printers stay the system's).
    void SetEditorServices(const TProjectFormServices& services);

    QString AskOpenFileName(const QString& startDir) override;
    IProjectFileDialog& SaveDialog() override { return *this; }
    void OpenFolder(const QString& folder) override;
    bool EditProject(TVelmoProject& project, QWidget* owner) override;
    void PrintProject(TVelmoProject& project, QWidget* owner) override;

private:
    QString AskSaveFileName(const QString& startDir, const QString& proposedName) override;

    QPointer<QWidget> FMainWindow;
    std::unique_ptr<IPrinterHost> FPrinter;
    TProjectFormServices FEditorServices;
};
