#include "VelmoConst.h"

TVelmoSettings& Settings() {
    static TVelmoSettings settings;
    return settings;
}
