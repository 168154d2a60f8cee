#include "HostServices.h"

#include "EspeakEngine.h"
#include "LinuxFormatRunner.h"
#include "LinuxVolumeServices.h"
#include "MountDeviceEvents.h"
#include "UDisks2.h"
#include "UDisks2DeviceEvents.h"

std::unique_ptr<IVolumeServices> CreateHostVolumeServices() {
    return std::make_unique<TLinuxVolumeServices>();
}

std::unique_ptr<IFormatRunner> CreateHostFormatRunner() {
    return std::make_unique<TLinuxFormatRunner>();
}

std::unique_ptr<IDeviceEvents> CreateHostDeviceEvents() {
    if (TUDisks2().Available())
        return std::make_unique<TUDisks2DeviceEvents>();
    return std::make_unique<TMountDeviceEvents>();
}

std::unique_ptr<ISpeechEngine> CreateHostSpeechEngine() {
    return std::make_unique<TEspeakEngine>();
}
