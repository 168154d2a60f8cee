#include "DesktopProjectHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "MainCopyDataModule.h"
#include "ProjectFile.h"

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

std::optional<bool> TDesktopProjectHost::EditProject(TVelmoProject&, QWidget*) {
    return std::nullopt;
}

bool TDesktopProjectHost::PrintProject(TVelmoProject&, QWidget*) {
    return false;
}
