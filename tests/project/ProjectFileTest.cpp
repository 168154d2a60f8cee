/*
 * Tests reading and writing project files: the exact text form, round trips of every option and
 * file spec, migration of older keys, keeping foreign sections, failed saves, templates, the save
 * dialog flow, loading from text or clipboard, and relative sources when a project moves. The
 * ProjectFile fixture points DNXCOPY_SHARED_DIR at a "shared" folder in the temporary directory,
 * fixes the settings that show up in saved text and dialog prompts, and installs player values and
 * fake speech clips globally, undoing all of it in TearDown. Load writes a hand-made file and
 * loads it; SpecTexts renders specs for comparison.
 */
#include <functional>

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include "AnyPlayerValues.h"
#include "FakeSpeechClips.h"
#include "OpenProjects.h"
#include "ProjectFile.h"
#include "ProjectHost.h"
#include "QelDateTime.h"
#include "QelSysUtils.h"
#include "SettingsGuard.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

// UTF-8 byte-order mark that starts every file the project writes.
const QByteArray Bom("\xEF\xBB\xBF");

// Builds file bytes exactly as the project writes them: {"a","b"} becomes the mark followed by
// "a\r\nb\r\n", so whole files can be compared byte for byte.
QByteArray FileText(const QStringList& lines) {
    return Bom + (lines.join("\r\n") + "\r\n").toUtf8();
}

// Answers the save dialog from a list, then cancels; remembers what it was shown.
class TFakeFileDialog : public IProjectFileDialog {
public:
    explicit TFakeFileDialog(QStringList answers) : FAnswers(std::move(answers)) {}
    // Each call records "startDir | proposedName" and consumes the next answer; once answers run
    // out it returns an empty name, which Save treats as cancelled.
    QString AskSaveFileName(const QString& startDir, const QString& proposedName) override {
        Asked << startDir + " | " + proposedName;
        return FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
    }
    QStringList Asked;

private:
    QStringList FAnswers;
};

class TFakeClipboard : public IClipboardText {
public:
    explicit TFakeClipboard(QString text) : FText(std::move(text)) {}
    // Returns the same text on every call, whatever is asked.
    QString ClipboardText() const override { return FText; }

private:
    QString FText;
};

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the value and whether the variable was set are kept, so TearDown can tell an unset
        // variable from an empty one.
        FSavedShared = qgetenv("DNXCOPY_SHARED_DIR");
        FHadShared = qEnvironmentVariableIsSet("DNXCOPY_SHARED_DIR");
        qputenv("DNXCOPY_SHARED_DIR", FDir.File("shared").toLocal8Bit());
        // These settings appear in saved text ("TargetPlayer=Velmo", "LastSourceDir=/home/op") and
        // in the dialog's start folder, so the expected strings below depend on them.
        Settings().LastTargetPlayer = "Velmo";
        Settings().LastTargetStruct = -1;
        Settings().LastSourceDir = "/home/op";
        Settings().SaveProjectDir = "/home/op/Projects";
        // Installed globally; TearDown clears the pointer before this member is destroyed.
        SetPlayerValues(&FPlayerValues);
        // Loading rebuilds the plan, and projects that speak need their clips made.
        FClips = std::make_unique<TFakeSpeechClips>(FDir.File("clips"));
        SetSpeechClips(FClips.get());
    }
    void TearDown() override {
        // Removes the global pointers before the objects they point to are destroyed with the
        // fixture.
        SetSpeechClips(nullptr);
        SetPlayerValues(nullptr);
        if (FHadShared)
            qputenv("DNXCOPY_SHARED_DIR", FSavedShared);
        else
            qunsetenv("DNXCOPY_SHARED_DIR");
    }

    // A project loaded from options lines (and file lines, if any) as a hand-made file holds them.
    std::unique_ptr<TVelmoProject> Load(const QStringList& options, const QStringList& files = {}) {
        // The files section is written only when file lines are given, so options-only cases load
        // a file with no files section.
        QStringList lines{"[VelmoCopy Project Options]"};
        lines << options;
        if (!files.isEmpty())
            lines << "[VelmoCopy Project Files]" << files;
        const QString path = FDir.Write("in.dnxcopy", FileText(lines));
        auto project = std::make_unique<TVelmoProject>("Loaded");
        project->LoadFromFile(path);
        return project;
    }

    TSettingsGuard FGuard;
    TTempDir FDir;

private:
    QByteArray FSavedShared;
    bool FHadShared = false;
    TAnyPlayerValues FPlayerValues;
    std::unique_ptr<TFakeSpeechClips> FClips;
};

