/*
 * Checks ProjectOptionsSummary, which lists a project's options as short message texts from the
 * fixture's English file. The fixture loads six player sections with different EnabledOptions,
 * then turns every project option on. Summary picks the player and structure and builds the text.
 * The cases show which options each player's EnabledOptions lets through, how the values shape
 * each entry, and how HTML output and the fallback language change the text.
 */
#include "DefinitionFixture.h"
#include "OptionsSummary.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

class OptionsSummary : public TDefinitionFixture {
protected:
    // "Locked" and "Marked" have no EnabledOptions and inherit Common's MultiLevelFolders. "Open"
    // clears the list, "Some" clears it for structure 0 and names two options for structure 1, and
    // "Old" is deprecated.
    void SetUp() override {
        LoadPlayers("[Common]\n"
                    "EnabledOptions=MultiLevelFolders\n"
                    "[Locked]\n"
                    "Title=Locked\n"
                    "[Open]\n"
                    "Title=Open\n"
                    "EnabledOptions=\n"
                    "[Some]\n"
                    "Title=Some\n"
                    "EnabledOptions=0\n"
                    "EnabledOptions#1=.OnlyExts, maxdrivesize\n"
                    "[Marked]\n"
                    "Title=<b>Reader</b> &amp; Co\n"
                    "[Old]\n"
                    "Title=Old\n"
                    "Deprecated=1\n");
        // Every option is set so each case shows what the player allows. FInitializeDrive 3 maps
        // to message 1505 "init3", and FOverwriteFiles 2 maps to message 1509 "over2".
        FProject.FTestDestinationDrive = true;
        FProject.FInitializeDrive = 3;
        FProject.FOverwriteFiles = 2;
        FProject.FMultiLevelFolders = 2;
        FProject.FSequenceFileNames = true;
        FProject.FSixDigitSequence = true;
        FProject.FAllInOneFolder = true;
        FProject.FProjectAsTopFolder = true;
        FProject.FIncludeHiddenFiles = true;
        FProject.FIncludeEmptyDirs = true;
        FProject.FOnlyExts = "mp3;wav";
        FProject.FOnlyExtsNotRoot = true;
        FProject.FStripTitleTags = true;
        // These three numbers fill the %s of "free", "warn" and "max".
        FProject.FDestinationSpaceFree = 10;
        FProject.FDestinationSpaceWarn = 20;
        FProject.FMaxDriveSize = 32;
        // Folder announcements with end signals show as "fa+fe"; track end signals without track
        // announcements show as "te".
        FProject.FFolderAnnouncements = true;
        FProject.FFolderEndSignals = true;
        FProject.FTrackEndSignals = true;
        FProject.FEjectAfterCopy = true;
    }

    // The structure index picks which EnabledOptions#n line applies. The form defaults to plain
    // text in the current language.
    QString Summary(const char* player, int structure, TOptionsSummaryForm form = {}) {
        FProject.FTargetPlayer = player;
        FProject.FTargetStruct = structure;
        return ProjectOptionsSummary(FProject, form);
    }

    TVelmoProject FProject{"Summary"};
};

// "test", "init", "over", "fa+fe", "te" and "eject" appear for every player; only the layout
// options depend on EnabledOptions. "Custom" has no section and follows Common. ".OnlyExts" and
// "maxdrivesize" still match their options despite the dot and the case.
TEST_F(OptionsSummary, LayoutOptionsOnlyWhereThePlayerEnablesThem) {
    const struct {
        const char* player;
        int structure;
        QString summary;
    } cases[] = {
        {"Locked", 0, "Player Locked; test; init3; over2; levels 2; fa+fe; te; eject"},
        {"Open", 0,
         "Player Open; test; init3; over2; levels 2; seq (six) only; allinone; top; hidden; emptydirs; "
         "exts mp3;wav notroot; strip; free 10; warn 20; max 32; fa+fe; te; eject"},
        {"Some", 0, "Player Some; test; init3; over2; fa+fe; te; eject"},
        {"Some", 1, "Player Some; test; init3; over2; exts mp3;wav notroot; max 32; fa+fe; te; eject"},
        {"Custom", 0, "Player Custom; test; init3; over2; levels 2; fa+fe; te; eject"},
        {"Old", 0, "Player Old (archived); test; init3; over2; levels 2; fa+fe; te; eject"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(c.player, c.structure), c.summary) << c.player << "#" << c.structure;
}

// An off flag, a zero drive setup or a zero maximum drops its entry. A multi-level value of 4 is
// not reported. A free space equal to the warn level leaves out "warn". Track announcements
// without folder announcements yield "fe" and "ta+te".
TEST_F(OptionsSummary, ValuesDecideWhatIsReported) {
    FProject.FTestDestinationDrive = false;
    FProject.FInitializeDrive = 0;
    FProject.FOverwriteFiles = 3;
    FProject.FMultiLevelFolders = 4;
    FProject.FSixDigitSequence = false;
    FProject.FSequenceBefore = true;
    FProject.FOnlyExtsNotRoot = false;
    FProject.FDestinationSpaceFree = 20;
    FProject.FMaxDriveSize = 0;
    FProject.FFolderAnnouncements = false;
    FProject.FTrackAnnouncements = true;
    FProject.FEjectAfterCopy = false;
    EXPECT_EQ(Summary("Open", 0), "Player Open; over3; seq (three) before; allinone; top; hidden; emptydirs; "
                                  "exts mp3;wav; strip; free 20; fe; ta+te");
}

// In HTML the extension list uses spaces instead of ";", and the title is escaped, so "&amp;"
// becomes "&amp;amp;". The Deutsch file translates only "Player", yet the other entries still
// appear. InFallbackLanguage brings back the English words.
TEST_F(OptionsSummary, HtmlListsAndFallbackLanguage) {
    EXPECT_EQ(Summary("Some", 1, {.AsHtml = true}),
              "Player Some; test; init3; over2; exts mp3 wav notroot; max 32; fa+fe; te; eject");
    // A title shows as it is written, markup and all.
    EXPECT_TRUE(
        Summary("Marked", 0, {.AsHtml = true}).startsWith("Player &lt;b&gt;Reader&lt;/b&gt; &amp;amp; Co;"));
    EXPECT_TRUE(Summary("Marked", 0).startsWith("Player <b>Reader</b> &amp; Co;"));
    UseLanguage("Deutsch");
    EXPECT_EQ(Summary("Locked", 0), "Spieler Locked; test; init3; over2; levels 2; fa+fe; te; eject");
    EXPECT_EQ(Summary("Locked", 0, {.InFallbackLanguage = true}),
              "Player Locked; test; init3; over2; levels 2; fa+fe; te; eject");
}

} // namespace
