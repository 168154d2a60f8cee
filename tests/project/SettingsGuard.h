#pragma once

#include "VelmoConst.h"

// Restores the application settings a test changed, so that tests stay independent.
class TSettingsGuard {
public:
    TSettingsGuard() : FSaved(Settings()) {}
    ~TSettingsGuard() { Settings() = FSaved; }

private:
    TVelmoSettings FSaved;
};