// Each value differs from what a fresh project writes in WritesTheExactTextForm, so a round trip
// shows each key is read back rather than left at its default.
void SetEveryOption(TVelmoProject& p) {
    p.FProjectTitle = "Round Trip";
    // The notes keep their line breaks as the {#13}{#10} text, which the saved file holds as
    // written.
    p.FProjectNotes = "line one{#13}{#10}line two";
    p.FLastSourceDir = "/srv/audio";
    p.FFolderAnnouncements = true;
    p.FFolderAnnouncementsDir = "/srv/ann/folders";
    p.FFolderEndSignals = true;
    p.FFolderEndSignalFile = "/srv/ann/end.mp3";
    p.FTrackAnnouncements = true;
    p.FTrackAnnouncementsDir = "/srv/ann/tracks";
    p.FTrackEndSignals = true;
    p.FTrackEndSignalFile = "/srv/ann/track end.mp3";
    p.FSpeakProjectTitle = true;
    p.FSpeakProjectTitleAtTop = false;
    p.FSpeakFoldersByName = true;
    p.FSpeakAllFoldersByName = false;
    p.FSpeakFoldersFromText = true;
    p.FSpeakTracksByName = true;
    p.FSpeakTracksFromText = true;
    p.FSpeechFileType = 1;
    p.FVoiceName = "Voice A";
    p.FTargetPlayer = "Other";
    p.FTargetStruct = 2;
    p.FMultiLevelFolders = 3;
    p.FSequenceFileNames = true;
    p.FSixDigitSequence = true;
    p.FSequenceBefore = true;
    p.FAllInOneFolder = true;
    p.FProjectAsTopFolder = true;
    p.FIncludeHiddenFiles = true;
    p.FIncludeEmptyDirs = true;
    p.FOnlyExts = "mp3;wav";
    p.FOnlyExtsNotRoot = true;
    p.FReportExts = "txt";
    p.FStripTitleTags = true;
    p.FDestinationSpaceFree = 10;
    p.FDestinationSpaceWarn = 20;
    p.FMaxDriveSize = 32;
    p.FSourceRewriteRules = "Books";
    p.FTargetRewriteRules = "Short";
    p.FInitializeDrive = 3;
    p.FFileSystem = "NTFS";
    p.FAllocationSize = "16K";
    // A dotted label with a non-FAT file system, so the cleaning seen in "FAT label cleaned" does
    // not apply.
    p.FDriveVolume = "Audio.Books 2024";
    p.FSetDriveVolume = true;
    p.FTestDestinationDrive = false;
    p.FProbeCapacity = true;
    p.FOverwriteFiles = 2;
    p.FVerifyDontHalt = false;
    p.FDontVerifyOnAttach = true;
    p.FVerifyFileTime = true;
    p.FVerifyFileHash = 2;
    p.FEjectAfterCopy = true;
    p.FWriteManifest = true;
}

// Compares every option field one by one so a failure names the field that did not survive.
void ExpectSameOptions(const TVelmoProject& a, const TVelmoProject& b) {
    EXPECT_EQ(a.FProjectTitle, b.FProjectTitle);
    EXPECT_EQ(a.FProjectNotes, b.FProjectNotes);
    EXPECT_EQ(a.FLastSourceDir, b.FLastSourceDir);
    EXPECT_EQ(a.FFolderAnnouncements, b.FFolderAnnouncements);
    EXPECT_EQ(a.FFolderAnnouncementsDir, b.FFolderAnnouncementsDir);
    EXPECT_EQ(a.FFolderEndSignals, b.FFolderEndSignals);
    EXPECT_EQ(a.FFolderEndSignalFile, b.FFolderEndSignalFile);
    EXPECT_EQ(a.FTrackAnnouncements, b.FTrackAnnouncements);
    EXPECT_EQ(a.FTrackAnnouncementsDir, b.FTrackAnnouncementsDir);
    EXPECT_EQ(a.FTrackEndSignals, b.FTrackEndSignals);
    EXPECT_EQ(a.FTrackEndSignalFile, b.FTrackEndSignalFile);
    EXPECT_EQ(a.FSpeakProjectTitle, b.FSpeakProjectTitle);
    EXPECT_EQ(a.FSpeakProjectTitleAtTop, b.FSpeakProjectTitleAtTop);
    EXPECT_EQ(a.FSpeakFoldersByName, b.FSpeakFoldersByName);
    EXPECT_EQ(a.FSpeakAllFoldersByName, b.FSpeakAllFoldersByName);
    EXPECT_EQ(a.FSpeakFoldersFromText, b.FSpeakFoldersFromText);
    EXPECT_EQ(a.FSpeakTracksByName, b.FSpeakTracksByName);
    EXPECT_EQ(a.FSpeakTracksFromText, b.FSpeakTracksFromText);
    EXPECT_EQ(a.FSpeechFileType, b.FSpeechFileType);
    EXPECT_EQ(a.FVoiceName, b.FVoiceName);
    EXPECT_EQ(a.FTargetPlayer, b.FTargetPlayer);
    EXPECT_EQ(a.FTargetStruct, b.FTargetStruct);
    EXPECT_EQ(a.FMultiLevelFolders, b.FMultiLevelFolders);
    EXPECT_EQ(a.FSequenceFileNames, b.FSequenceFileNames);
    EXPECT_EQ(a.FSixDigitSequence, b.FSixDigitSequence);
    EXPECT_EQ(a.FSequenceBefore, b.FSequenceBefore);
    EXPECT_EQ(a.FAllInOneFolder, b.FAllInOneFolder);
    EXPECT_EQ(a.FProjectAsTopFolder, b.FProjectAsTopFolder);
    EXPECT_EQ(a.FIncludeHiddenFiles, b.FIncludeHiddenFiles);
    EXPECT_EQ(a.FIncludeEmptyDirs, b.FIncludeEmptyDirs);
    EXPECT_EQ(a.FOnlyExts, b.FOnlyExts);
    EXPECT_EQ(a.FOnlyExtsNotRoot, b.FOnlyExtsNotRoot);
    EXPECT_EQ(a.FReportExts, b.FReportExts);
    EXPECT_EQ(a.FStripTitleTags, b.FStripTitleTags);
    EXPECT_EQ(a.FDestinationSpaceFree, b.FDestinationSpaceFree);
    EXPECT_EQ(a.FDestinationSpaceWarn, b.FDestinationSpaceWarn);
    EXPECT_EQ(a.FMaxDriveSize, b.FMaxDriveSize);
    EXPECT_EQ(a.FSourceRewriteRules, b.FSourceRewriteRules);
    EXPECT_EQ(a.FTargetRewriteRules, b.FTargetRewriteRules);
    EXPECT_EQ(a.FInitializeDrive, b.FInitializeDrive);
    EXPECT_EQ(a.FFileSystem, b.FFileSystem);
    EXPECT_EQ(a.FAllocationSize, b.FAllocationSize);
    EXPECT_EQ(a.FDriveVolume, b.FDriveVolume);
    EXPECT_EQ(a.FSetDriveVolume, b.FSetDriveVolume);
    EXPECT_EQ(a.FTestDestinationDrive, b.FTestDestinationDrive);
    EXPECT_EQ(a.FProbeCapacity, b.FProbeCapacity);
    EXPECT_EQ(a.FOverwriteFiles, b.FOverwriteFiles);
    EXPECT_EQ(a.FVerifyDontHalt, b.FVerifyDontHalt);
    EXPECT_EQ(a.FDontVerifyOnAttach, b.FDontVerifyOnAttach);
    EXPECT_EQ(a.FVerifyFileTime, b.FVerifyFileTime);
    EXPECT_EQ(a.FVerifyFileHash, b.FVerifyFileHash);
    EXPECT_EQ(a.FEjectAfterCopy, b.FEjectAfterCopy);
    EXPECT_EQ(a.FWriteManifest, b.FWriteManifest);
}

