#pragma once

#include <QStringList>

#include "IVolumeServices.h"

// The destinations the program would offer on its own, as text lines for the command line: a
// header, then one line per removable volume with its mount point, drive type, file system,
// size, free space and cluster size as size texts, label, USB model and serial. Columns are
// aligned.
QStringList DrivesListing(IVolumeServices& services);
