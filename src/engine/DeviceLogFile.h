#pragma once

#include <QString>
#include <QStringList>

class TVelmoProject;

// Writes a device log into the destination's top folder as UTF-8, beneath the destination
// without following links. Returns 0 or the errno of the failure.
int SaveDeviceLog(const QString& drivePath, const QString& fileName, const QStringList& lines);

// Whether the project copies a file of that name (letter case aside) into the destination's top
// folder: the device log never takes the place of a planned file.
bool PlansTopFolderFile(const TVelmoProject& project, const QString& fileName);