// Renders each spec as "source | target = description" in list order; a spec with nothing but a
// source gives "x |  = ".
QStringList SpecTexts(const TVelmoProject& project) {
    QStringList texts;
    for (const auto& spec : project.FFileSpecList)
        texts << spec->GetSourceSpec() + " | " + spec->GetTargetSpec() + " = " + spec->Description;
    return texts;
}

TEST_F(ProjectFile, EveryKeyAndFileSpecSurvivesARoundTrip) {
    QDir().mkpath(FDir.File("music/Book 1"));
    TVelmoProject saved("Saved");
    SetEveryOption(saved);
    saved.AddFileSpec(FDir.File("music/Book 1"), "Book 1", "First book");
    // An "=" in the target reads back as a space ("Vol=1" becomes "Vol 1"), while "=" in the
    // source and "=" or "|" in the description survive.
    saved.AddFileSpec("/music/a=b/x.mp3", "Vol=1\\new.mp3", "says = and | too");
    saved.AddFileSpec("Relative/*.mp3", "", "");
    // Two sources that differ only in case are both kept as separate specs.
    saved.AddFileSpec("/music/Book/*.*", "Shelf", "upper");
    saved.AddFileSpec("/music/book/*.*", "Shelf", "lower");
    const QString path = FDir.File("round.dnxcopy");
    ASSERT_TRUE(saved.SaveToFile(path));

    TVelmoProject loaded("Other");
    loaded.LoadFromFile(path);
    // Sets the title back to the value written in the file before comparing all options.
    saved.FProjectTitle = "Round Trip";
    ExpectSameOptions(saved, loaded);
    EXPECT_EQ(SpecTexts(loaded), QStringList({FDir.File("music/Book 1") + "/*.* | Book 1\\ = First book",
                                              "/music/a=b/x.mp3 | Vol 1\\new.mp3 = says = and | too",
                                              "Relative/*.mp3 |  = ", "/music/Book/*.* | Shelf\\ = upper",
                                              "/music/book/*.* | Shelf\\ = lower"}));
    EXPECT_EQ(loaded.FFileName, path);
    EXPECT_FALSE(loaded.FTemplate);
    EXPECT_FALSE(loaded.Modified);
}

TEST_F(ProjectFile, WritesTheExactTextForm) {
    TVelmoProject project("Book");
    project.FProjectNotes = "a{#13}{#10}b";
    project.FOnlyExts = "mp3;wav";
    project.AddFileSpec("/music/Book 1/*.*", "Book 1", "First book");
    project.AddFileSpec("/music/x.mp3", "", "");
    const QString path = FDir.File("exact.dnxcopy");
    ASSERT_TRUE(project.SaveToFile(path));
    // Options come in a fixed key order with the notes last, a blank line separates the files
    // section, and spec lines have no spaces around "="; the hash option is written under the key
    // VerifyFileMD5.
    EXPECT_EQ(FDir.Read("exact.dnxcopy"), FileText({"[VelmoCopy Project Options]",
                                                    "ProjectTitle=Book",
                                                    "LastSourceDir=/home/op",
                                                    "FolderAnnouncements=0",
                                                    "FolderAnnouncementsDir=",
                                                    "FolderEndSignals=0",
                                                    "FolderEndSignalFile=",
                                                    "TrackAnnouncements=0",
                                                    "TrackAnnouncementsDir=",
                                                    "TrackEndSignals=0",
                                                    "TrackEndSignalFile=",
                                                    "SpeakProjectTitle=0",
                                                    "SpeakProjectTitleAtTop=1",
                                                    "SpeakFoldersByName=0",
                                                    "SpeakAllFoldersByName=1",
                                                    "SpeakFoldersFromText=0",
                                                    "SpeakTracksByName=0",
                                                    "SpeakTracksFromText=0",
                                                    "SpeechFileType=0",
                                                    "VoiceName=",
                                                    "TargetPlayer=Velmo",
                                                    "TargetStruct=0",
                                                    "MultiLevelFolders=0",
                                                    "SequenceFileNames=0",
                                                    "SixDigitSequence=0",
                                                    "SequenceBefore=0",
                                                    "AllInOneFolder=0",
                                                    "ProjectAsTopFolder=0",
                                                    "IncludeHiddenFiles=0",
                                                    "IncludeEmptyDirs=0",
                                                    "OnlyExts=mp3;wav",
                                                    "OnlyExtsNotRoot=0",
                                                    "ReportExts=",
                                                    "StripTitleTags=0",
                                                    "DestinationSpaceFree=0",
                                                    "DestinationSpaceWarn=0",
                                                    "MaxDriveSize=0",
                                                    "SourceRewriteRules=",
                                                    "TargetRewriteRules=",
                                                    "InitializeDrive=0",
                                                    "FileSystem=",
                                                    "AllocationSize=",
                                                    "DriveVolume=",
                                                    "SetDriveVolume=0",
                                                    "TestDestinationDrive=1",
                                                    "ProbeCapacity=0",
                                                    "OverwriteFiles=0",
                                                    "VerifyDontHalt=1",
                                                    "DontVerifyOnAttach=0",
                                                    "VerifyFileTime=0",
                                                    "VerifyFileMD5=0",
                                                    "EjectAfterCopy=0",
                                                    "WriteManifest=0",
                                                    "ProjectNotes=a{#13}{#10}b",
                                                    "",
                                                    "[VelmoCopy Project Files]",
                                                    "/music/Book 1/*.* | Book 1\\=First book",
                                                    "/music/x.mp3 | =",
                                                    ""}));
}

