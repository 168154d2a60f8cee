#include "VelmoCopyDataMod.h"

#include "QelStrings.h"
#include "VelmoConst.h"
#include "WordLists.h"

// Applies no player definition yet: every option keeps its value except those whose default is
// empty, and every requested structure is taken as defined.
void TVelmoProject::SetTargetPlayer(const QString& player, int structIndex) {
    TVelmoSettings& settings = Settings();
    FTargetPlayer = player;
    settings.LastTargetPlayer = FTargetPlayer;
    if (structIndex >= 0)
        FTargetStruct = structIndex;
    else
        FTargetStruct = settings.LastTargetStruct >= 0 ? settings.LastTargetStruct : 0;
    settings.LastTargetStruct = FTargetStruct;

    FOnlyExts = NormalizeWordList(FOnlyExts);
    FReportExts = NormalizeWordList(FReportExts);
    FSourceRewriteRules.clear();
    FTargetRewriteRules.clear();
    FDriveVolume = CleanVolumeLabel(FDriveVolume, FFileSystem, true);
    FUSBModels.clear();
    FUSBSizes.clear();
}
