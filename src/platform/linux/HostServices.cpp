/*
 * Creates the Linux implementations behind the program's host interfaces. Each factory reads
 * Settings when it is called, so a changed setting applies to the next object made.
 */
#include "HostServices.h"

#include "EspeakEngine.h"
#include "LinuxFormatRunner.h"
#include "LinuxVolumeServices.h"
#include "LoopImage.h"
#include "MountDeviceEvents.h"
#include "ProbeDevice.h"
#include "UDisks2.h"
#include "UDisks2DeviceEvents.h"
#include "VelmoConst.h"

std::unique_ptr<IVolumeServices> CreateHostVolumeServices() {
    return std::make_unique<TLinuxVolumeServices>(Settings().OfferLoopDevices);
}

std::unique_ptr<IFormatRunner> CreateHostFormatRunner() {
    return std::make_unique<TLinuxFormatRunner>();
}

std::unique_ptr<IDeviceEvents> CreateHostDeviceEvents(bool mountPresent) {
    // Device events come from UDisks2 on the system bus when that service is available, else from
    // TMountDeviceEvents, which gets none of these options.
    if (TUDisks2().Available())
        return std::make_unique<TUDisks2DeviceEvents>(
            QDBusConnection::systemBus(), nullptr,
            TDeviceEventOptions{Settings().MountInsertedDrives, Settings().OfferLoopDevices, mountPresent});
    return std::make_unique<TMountDeviceEvents>();
}

std::unique_ptr<IProbeDevices> CreateHostProbeDevices() {
    return std::make_unique<TLinuxProbeDevices>();
}

std::unique_ptr<IAttachedImage> AttachImage(const QString& image, const QString& blankFileSystem) {
    return TLoopImage::Attach(image, blankFileSystem);
}

std::unique_ptr<ISpeechEngine> CreateHostSpeechEngine() {
    return std::make_unique<TEspeakEngine>();
}