TEST_F(ProjectFile, OldAndHandMadeFilesLoadWithMigratedValues) {
    // Each case loads an options section alone and checks how older keys map to current fields;
    // where both an old and a current key are given, the current key decides.
    const struct {
        const char* name;
        QStringList options;
        std::function<void(const TVelmoProject&)> check;
    } cases[] = {
        {"old player flag",
         {"VelmoStyleCopy=1"},
         [](const TVelmoProject& p) {
             EXPECT_EQ(p.FTargetPlayer, "Velmo");
             EXPECT_EQ(p.FTargetStruct, 0);
         }},
        {"player key wins",
         {"VelmoStyleCopy=1", "TargetPlayer=Other", "TargetStruct=2"},
         [](const TVelmoProject& p) {
             EXPECT_EQ(p.FTargetPlayer, "Other");
             EXPECT_EQ(p.FTargetStruct, 2);
         }},
        {"single level",
         {"SingleLevelFolders=1"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FMultiLevelFolders, 1); }},
        {"levels key wins",
         {"SingleLevelFolders=1", "MultiLevelFolders=3"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FMultiLevelFolders, 3); }},
        {"delete, leave root",
         {"DeleteExistingFiles=1", "LeaveRootFiles=1"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FInitializeDrive, 1); }},
        {"delete all",
         {"DeleteExistingFiles=1", "LeaveRootFiles=0"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FInitializeDrive, 2); }},
        {"delete, no root key",
         {"DeleteExistingFiles=1"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FInitializeDrive, 2); }},
        {"no delete",
         {"DeleteExistingFiles=0", "LeaveRootFiles=1"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FInitializeDrive, 0); }},
        {"initialize wins",
         {"DeleteExistingFiles=1", "InitializeDrive=4"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FInitializeDrive, 4); }},
        {"old empty dirs",
         {"IncludeEmptySubdirs=1"},
         [](const TVelmoProject& p) { EXPECT_TRUE(p.FIncludeEmptyDirs); }},
        {"empty dirs key wins",
         {"IncludeEmptySubdirs=1", "IncludeEmptyDirs=0"},
         [](const TVelmoProject& p) { EXPECT_FALSE(p.FIncludeEmptyDirs); }},
        {"hash clamped",
         {"VerifyFileMD5=7"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FVerifyFileHash, 3); }},
        {"extension lists",
         {"OnlyExts= .MP3;;WAV , ogg", "ReportExts=.TXT|.Doc"},
         [](const TVelmoProject& p) {
             EXPECT_EQ(p.FOnlyExts, "mp3;wav;ogg");
             EXPECT_EQ(p.FReportExts, "txt;doc");
         }},
        {"no rule set names",
         {},
         [](const TVelmoProject& p) {
             EXPECT_EQ(p.FSourceRewriteRules, "");
             EXPECT_EQ(p.FTargetRewriteRules, "");
         }},
        {"empty label", {"DriveVolume="}, [](const TVelmoProject& p) { EXPECT_FALSE(p.FSetDriveVolume); }},
        {"label given",
         {"DriveVolume=My Label"},
         [](const TVelmoProject& p) {
             EXPECT_EQ(p.FDriveVolume, "My Label");
             EXPECT_TRUE(p.FSetDriveVolume);
         }},
        {"label with switch off",
         {"DriveVolume=My Label", "SetDriveVolume=0"},
         [](const TVelmoProject& p) { EXPECT_FALSE(p.FSetDriveVolume); }},
        {"FAT label cleaned",
         {"FileSystem=FAT32", "DriveVolume=my.label:long  name"},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FDriveVolume, "my label lo"); }},
        {"other label cut",
         {"FileSystem=ext4", "DriveVolume=" + QString(40, 'x')},
         [](const TVelmoProject& p) { EXPECT_EQ(p.FDriveVolume, QString(32, 'x')); }},
        {"bad number keeps value",
         {"OverwriteFiles=two", "TestDestinationDrive=yes"},
         [](const TVelmoProject& p) {
             EXPECT_EQ(p.FOverwriteFiles, 0);
             EXPECT_TRUE(p.FTestDestinationDrive);
         }},
        {"no title",
         {},
         [](const TVelmoProject& p) { EXPECT_TRUE(p.FProjectTitle.startsWith("New Project (")); }},
    };
    for (const auto& c : cases) {
        // Names the case in any failure message, since every case runs in the same test.
        SCOPED_TRACE(c.name);
        c.check(*Load(c.options));
    }
    // With no TargetPlayer key the loaded project takes the last target player from the settings.
    Settings().LastTargetPlayer = "Recent";
    EXPECT_EQ(Load({})->FTargetPlayer, "Recent");
}

