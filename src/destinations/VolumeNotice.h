#pragma once

#include <QString>

class TDriveList;

// The main-log line of a volume that arrived or went: its mount point, device node, file system,
// label and, where the rows show them, the USB model and serial. An arriving volume is asked of
// the host; a removed one is no longer there, so its row tells what it was. GUI thread only.
QString VolumeNoticeText(const TDriveList& list, const QString& mountPoint, bool arrived);
