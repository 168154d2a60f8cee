#include <QIcon>

#include "ApplicationRun.h"
#include "DesktopProjectHost.h"
#include "HostServices.h"
#include "IDeviceEvents.h"
#include "IVolumeServices.h"
#include "MainCopyApplication.h"
#include "MainCopyForm.h"
#include "QelApplication.h"
#include "QelMessageDialog.h"
#include "SingleInstance.h"

int main(int argc, char** argv) {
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

    TApplicationRun run(QStringLiteral(DNX_VERSION));
    const std::unique_ptr<IVolumeServices> volumes = CreateHostVolumeServices();
    TDesktopProjectHost projectHost;
    TMainCopyForm form(CreateHostDeviceEvents(), projectHost, *volumes);
    run.DialogHost().SetMainWindow(&form);
    projectHost.SetMainWindow(&form);
    QObject::connect(&instance, &TSingleInstance::ParametersReceived, &form,
                     &TMainCopyForm::ReceiveParameters);
    for (const QString& parameter : parameters)
        form.ProcessCmdLineParameter(parameter);
    form.show();
    return QApplication::exec();
}
