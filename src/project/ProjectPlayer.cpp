/*
 * Loads a target player's options into the project, and plays a sound when the check result flips.
 * SetTargetPlayer picks a player and a structure and remembers both in the settings. It then reads
 * each per-player option from the player store. Most reads fall back to the project's current
 * value, so options the player does not define keep what they had. The rewrite rule sets, USB
 * lists and speech lists fall back to "" instead.
 */
#include "VelmoCopyDataMod.h"

#include "PlayerValues.h"
#include "QelStrings.h"
#include "SoundPlayer.h"
#include "VelmoConst.h"
#include "WordLists.h"

void TVelmoProject::SetTargetPlayer(const QString& player, int structIndex) {
    IPlayerValues& values = PlayerValues();
    TVelmoSettings& settings = Settings();

    // The resolved name, not the one passed in, is stored and used for every read below.
    FTargetPlayer = values.ResolvePlayer(player);
    settings.LastTargetPlayer = FTargetPlayer;

    // The structure is chosen in turn: the requested index if the player has it, then the last one
    // remembered, then the player's default. For example, a request for 3 when only 0 and 1 exist,
    // with 1 remembered, gives 1.
    if (structIndex >= 0 && values.StructureExists(FTargetPlayer, structIndex))
        FTargetStruct = structIndex;
    else if (settings.LastTargetStruct >= 0 &&
             values.StructureExists(FTargetPlayer, settings.LastTargetStruct))
        FTargetStruct = settings.LastTargetStruct;
    else
        FTargetStruct = values.DefaultStructure(FTargetPlayer);
    // The default is checked again before it is remembered, so in this method a structure the
    // player lacks is never written to the settings.
    if (values.StructureExists(FTargetPlayer, FTargetStruct))
        settings.LastTargetStruct = FTargetStruct;

    const QString& p = FTargetPlayer;
    const int s = FTargetStruct;
    // Each read passes the field itself as the default, so a key absent for this player and
    // structure leaves the field unchanged.
    auto integer = [&](const char* key, int& field) { field = values.ReadInteger(p, key, s, field); };
    auto boolean = [&](const char* key, bool& field) { field = values.ReadBool(p, key, s, field); };
    auto text = [&](const char* key, QString& field) { field = values.ReadString(p, key, s, field); };

    integer("MultiLevelFolders", FMultiLevelFolders);
    boolean("SequenceFileNames", FSequenceFileNames);
    boolean("SixDigitSequence", FSixDigitSequence);
    boolean("SequenceBefore", FSequenceBefore);
    boolean("AllInOneFolder", FAllInOneFolder);
    boolean("ProjectAsTopFolder", FProjectAsTopFolder);
    boolean("IncludeHiddenFiles", FIncludeHiddenFiles);
    boolean("IncludeEmptyDirs", FIncludeEmptyDirs);
    // The extension lists are normalized after reading, whether the text came from the store or
    // from the fallback.
    FOnlyExts = NormalizeWordList(values.ReadString(p, "OnlyExts", s, FOnlyExts));
    boolean("OnlyExtsNotRoot", FOnlyExtsNotRoot);
    FReportExts = NormalizeWordList(values.ReadString(p, "ReportExts", s, FReportExts));
    boolean("StripTitleTags", FStripTitleTags);
    integer("DestinationSpaceFree", FDestinationSpaceFree);
    integer("DestinationSpaceWarn", FDestinationSpaceWarn);
    integer("MaxDriveSize", FMaxDriveSize);
    // A player without rule sets must not inherit the previous player's.
    FSourceRewriteRules = values.ReadString(p, "SourceRewriteRules", s, QString());
    FTargetRewriteRules = values.ReadString(p, "TargetRewriteRules", s, QString());
    integer("InitializeDrive", FInitializeDrive);
    // FileSystem is read before DriveVolume, so the label is cleaned against the new player's file
    // system rather than the previous one.
    text("FileSystem", FFileSystem);
    text("AllocationSize", FAllocationSize);
    FDriveVolume = CleanVolumeLabel(values.ReadString(p, "DriveVolume", s, FDriveVolume), FFileSystem, true);
    boolean("SetDriveVolume", FSetDriveVolume);
    boolean("TestDestinationDrive", FTestDestinationDrive);
    integer("OverwriteFiles", FOverwriteFiles);
    boolean("VerifyDontHalt", FVerifyDontHalt);
    // USB models and sizes are read from structure 0 whatever structure was chosen above, and they
    // are empty when missing.
    FUSBModels = values.ReadString(p, "USBModel", 0, QString());
    FUSBSizes = values.ReadString(p, "USBSize", 0, QString());

    TSpeechWordLists& speech = SpeechWordLists();
    speech.WhiteList = values.ReadString(p, "SpeechWhiteList", s, QString());
    speech.BlackList = values.ReadString(p, "SpeechBlackList", s, QString());
}

void TVelmoProject::SetChecksFailed(bool value) {
    // Sounds mark only changes: setting true twice buzzes once, and clearing a failure plays
    // "bling" only when the project has file specs.
    if (value && !FChecksFailed)
        PlayProgramSound(QStringLiteral("buzz"));
    else if (!value && FChecksFailed && !FFileSpecList.empty())
        PlayProgramSound(QStringLiteral("bling"));
    FChecksFailed = value;
}