TEST_F(ProjectFile, SavingMigratesOldKeysAndKeepsForeignEntriesInPlace) {
    // Foreign sections before and after the options, an unknown key and old keys show how saving
    // over an existing file treats entries it does not own.
    const QString path = FDir.Write(
        "old.dnxcopy",
        FileText({"[Before]", "keep=1", "[VelmoCopy Project Options]", "ProjectTitle=Old", "VelmoStyleCopy=1",
                  "Mystery=42", "IncludeEmptySubdirs=1", "RudaruzavOffSignal=1", "[After]", "x=y"}));
    TVelmoProject project("Old");
    project.LoadFromFile(path);
    ASSERT_TRUE(project.SaveToFile(path));
    const QStringList lines = QString::fromUtf8(FDir.Read("old.dnxcopy").mid(3)).split("\r\n");
    // The section before keeps its place and gains a blank line after it; known and unknown keys
    // keep their order in the options section.
    EXPECT_EQ(lines.mid(0, 6), QStringList({"[Before]", "keep=1", "", "[VelmoCopy Project Options]",
                                            "ProjectTitle=Old", "VelmoStyleCopy=1"}));
    EXPECT_EQ(lines[6], "Mystery=42");
    // The old empty-folders key is replaced by the current one and a TargetPlayer line is added,
    // while RudaruzavOffSignal is not written back.
    EXPECT_TRUE(lines.contains("IncludeEmptyDirs=1"));
    EXPECT_TRUE(lines.contains("TargetPlayer=Velmo"));
    EXPECT_FALSE(lines.contains("IncludeEmptySubdirs=1"));
    EXPECT_FALSE(lines.contains("RudaruzavOffSignal=1"));
    EXPECT_EQ(lines.mid(lines.indexOf("[After]"), 2), QStringList({"[After]", "x=y"}));

    // Reloading shows the migrated value still reads as true.
    TVelmoProject reloaded("Again");
    reloaded.LoadFromFile(path);
    EXPECT_TRUE(reloaded.FIncludeEmptyDirs);
}

TEST_F(ProjectFile, FileSpecLinesOfHandMadeFiles) {
    // Spec lines with a source only, with a target, with a description, and two lines that share
    // source and target.
    const auto project = Load({}, {"/music/a.mp3", "/music/b.mp3 | x.mp3", "/music/c.mp3 | y.mp3 = About c",
                                   "/music/D/*.* | Same\\=first", "/music/D/*.* | Same\\=second"});
    EXPECT_EQ(SpecTexts(*project),
              QStringList({"/music/a.mp3 |  = ", "/music/b.mp3 | x.mp3 = ", "/music/c.mp3 | y.mp3 = About c",
                           "/music/D/*.* | Same\\ = first", "/music/D/*.* | Same\\ = second"}));

    const QString path = FDir.File("same.dnxcopy");
    ASSERT_TRUE(project->SaveToFile(path));
    TVelmoProject reloaded("Same");
    reloaded.LoadFromFile(path);
    // After a save and reload only one of the two shared specs remains, with the later
    // description.
    EXPECT_EQ(SpecTexts(reloaded).mid(3), QStringList({"/music/D/*.* | Same\\ = second"}));
}

// A spec means the same after any number of saves: a source folder missing while the project is
// open (a drive not attached) stays a folder, a target that cleaning leaves rooted is not, and
// separators repeated before a name or at the end count as one.
TEST_F(ProjectFile, SpecsKeepTheirMeaningThroughSaves) {
    const auto project =
        Load({}, {"/absent/Book/ | Book\\x.mp3", "/absent/*.mp/ | Other\\y", "/absent/c.mp3 | / ** Shelf\\",
                  "/absent/Tracks///*.mp3 | Tracks", "/absent/Loose/// | Loose"});
    const QStringList first = SpecTexts(*project);
    // An absent folder keeps its trailing slash, a target reduced by cleaning to "/ ** Shelf\"
    // becomes "Shelf\", and repeated slashes shrink to one.
    EXPECT_EQ(first, QStringList({"/absent/Book/ | Book\\x.mp3 = ", "/absent/*.mp/ | Other\\y = ",
                                  "/absent/c.mp3 | Shelf\\ = ", "/absent/Tracks/*.mp3 | Tracks\\ = ",
                                  "/absent/Loose/ | Loose = "}));
    const QString path = FDir.File("twice.dnxcopy");
    ASSERT_TRUE(project->SaveToFile(path));
    TVelmoProject reloaded("Twice");
    reloaded.LoadFromFile(path);
    // The second load must give the same texts as the first, so cleaning is stable across saves.
    EXPECT_EQ(SpecTexts(reloaded), first);
}

TEST_F(ProjectFile, FailedSaveLeavesFileAndProjectAsTheyWere) {
    const QByteArray original = FileText({"[VelmoCopy Project Options]", "ProjectTitle=Before"});
    const QString path = FDir.Write("keep.dnxcopy", original);
    TVelmoProject project("Failing");
    project.FTemplate = true;
    // A 100000-character description makes the file larger than the 4096-byte limit set below, so
    // writing fails.
    project.AddFileSpec("/music/*.*", "", QString(100000, u'x'));
    {
        // The limit holds only inside this block.
        TFileSizeLimit limit(4096);
        EXPECT_FALSE(project.SaveToFile(path));
    }
    // The failed save leaves the old file byte for byte and the project's name, template, modified
    // and untitled state unchanged.
    EXPECT_EQ(FDir.Read("keep.dnxcopy"), original);
    EXPECT_EQ(project.FFileName, "");
    EXPECT_TRUE(project.FTemplate);
    EXPECT_TRUE(project.Modified);
    EXPECT_TRUE(project.FProjectUntitled);

    QDir().mkdir(FDir.File("folder.dnxcopy"));
    // A folder at the target path and a path under a missing folder both fail, and the missing
    // folder is not created.
    EXPECT_FALSE(project.SaveToFile(FDir.File("folder.dnxcopy")));
    EXPECT_FALSE(project.SaveToFile(FDir.File("missing/x.dnxcopy")));
    EXPECT_FALSE(QFileInfo::exists(FDir.File("missing")));
}

