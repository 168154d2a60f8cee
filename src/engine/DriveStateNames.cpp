/*
 * Maps each drive state to its fixed name through a table laid out in the enum's order.
 */
#include "DriveStateNames.h"

#include <array>

QString DriveStateName(TDriveState state) {
    static constexpr std::array<const char*, dsShuttingDown + 1> Names = {
        "Unknown",      "Starting", "Testing",    "Waiting",     "Formatting", "Emptying",
        "DeletingDirs", "Copying",  "Verifying",  "Cancelling",  "Empty",      "NotConnected",
        "Failed",       "OverSize", "FileTooBig", "DriveTooBig", "DirOverlap", "Different",
        "WrongFormat",  "Complete", "Unverified", "Removed",     "Lost",       "ShuttingDown"};
    const int index = int(state);
    // Any index outside the table gives an empty string. A new state needs its name at the same
    // position in the table.
    return index >= 0 && index < int(Names.size()) ? QString::fromLatin1(Names[size_t(index)]) : QString();
}
