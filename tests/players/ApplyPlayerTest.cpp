/*
 * Tests how a project takes on a target player from a definition text loaded into the fixture.
 * SetTargetPlayer follows at most one redirect, falls back to an offered player, and picks a
 * structure. It then copies the player's keys, with [Common] and per-structure overrides, onto the
 * project. It records the chosen player and structure in Settings(). Loading a project file goes
 * through the same redirect, and SetChecksFailed signals state changes through a sound player that
 * the test can inject.
 */
#include "DefinitionFixture.h"
#include "PlayerList.h"
#include "PlayerValues.h"
#include "QelStrings.h"
#include "SoundPlayer.h"
#include "VelmoCopyDataMod.h"

namespace {

// Keys ending in "#n" apply only to structure n: MultiLevelFolders is 0 under structure 1 and 2
// otherwise, and SixDigitSequence is set only under structure 0. USBModel#1 is not applied, since
// structure 1 still yields "^Box". MaxDriveSize=big leaves the project's 64 in place.
const QByteArray Players = "[Common]\n"
                           "RedirectPlayer:Retro=Mid\n"
                           "RedirectPlayer:Mid=Box\n"
                           "OverwriteFiles=1\n"
                           "TargetRewriteRules=Common rules\n"
                           "USBModel=^Common\n"
                           "[Box]\n"
                           "Title=Box\n"
                           "Structure0=Folders\n"
                           "Structure1=Flat\n"
                           "DefaultStructure=1\n"
                           "MultiLevelFolders=2\n"
                           "MultiLevelFolders#1=0\n"
                           "SequenceFileNames=1\n"
                           "SixDigitSequence#0=1\n"
                           "OnlyExts=.MP3, .Wav\n"
                           "ReportExts=TXT|Pdf\n"
                           "MaxDriveSize=big\n"
                           "SourceRewriteRules=Books\n"
                           "InitializeDrive=3\n"
                           "FileSystem=FAT32\n"
                           "DriveVolume=My  Long Volume*Name\n"
                           "USBModel=^Box\n"
                           "USBModel#1=^Ignored\n"
                           "USBSize=4GB;8GB\n"
                           "SpeechWhiteList=one\n"
                           "[Stick]\n"
                           "Title=Stick\n"
                           "Structure0=Only\n"
                           "DefaultStructure=5\n"
                           "[Mid]\n"
                           "Title=Mid\n"
                           "[Old]\n"
                           "Title=Old\n"
                           "Deprecated=1\n";

// Loads Players before every test, so each test starts from this same definition set.
class ApplyPlayer : public TDefinitionFixture {
protected:
    void SetUp() override { LoadPlayers(Players); }
};

// -1 passes no structure request. Both the project and Settings().LastTargetPlayer must end up
// with the same resolved code.
TEST_F(ApplyPlayer, CodesAreRedirectedOnceAndResolvedAgainstTheOfferedPlayers) {
    const struct {
        const char* named;
        const char* player;
    } cases[] = {
        {"Retro", "Mid"},                 // one step only, although "Mid" is redirected too
        {"Mid", "Box"},   {"box", "box"}, // letter case of the name is kept
        {"Old", "Old"},                   // archived, but the project's own player stays
        {"Gone", "Box"},                  // no section and no "Custom" offered: the first offered player
    };
    for (const auto& c : cases) {
        // A fresh project per case, so no earlier case's player can leak into the next one.
        TVelmoProject project("P");
        project.SetTargetPlayer(c.named, -1);
        EXPECT_EQ(project.FTargetPlayer, c.player) << c.named;
        EXPECT_EQ(Settings().LastTargetPlayer, c.player) << c.named;
    }
}

// Box offers structures 0 and 1 with default 1. Stick offers only 0 yet names default 5. Traces:
// {"Box",7,0} has no structure 7, so it takes last 0. {"Box",-1,3} has no request and no structure
// 3, so it takes default 1 and remembers it. {"Stick",-1,1} finds last 1 missing, so it takes
// default 5 while LastTargetStruct stays 1.
TEST_F(ApplyPlayer, StructureFromRequestLastStructureOrDefault) {
    const struct {
        const char* player;
        int requested;
        int last;
        int structure;
        int lastAfter;
    } cases[] = {
        {"Box", 0, -1, 0, 0}, {"Box", 7, 0, 0, 0},    {"Box", 7, 1, 1, 1},
        {"Box", -1, 3, 1, 1}, {"Stick", -1, 1, 5, 1}, // the default need not exist and is not remembered
        {"Old", 2, 1, 0, 1},                          // no structures at all
    };
    for (const auto& c : cases) {
        Settings().LastTargetStruct = c.last;
        TVelmoProject project("P");
        // Set again after the project exists, so SetTargetPlayer sees c.last whatever construction
        // did to the setting.
        Settings().LastTargetStruct = c.last;
        project.SetTargetPlayer(c.player, c.requested);
        EXPECT_EQ(project.FTargetStruct, c.structure) << c.player << " " << c.requested << " " << c.last;
        EXPECT_EQ(Settings().LastTargetStruct, c.lastAfter)
            << c.player << " " << c.requested << " " << c.last;
    }
}

// OnlyExts ".MP3, .Wav" becomes "mp3;wav": lower case, no dots, ';' between entries. ReportExts
// "TXT|Pdf" becomes "txt;pdf" the same way. OverwriteFiles=1 from [Common] replaces the project's
// 3. FIncludeHiddenFiles has no key anywhere and keeps true.
TEST_F(ApplyPlayer, ImposesThePlayersOptionsThroughTheChain) {
    TVelmoProject project("P");
    project.FIncludeHiddenFiles = true;
    project.FMaxDriveSize = 64;
    project.FOverwriteFiles = 3;
    // A stale black list that applying a player must clear.
    SpeechWordLists().BlackList = "left over";

    project.SetTargetPlayer("Box", 1);
    EXPECT_EQ(project.FTargetStruct, 1);
    EXPECT_EQ(project.FMultiLevelFolders, 0);
    EXPECT_TRUE(project.FSequenceFileNames);
    EXPECT_FALSE(project.FSixDigitSequence);
    EXPECT_TRUE(project.FIncludeHiddenFiles);
    EXPECT_EQ(project.FOnlyExts, "mp3;wav");
    EXPECT_EQ(project.FReportExts, "txt;pdf");
    EXPECT_EQ(project.FMaxDriveSize, 64);
    EXPECT_EQ(project.FOverwriteFiles, 1);
    EXPECT_EQ(project.FSourceRewriteRules, "Books");
    EXPECT_EQ(project.FTargetRewriteRules, "Common rules");
    EXPECT_EQ(project.FInitializeDrive, 3);
    EXPECT_EQ(project.FFileSystem, "FAT32");
    // The label must match what CleanVolumeLabel makes of the raw value for FAT32, which also
    // keeps it within 11 characters.
    EXPECT_EQ(project.FDriveVolume, CleanVolumeLabel("My  Long Volume*Name", "FAT32", true));
    EXPECT_LE(project.FDriveVolume.size(), 11);
    EXPECT_EQ(project.FUSBModels, "^Box");
    EXPECT_EQ(project.FUSBSizes, "4GB;8GB");
    EXPECT_EQ(SpeechWordLists().WhiteList, "one");
    EXPECT_EQ(SpeechWordLists().BlackList, "");

    // Structure 0 has no "#0" override for MultiLevelFolders, so the plain value 2 applies, while
    // SixDigitSequence#0=1 switches it on.
    project.SetTargetPlayer("Box", 0);
    EXPECT_EQ(project.FMultiLevelFolders, 2);
    EXPECT_TRUE(project.FSixDigitSequence);

    // A player without the keys keeps the project's values, but not its rule set or filters.
    project.SetTargetPlayer("Stick", 0);
    EXPECT_EQ(project.FMultiLevelFolders, 2);
    EXPECT_EQ(project.FFileSystem, "FAT32");
    EXPECT_EQ(project.FSourceRewriteRules, "");
    EXPECT_EQ(project.FTargetRewriteRules, "Common rules");
    // USBModel falls back to the value in [Common], while USBSize, which [Common] lacks, is
    // emptied.
    EXPECT_EQ(project.FUSBModels, "^Common");
    EXPECT_EQ(project.FUSBSizes, "");
    EXPECT_EQ(SpeechWordLists().WhiteList, "");
}

// The stored code "Retro" goes through the same single redirect as SetTargetPlayer, landing on
// "Mid" and not "Box".
TEST_F(ApplyPlayer, LoadedProjectWithAnOldCodeLandsOnTheNewOne) {
    const QString path = WriteProgram("old.dnxcopy", "[VelmoCopy Project Options]\n"
                                                     "TargetPlayer=Retro\n"
                                                     "TargetStruct=1\n");
    TVelmoProject project("P");
    project.LoadFromFile(path);
    EXPECT_EQ(project.FTargetPlayer, "Mid");
    EXPECT_EQ(Settings().LastTargetPlayer, "Mid");
}

// Records each requested file name instead of playing it, so the test can compare what would have
// sounded.
class TRecordingSoundPlayer : public ISoundPlayer {
public:
    void PlayFile(const QString& fileName) override { FPlayed << fileName; }
    QStringList FPlayed;
};

// Cases traced: a sound plays only when the flag actually changes, sound notifications are on and
// the project has at least one file spec. Going false to true plays buzz.wav and true to false
// plays bling.wav, both from the program folder. An unchanged flag, no specs or sound off play
// nothing.
TEST_F(ApplyPlayer, ChecksFailedSignalsChangesAudibly) {
    TRecordingSoundPlayer sounds;
    SetSoundPlayer(&sounds);
    const QString buzz = FProgram.Path() + "/buzz.wav";
    const QString bling = FProgram.Path() + "/bling.wav";
    const struct {
        bool before;
        bool value;
        bool withSpecs;
        bool soundOn;
        QStringList played;
    } cases[] = {
        {false, true, false, true, {buzz}}, {true, true, true, true, {}},
        {true, false, true, true, {bling}}, {true, false, false, true, {}},
        {false, false, true, true, {}},     {false, true, true, false, {}},
    };
    for (const auto& c : cases) {
        sounds.FPlayed.clear();
        Settings().SoundNotifications = c.soundOn;
        TVelmoProject project("P");
        if (c.withSpecs)
            project.AddFileSpec("/music", "", "");
        project.FChecksFailed = c.before;
        project.SetChecksFailed(c.value);
        EXPECT_EQ(project.FChecksFailed, c.value);
        EXPECT_EQ(sounds.FPlayed, c.played) << c.before << " -> " << c.value << " specs " << c.withSpecs;
    }
    // Unhooks the recorder before it goes out of scope.
    SetSoundPlayer(nullptr);
}

} // namespace
