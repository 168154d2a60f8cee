#pragma once

#include "IDeviceEvents.h"

// Device events that a test raises by hand, as if volumes were inserted or removed.
class TFakeDeviceEvents : public IDeviceEvents {
    Q_OBJECT
public:
    using IDeviceEvents::IDeviceEvents;
    void Arrive(const QStringList& mountPoints) { emit VolumesArrived(mountPoints); }
    void Remove(const QStringList& mountPoints) { emit VolumesRemoved(mountPoints); }
};
