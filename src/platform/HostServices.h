#pragma once

#include <memory>

class IVolumeServices;

// The host's implementations of the interfaces the layers above declare; the build picks the
// host's sources.
std::unique_ptr<IVolumeServices> CreateHostVolumeServices();