TEST_F(ProjectFile, SaveToLinesWritesNothing) {
    TVelmoProject project("Lines");
    const QString path = FDir.File("lines.dnxcopy");
    // SaveToLines builds the text a save would write without touching the disk.
    const QStringList lines = project.SaveToLines(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(project.SaveToFile(path));
    // The written file is exactly these lines with mark and CRLF endings.
    EXPECT_EQ(FDir.Read("lines.dnxcopy"), FileText(lines));

    project.FVoiceName = "Changed";
    // A later change shows up in new lines while the file on disk stays as it was.
    const QStringList changed = project.SaveToLines(path);
    EXPECT_TRUE(changed.contains("VoiceName=Changed"));
    EXPECT_EQ(FDir.Read("lines.dnxcopy"), FileText(lines));
}

TEST_F(ProjectFile, TemplateFolderRule) {
    const QString shared = FDir.File("shared");
    // Only folders inside the shared folder set in SetUp count, matched as the listed names show
    // in any case; "Templat", the shared folder itself, a "Template" folder elsewhere and an empty
    // path do not.
    const struct {
        QString file;
        bool inTemplates;
    } cases[] = {
        {shared + "/Template/a.dnxcopy", true},
        {shared + "/Template Projects/Archive/a.dnxcopy", true},
        {shared + "/template projects/a.dnxcopy", true},
        {shared + "/Templat/a.dnxcopy", false},
        {shared + "/a.dnxcopy", false},
        {FDir.File("elsewhere/Template/a.dnxcopy"), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInTemplateFolder(c.file), c.inTemplates) << c.file.toStdString();
}

TEST_F(ProjectFile, TemplatesAreMarkedNumberedAndSavedUnderANewName) {
    const QString archive = FDir.File("shared/Template Projects/Archive");
    QDir().mkpath(archive);
    TVelmoProject project("Talking Book");
    project.FProjectUntitled = false;
    // Saving into the template folder marks the file but not the project in memory.
    ASSERT_TRUE(project.SaveToFile(archive + "/Talking.dnxcopy"));
    EXPECT_FALSE(project.FTemplate);
    const QString text = QString::fromUtf8(FDir.Read("shared/Template Projects/Archive/Talking.dnxcopy"));
    // The Template=1 line comes just before the title line.
    EXPECT_TRUE(text.contains("\r\nTemplate=1\r\nProjectTitle=Talking Book\r\n"));

    TVelmoProject fromTemplate("Any");
    fromTemplate.LoadFromFile(archive + "/Talking.dnxcopy");
    EXPECT_TRUE(fromTemplate.FTemplate);
    // A project loaded from a template is a template and gets a numbered title such as "Talking
    // Book (...".
    EXPECT_TRUE(fromTemplate.FProjectTitle.startsWith("Talking Book ("))
        << fromTemplate.FProjectTitle.toStdString();

    TFakeFileDialog dialog({FDir.File("mine.dnxcopy")});
    // A template is saved through the dialog even though it has a file name, starting in the
    // saved-projects folder with the template's file name proposed.
    EXPECT_TRUE(fromTemplate.Save(dialog));
    EXPECT_EQ(dialog.Asked, QStringList({"/home/op/Projects | Talking.dnxcopy"}));
    EXPECT_FALSE(fromTemplate.FTemplate);
    // The copy saved under a new name is no longer a template and carries no Template key.
    EXPECT_FALSE(FDir.Read("mine.dnxcopy").contains("Template="));

    const QString marked =
        FDir.Write("marked.dnxcopy", FileText({"[VelmoCopy Project Options]", "Template=1"}));
    TVelmoProject markedProject("Marked");
    markedProject.LoadFromFile(marked);
    EXPECT_TRUE(markedProject.FTemplate);
}

TEST_F(ProjectFile, SaveAsAsksUntilSavedOrCancelled) {
    TVelmoProject project("A: B?");
    TFakeFileDialog cancel({});
    EXPECT_FALSE(project.Save(cancel));
    // Characters not allowed in file names are dropped from the proposed name: "A: B?" becomes "A
    // B".
    EXPECT_EQ(cancel.Asked, QStringList({"/home/op/Projects | A B"}));
    EXPECT_EQ(project.FFileName, "");
    // A headless dialog gives no name, so Save fails.
    EXPECT_FALSE(project.Save(HeadlessProjectFileDialog()));

    const QString bad = FDir.File("missing/First.dnxcopy");
    const QString good = FDir.File("Second.dnxcopy");
    TFakeFileDialog retry({bad, good});
    // The first answer lies in a missing folder, so saving fails and the dialog is asked again,
    // starting in that folder with that name.
    EXPECT_TRUE(project.Save(retry));
    EXPECT_EQ(retry.Asked,
              QStringList({"/home/op/Projects | A B", FDir.File("missing") + " | First.dnxcopy"}));
    EXPECT_EQ(project.FFileName, good);
    // A successful save names the title after the file and remembers its folder as the new save
    // folder.
    EXPECT_EQ(project.FProjectTitle, "Second");
    EXPECT_EQ(Settings().SaveProjectDir, FDir.Path());

    project.FVoiceName = "Changed";
    project.Modified = true;
    TFakeFileDialog unused({});
    // A project with a file name saves without asking and is no longer modified.
    EXPECT_TRUE(project.Save(unused));
    EXPECT_TRUE(unused.Asked.isEmpty());
    EXPECT_FALSE(project.Modified);
    EXPECT_TRUE(FDir.Read("Second.dnxcopy").contains("VoiceName=Changed"));

    TFakeFileDialog again({});
    // SaveAs always asks, starting from the current file's folder and name; cancelling returns
    // false.
    EXPECT_FALSE(project.SaveAs(again));
    EXPECT_EQ(again.Asked, QStringList({FDir.Path() + " | Second.dnxcopy"}));
}

TEST_F(ProjectFile, LoadingFromFileSetsNameTimeAndCallsBackBeforeFileSpecs) {
    const QString path = FDir.Write(
        "Show.dnxcopy", FileText({"[VelmoCopy Project Options]", "ProjectTitle=Show", "VoiceName=Ann",
                                  "[VelmoCopy Project Files]", "/music/*.* | Show\\="}));
    TVelmoProject project("Fresh");
    int calls = 0;
    // The callback runs once, after the options are read and before any file spec is added.
    project.LoadFromFile(path, [&] {
        ++calls;
        EXPECT_EQ(project.FVoiceName, "Ann");
        EXPECT_TRUE(project.FFileSpecList.empty());
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(project.FFileSpecList.size(), 1u);
    EXPECT_EQ(project.FProjectTitle, "Show");
    EXPECT_FALSE(project.FProjectUntitled);
    // The voice change time is taken from the file's age.
    EXPECT_EQ(project.FVoiceChangeTime, FileAgeOrZero(path));
    EXPECT_FALSE(project.Modified);
}

TEST_F(ProjectFile, MissingFileIsAnEmptyProjectAndAFolderIsRefused) {
    TVelmoProject missing("Fresh");
    missing.LoadFromFile(FDir.File("none.dnxcopy"));
    // A missing file gives an empty project with a numbered new title and a zero voice change
    // time, not an error.
    EXPECT_TRUE(missing.FProjectTitle.startsWith("New Project ("));
    EXPECT_TRUE(missing.FFileSpecList.empty());
    EXPECT_EQ(missing.FVoiceChangeTime, 0);
    EXPECT_FALSE(missing.Modified);

    QDir().mkdir(FDir.File("folder.dnxcopy"));
    TVelmoProject folder("Fresh");
    // A folder at the path throws an EProjectError naming that path.
    try {
        folder.LoadFromFile(FDir.File("folder.dnxcopy"));
        FAIL() << "a folder loaded as a project";
    } catch (const EProjectError& e) {
        EXPECT_TRUE(QString(e.what()).contains(FDir.File("folder.dnxcopy")));
    }
}

// Reading such a file as an empty project would plan nothing and call it done; the program's own
// files, the older forms it migrates and UTF-16 text with a byte-order mark still load.
TEST_F(ProjectFile, AFileThatIsNotAProjectIsRefused) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } refused[] = {
        {"empty.dnxcopy", "", "it is empty"},
        {"random.dnxcopy", QByteArray::fromHex("8f3a00c1ffe2109b7d0e5a"), "no [VelmoCopy Project Options]"},
        {"picture.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"),
         "no [VelmoCopy Project Options]"},
        {"program", QByteArray::fromHex("7f454c4602010100") + QByteArray(64, '\0'),
         "no [VelmoCopy Project Options]"},
        {"notes.dnxcopy", "Shopping list\r\nProjectTitle=milk\r\n", "no [VelmoCopy Project Options]"},
    };
    for (const auto& c : refused) {
        const QString path = FDir.Write(c.name, c.bytes);
        TVelmoProject project("Fresh");
        try {
            project.LoadFromFile(path);
            ADD_FAILURE() << c.name << " loaded as a project";
        } catch (const EProjectError& e) {
            EXPECT_TRUE(QString(e.what()).contains(path)) << e.what();
            EXPECT_TRUE(QString(e.what()).contains(c.why)) << e.what();
        }
        // A later save must not replace the file.
        EXPECT_EQ(project.FFileName, "") << c.name;
    }

    // Writes UTF-16 little-endian text with a byte-order mark.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const struct {
        const char* name;
        QByteArray bytes;
    } loaded[] = {
        {"old.velmo", "[VelmoCopy Project Options]\nProjectTitle=Old\nSingleLevelFolders=1\n"},
        {"files-only.dnxcopy", "[VelmoCopy Project Files]\n/music/*.* | Old\\\n"},
        {"utf16.dnxcopy", utf16.encode(QString("[VelmoCopy Project Options]\r\nProjectTitle=Old\r\n"))},
    };
    for (const auto& c : loaded) {
        TVelmoProject project("Fresh");
        project.LoadFromFile(FDir.Write(c.name, c.bytes));
        EXPECT_EQ(project.FFileName, FDir.File(c.name));
        // Either the title or a spec shows that the file's content was read.
        EXPECT_TRUE(project.FProjectTitle == "Old" || !project.FFileSpecList.empty()) << c.name;
    }
}

