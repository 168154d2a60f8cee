#include "ApplicationRun.h"
#include "HostServices.h"
#include "IDeviceEvents.h"
#include "MainCopyApplication.h"
#include "MainCopyForm.h"
#include "QelApplication.h"
#include "QelMessageDialog.h"
#include "SingleInstance.h"

int main(int argc, char** argv) {
    TMainCopyApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    const QStringList parameters = QCoreApplication::arguments().mid(1);

    // A later start only hands its parameters over: nothing of this run is loaded or written.
    TSingleInstance instance(TSingleInstance::DefaultFolder());
    if (instance.HandOverOrListen(parameters))
        return 0;

    TApplicationRun run(QStringLiteral(DNX_VERSION));
    TMainCopyForm form(CreateHostDeviceEvents());
    run.DialogHost().SetMainWindow(&form);
    QObject::connect(&instance, &TSingleInstance::ParametersReceived, &form,
                     &TMainCopyForm::ReceiveParameters);
    for (const QString& parameter : parameters)
        form.ProcessCmdLineParameter(parameter);
    form.show();
    return QApplication::exec();
}
