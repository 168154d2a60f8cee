#pragma once

#include <QString>

#include "DriveStates.h"

// The state's name without its prefix ("Complete" for dsComplete): a fixed English word for texts
// that scripts read, unlike the translated labels a row shows.
QString DriveStateName(TDriveState state);