TEST_F(ProjectFile, LoadedTitleOfAnOpenProjectIsNumbered) {
    TVelmoProject open("Evening");
    // An open project whose title matches the loaded one, differing only in case, makes the loaded
    // title numbered; it is removed again because the open list outlives this test and the object
    // is on the stack.
    OpenProjects().Add(&open);
    const auto project = Load({"ProjectTitle=evening"});
    EXPECT_TRUE(project->FProjectTitle.startsWith("evening (")) << project->FProjectTitle.toStdString();
    OpenProjects().Remove(&open);
}

TEST_F(ProjectFile, LoadingFromTextMarksTheProjectModified) {
    TVelmoProject project("Pasted");
    const TDateTime before = Now();
    // Text loaded from a list marks the project modified, sets the voice change time to now or
    // later and gives no file name.
    project.LoadFromList({"[VelmoCopy Project Options]", "ProjectTitle=Pasted In"});
    EXPECT_EQ(project.FProjectTitle, "Pasted In");
    EXPECT_TRUE(project.Modified);
    EXPECT_GE(project.FVoiceChangeTime, before);
    EXPECT_EQ(project.FFileName, "");

    TVelmoProject clipped("Clipped");
    // CRLF, LF and CR line endings all split lines, and "b.mp3=Note" gives target "b.mp3" with
    // description "Note".
    clipped.LoadFromClipboard(TFakeClipboard("[VelmoCopy Project Options]\r\nVoiceName=Bo\n"
                                             "[VelmoCopy Project Files]\r/music/a.mp3 | b.mp3=Note\r\n"));
    EXPECT_EQ(clipped.FVoiceName, "Bo");
    EXPECT_EQ(SpecTexts(clipped), QStringList({"/music/a.mp3 | b.mp3 = Note"}));
    EXPECT_TRUE(clipped.Modified);
}

