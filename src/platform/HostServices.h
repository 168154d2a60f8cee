#pragma once

#include <memory>

#include <QString>

class IAttachedImage;
class IDeviceEvents;
class IFormatRunner;
class IProbeDevices;
class ISpeechEngine;
class IVolumeServices;

// The host's implementations of the interfaces the layers above declare; the build picks the
// host's sources.
std::unique_ptr<IVolumeServices> CreateHostVolumeServices();
// Formats destinations: through mkfs where this process may run it, else through UDisks2.
std::unique_ptr<IFormatRunner> CreateHostFormatRunner();
// Volume arrival and removal notices for the main thread: from UDisks2 where it runs, else from
// the mount table and udev. mountPresent: drives there unmounted at the start are mounted too, where
// the settings ask for arriving drives to be mounted.
std::unique_ptr<IDeviceEvents> CreateHostDeviceEvents(bool mountPresent = true);
// Opens drives and image files for the capacity probe.
std::unique_ptr<IProbeDevices> CreateHostProbeDevices();
// Attaches an image file as a drive through the system's disk service and mounts it. A blank image
// (no file system) gets blankFileSystem ("FAT32", "exFAT", "NTFS", "ext4") first, or is refused
// when that is empty. Raises EOSError with the reason when the image cannot be attached.
std::unique_ptr<IAttachedImage> AttachImage(const QString& image, const QString& blankFileSystem);
// The eSpeak NG library; only one engine may exist at a time.
std::unique_ptr<ISpeechEngine> CreateHostSpeechEngine();
