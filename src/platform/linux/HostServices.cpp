#include "HostServices.h"

#include "LinuxVolumeServices.h"

std::unique_ptr<IVolumeServices> CreateHostVolumeServices() {
    return std::make_unique<TLinuxVolumeServices>();
}
