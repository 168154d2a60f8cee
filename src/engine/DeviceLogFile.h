#pragma once

#include <QString>
#include <QStringList>

// Writes a device log into the destination's top folder as UTF-8, beneath the destination
// without following links. Returns 0 or the errno of the failure.
int SaveDeviceLog(const QString& drivePath, const QString& fileName, const QStringList& lines);
