#include "DesktopProjectHost.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "MainCopyDataModule.h"
#include "ProjectFile.h"
#include "ProjectForm.h"
#include "ProjectPrint.h"

void TDesktopProjectHost::SetMainWindow(QWidget* mainWindow) {
    FMainWindow = mainWindow;
}

QString TDesktopProjectHost::AskOpenFileName(const QString& startDir) {
    QFileDialog dialog(FMainWindow, QString(), startDir, TMainCopyDataModule::ProjectFileFilter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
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
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

std::optional<bool> TDesktopProjectHost::EditProject(TVelmoProject& project, QWidget* owner) {
    TProjectFormServices services;
    if (FMainWindow != nullptr) {
        services.SettingsAction = FMainWindow->findChild<QAction*>(QStringLiteral("SettingsAction"));
        services.HelpAction = FMainWindow->findChild<QAction*>(QStringLiteral("HelpAction"));
    }
    return ::EditProject(project, owner, services);
}

bool TDesktopProjectHost::PrintProject(TVelmoProject& project, QWidget* owner) {
    const std::unique_ptr<IPrinterHost> printers = CreateSystemPrinterHost();
    return ::PrintProject(&project, owner, *printers);
}
