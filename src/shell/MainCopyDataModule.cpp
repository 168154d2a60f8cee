/*
 * Installs its own error handler into the application object for its lifetime and removes it when
 * destroyed. If the application is not a TMainCopyApplication, neither happens. Each handled error
 * goes first to the main log and then to an error message.
 */
#include "MainCopyDataModule.h"

#include "MainCopyApplication.h"
#include "MainLog.h"
#include "ProjectFile.h"
#include "QelApplication.h"
#include "QelMsgDlg.h"

TMainCopyDataModule::TMainCopyDataModule(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<TMainCopyApplication*>(QCoreApplication::instance()))
        app->SetExceptionHandler([this](const std::exception& error) { QelHandleException(error); });
}

TMainCopyDataModule::~TMainCopyDataModule() {
    if (auto* app = qobject_cast<TMainCopyApplication*>(QCoreApplication::instance()))
        app->SetExceptionHandler({});
}

QString TMainCopyDataModule::ProjectFileFilter() {
    const QString ext = QLatin1String(ProjectFileExt);
    // The extension follows "*" in the filter's pattern.
    return ApplicationTitle() + QStringLiteral(" Projects (*") + ext + QStringLiteral(");;All files (*)");
}

void TMainCopyDataModule::QelHandleException(const std::exception& error) {
    QelHandleExceptionMessage(QString::fromUtf8(error.what()));
}

void TMainCopyDataModule::QelHandleExceptionMessage(const QString& text) {
    // An empty message is neither logged nor shown.
    if (text.isEmpty())
        return;
    AddMainLog(text);
    ShowErrorMesg(text);
}