TEST_F(ProjectFile, MovingAProjectWithRelativeSourcesRebuildsThePlan) {
    TVelmoProject project("Move");
    project.AddFileSpec("/music/*.*", "", "");
    // Setting a file name names the title after the file; with only absolute sources a move to
    // another folder leaves the plan as it was.
    project.SetFileName("/a/one.dnxcopy");
    EXPECT_EQ(project.FProjectTitle, "one");
    project.FChangeResultList << "plan";
    project.SetFileName("/b/one.dnxcopy");
    EXPECT_EQ(project.FChangeResultList, QStringList({"plan"}));
    EXPECT_EQ(project.FProjectTitle, "one");

    project.AddFileSpec("Music/*.*", "", "");
    // With a relative source, a new name in the same folder keeps the plan, but a move to another
    // folder rebuilds it, so the old entry is gone.
    project.SetFileName("/b/two.dnxcopy");
    EXPECT_EQ(project.FChangeResultList, QStringList({"plan"}));
    project.SetFileName("/c/two.dnxcopy");
    EXPECT_FALSE(project.FChangeResultList.contains("plan"));
}

// Saved into another folder, relative sources are written relative to the new file, so that it
// plans the same files as the old one, and so does the project in memory.
TEST_F(ProjectFile, SavingToAnotherFolderKeepsRelativeSourcesOnTheirFiles) {
    FDir.Write("a/Books/one.mp3", "1");
    FDir.Write("a/loose.mp3", "2");
    FDir.Write("up/Tunes/t.mp3", "3");
    FDir.Write("abs/x.mp3", "4");
    QDir().mkpath(FDir.File("b/c"));
    const QString original =
        FDir.Write("a/p.dnxcopy",
                   FileText({"[VelmoCopy Project Options]", "[VelmoCopy Project Files]", "Books | Books\\",
                             "loose.mp3 | ", "../up/Tunes/*.mp3 | Tunes\\", FDir.File("abs/x.mp3") + " | "}));
    // Lists each plan entry as its target path and the canonical path of its source, so plans
    // compare by the real files they copy.
    const auto planned = [](const TVelmoProject& project) {
        QStringList entries;
        for (const auto& rec : project.FSourceList)
            entries << rec->DerivePath + " <- " + QFileInfo(rec->SourcePath).canonicalFilePath();
        return entries;
    };
    TVelmoProject project("Moved");
    project.LoadFromFile(original);
    const QStringList before = planned(project);
    ASSERT_EQ(before.size(), 4);

    ASSERT_TRUE(project.SaveToFile(FDir.File("b/c/q.dnxcopy")));
    EXPECT_EQ(SpecTexts(project),
              QStringList({"../../a/Books/*.* | Books\\ = ", "../../a/loose.mp3 |  = ",
                           "../../up/Tunes/*.mp3 | Tunes\\ = ", FDir.File("abs/x.mp3") + " |  = "}));
    EXPECT_EQ(planned(project), before);
    TVelmoProject reloaded("Reloaded");
    reloaded.LoadFromFile(FDir.File("b/c/q.dnxcopy"));
    EXPECT_EQ(planned(reloaded), before);
    // Prints every source error on failure.
    EXPECT_TRUE(reloaded.FSourceErrorList.isEmpty()) << reloaded.FSourceErrorList.join('\n').toStdString();
}

// A folder named relative to the project file is a folder wherever the program was started.
TEST_F(ProjectFile, RelativeSourceFolderIsFoundBesideTheProjectFile) {
    FDir.Write("Books/a.mp3", "a");
    // The working folder must differ from the project's folder, or finding "Books" there would
    // prove nothing.
    ASSERT_NE(QDir::currentPath(), FDir.Path());
    const auto project = Load({}, {"Books | Talk\\"});
    EXPECT_EQ(SpecTexts(*project), QStringList({"Books/*.* | Talk\\ = "}));
}

TEST_F(ProjectFile, RelativeSourceFolders) {
    const struct {
        const char* source;
        bool relative;
    } cases[] = {{"/music/*.*", false}, {"/x.mp3", false},   {"Music/*.*", true},
                 {"x.mp3", true},       {"../up/*.*", true}, {"C:\\Music\\*.*", true}};
    for (const auto& c : cases) {
        TVelmoProject project("Relative");
        project.AddFileSpec(c.source, "", "");
        EXPECT_EQ(project.HasRelativeSourceDirs(), c.relative) << c.source;
    }
}

TEST_F(ProjectFile, ProjectFileNames) {
    EXPECT_TRUE(IsProjectFileName("/p/a.dnxcopy"));
    EXPECT_TRUE(IsProjectFileName("/p/a.DNXCOPY"));
    // The extension is matched in any case, and ".Velmo" is accepted too; a bare "dnxcopy" without
    // a dot is not.
    EXPECT_TRUE(IsProjectFileName("/p/a.Velmo"));
    EXPECT_FALSE(IsProjectFileName("/p/a.ini"));
    EXPECT_FALSE(IsProjectFileName("/p/dnxcopy"));
}

} // namespace
