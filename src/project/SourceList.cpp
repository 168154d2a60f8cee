#include "VelmoCopyDataMod.h"

#include "VelmoConst.h"

// Starts the plan afresh; the scan of the file specifications is not done yet, so the plan
// stays empty.
bool TVelmoProject::UpdateSourceList(const TProgressCallback& DoCallback) {
    Q_UNUSED(DoCallback);
    PercentComplete = 0;
    FHashMethod = Settings().HashMethod;
    FSourceList.clear();
    FSourceDirList.clear();
    FSourceFileCount = 0;
    FSourceFileSize = 0;
    FDuplicateCount = 0;
    FDuplicateSize = 0;
    FExcludedCount = 0;
    FExcludedSize = 0;
    FTargetDirCount = 0;
    FChangeResultList.clear();
    FCheckResultList.clear();
    FFolderAnnouncementList.clear();
    FFolderEndSignalList.clear();
    FTrackAnnouncementList.clear();
    FTrackEndSignalList.clear();
    FFolderAnnouncementIndex = 0;
    FFolderEndSignalIndex = 0;
    FTrackAnnouncementIndex = 0;
    FTrackEndSignalIndex = 0;
    return true;
}
