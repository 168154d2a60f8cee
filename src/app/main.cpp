#include <csignal>
#include <cstring>

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QThread>

#include "ApplicationRun.h"
#include "CapacityProbe.h"
#include "DesktopProjectHost.h"
#include "HostServices.h"
#include "HugePageHeap.h"
#include "IDeviceEvents.h"
#include "IFormatRunner.h"
#include "InterruptNotifier.h"
#include "IVolumeServices.h"
#include "MainCopyApplication.h"
#include "MainCopyForm.h"
#include "QelApplication.h"
#include "QelMessageDialog.h"
#include "SingleInstance.h"

int main(int argc, char** argv) {
    UseHugePageHeap();
    TMainCopyApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    // The installed desktop entry and icon carry this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("dnxcopy"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dnxcopy")));
    const QStringList parameters = QCoreApplication::arguments().mid(1);

    // A later start only hands its parameters over: nothing of this run is loaded or written.
    TSingleInstance instance(TSingleInstance::DefaultFolder());
    if (instance.HandOverOrListen(parameters))
        return 0;

    const QString version = QStringLiteral(DNX_VERSION);
    TApplicationRun run(version);
    const std::unique_ptr<IVolumeServices> volumes = CreateHostVolumeServices();
    const std::unique_ptr<IFormatRunner> formats = CreateHostFormatRunner();
    const std::unique_ptr<IProbeDevices> probes = CreateHostProbeDevices();
    TDesktopProjectHost projectHost;
    TMainCopyForm form(CreateHostDeviceEvents(), projectHost, *volumes, version);
    form.SetFormatRunner(*formats);
    form.SetProbeDevices(*probes);
    run.DialogHost().SetMainWindow(&form);
    projectHost.SetMainWindow(&form);
    TProjectFormServices editorServices;
    editorServices.Speech = &run.SpeechModule();
    editorServices.SettingsAction = form.findChild<QAction*>(QStringLiteral("SettingsAction"));
    editorServices.HelpAction = form.findChild<QAction*>(QStringLiteral("HelpAction"));
    projectHost.SetEditorServices(editorServices);
    QObject::connect(&instance, &TSingleInstance::ParametersReceived, &form,
                     &TMainCopyForm::ReceiveParameters);
    for (const QString& parameter : parameters)
        form.ProcessCmdLineParameter(parameter);
    // A shutdown, a service stop or a closed terminal ends the program as closing the window does.
    const TInterruptNotifier ending({SIGTERM, SIGHUP}, [&form](int signal) {
        form.CloseUnattended(QStringLiteral("SIG") + QString::fromLatin1(::sigabbrev_np(signal)));
        // Every event loop ends, a dialog's too: no other window holds the program open.
        QCoreApplication::exit(0);
    });
    form.show();
    const int result = QApplication::exec();
    // The window may close while stopped workers still end: nothing they use is taken down
    // before they have.
    while (form.AnyJobRunning()) {
        QThread::msleep(100);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}
