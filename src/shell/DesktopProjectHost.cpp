/*
 * Serves the project list on the desktop. It asks for project file names through Qt file dialogs
 * parented to the main window, opens folders in the desktop's file manager, and hands editing and
 * printing to the project editor and print code. One system printer host is made at construction
 * and is written into the editor services each time they are set, so the editor and PrintProject
 * share it.
 */
#include "DesktopProjectHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "MainCopyDataModule.h"
#include "ProjectFile.h"
#include "ProjectForm.h"
#include "ProjectPrint.h"

TDesktopProjectHost::TDesktopProjectHost() : FPrinter(CreateSystemPrinterHost()) {
    // The default services get the printer too, so editing works before SetEditorServices is
    // called.
    FEditorServices.Printer = FPrinter.get();
}

TDesktopProjectHost::~TDesktopProjectHost() = default;

void TDesktopProjectHost::SetMainWindow(QWidget* mainWindow) {
    FMainWindow = mainWindow;
}

void TDesktopProjectHost::SetEditorServices(const TProjectFormServices& services) {
    FEditorServices = services;
    // Replaces whatever printer the caller's services carried.
    FEditorServices.Printer = FPrinter.get();
}

// Returns an empty string when the dialog is cancelled or nothing is selected.
QString TDesktopProjectHost::AskOpenFileName(const QString& startDir) {
    QFileDialog dialog(FMainWindow, QString(), startDir, TMainCopyDataModule::ProjectFileFilter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // setDefaultSuffix takes the suffix without its dot, so the extension's first character is
    // dropped.
    dialog.setDefaultSuffix(QString::fromLatin1(ProjectFileExt).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TDesktopProjectHost::AskSaveFileName(const QString& startDir, const QString& proposedName) {
    QFileDialog dialog(FMainWindow, QString(), startDir, TMainCopyDataModule::ProjectFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(ProjectFileExt).mid(1));
    if (!proposedName.isEmpty())
        dialog.selectFile(QDir(startDir).filePath(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TDesktopProjectHost::OpenFolder(const QString& folder) {
    // A path that is not an existing folder is ignored without a message.
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool TDesktopProjectHost::EditProject(TVelmoProject& project, QWidget* owner) {
    return ::EditProject(project, owner, FEditorServices);
}

void TDesktopProjectHost::PrintProject(TVelmoProject& project, QWidget* owner) {
    ::PrintProject(&project, owner, *FPrinter);
}
