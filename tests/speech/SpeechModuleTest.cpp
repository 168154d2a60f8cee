/*
 * Tests TSpeechDataModule over a fake engine that records its listings, selections and renders,
 * along with the rules for choosing languages and a default voice. Clips are made lazily. Voices
 * are listed only when a clip is first needed, and the file times of text, clip and voice change
 * decide whether a clip is kept or made again. Each clip path must lie inside the private cache,
 * and every failure leaves no file behind. Small shell scripts named lame act as the encoder to
 * produce each kind of encoder failure.
 */
#include <memory>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "ClipFiles.h"
#include "EnvironmentGuard.h"
#include "FakeSpeechEngine.h"
#include "PlayerValues.h"
#include "QelLogHooks.h"
#include "QelSysUtils.h"
#include "QelTranslate.h"
#include "QtPrinters.h"
#include "SpeechModule.h"
#include "TempDir.h"
#include "WavClip.h"

namespace {

// Five voices, each with language tags and a number beside each tag; English (Great Britain) is
// index 2, English (America) 3 and German 4.
QList<TSpeechVoice> SomeVoices() {
    return {{"Afrikaans", {{"af", 5}}},
            {"English (Caribbean)", {{"en-029", 5}, {"en", 10}}},
            {"English (Great Britain)", {{"en-gb", 2}, {"en", 2}}},
            {"English (America)", {{"en-us", 2}, {"en", 3}}},
            {"German", {{"de", 5}}}};
}

// Writes a shell script, makes it executable for the owner and returns its path.
QString WriteProgram(const TTempDir& dir, const QString& name, const QByteArray& script) {
    const QString path = dir.Write(name, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// Sets only the modification time; a failing ASSERT here returns from this helper, not from the
// calling test.
void SetFileTime(const QString& fileName, const QDateTime& time) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A module over a fake engine, its clip cache in a temporary folder, the logs captured.
class SpeechModule : public ::testing::Test {
protected:
    SpeechModule() {
        // Both hooks capture this, so the destructor removes them before the captured lists are
        // destroyed.
        SetQelErrorLogHook([this](const QString& line) { FErrors << line; });
        SetQelDebugLogHook([this](const QString& line) { FDebug << line; });
    }
    ~SpeechModule() override {
        SetQelErrorLogHook({});
        SetQelDebugLogHook({});
        // The word lists are global, and resetting them keeps one test's black list out of the
        // next.
        SpeechWordLists() = {};
    }

    // Builds a fresh engine and module on each call and replaces any earlier module; FEngine is a
    // raw pointer into the engine the module now owns. Set FFailListing before calling.
    TSpeechDataModule& Module(const QString& encoder = {}, const QStringList& languages = {"en"}) {
        auto engine = std::make_unique<TFakeSpeechEngine>();
        engine->FVoices = SomeVoices();
        engine->FFailListing = FFailListing;
        FEngine = engine.get();
        FModule =
            std::make_unique<TSpeechDataModule>(std::move(engine), TSpeechSetup{Cache(), languages, encoder});
        return *FModule;
    }

    QString Cache() const { return FRoot.File("cache"); }
    QString Clip(const QString& name) const { return Cache() + "/Project/" + name; }
    // Every file below the cache, relative to it.
    QStringList CacheFiles() const {
        QStringList files;
        // Hidden files are included, so no leftover file in the cache escapes the checks.
        QDirIterator it(Cache(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(Cache()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    TTempDir FRoot;
    bool FFailListing = false;
    TFakeSpeechEngine* FEngine = nullptr;
    std::unique_ptr<TSpeechDataModule> FModule;
    QStringList FErrors;
    QStringList FDebug;
};

// The interface language name maps to a tag first, then come the system locale's full and base
// tags, then English. Unknown names and the C locale add nothing, so Klingonisch with fr_FR gives
// fr-fr, fr, en.
TEST(SpeechLanguages, InterfaceLanguageThenSystemLanguageThenEnglish) {
    const struct {
        const char* Interface;
        QLocale System;
        QStringList Expected;
    } cases[] = {
        {"German", QLocale("en_US"), {"de", "en"}},
        {"English", QLocale("en_GB"), {"en-gb", "en"}},
        {"", QLocale("de_AT"), {"de-at", "de", "en"}},
        {"Klingonisch", QLocale("fr_FR"), {"fr-fr", "fr", "en"}},
        {"deutsch", QLocale::c(), {"de", "en"}},
        {"", QLocale::c(), {"en"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeechLanguageTags(c.Interface, c.System), c.Expected) << c.Interface;
}

// For de-at, de, en, no voice speaks de-at but German speaks de, giving 4. For en alone, English
// (Great Britain) is chosen among three English voices. No voice speaks fr, which gives 0, and an
// empty voice list gives -1.
TEST(SpeechLanguages, DefaultVoiceFitsTheFirstLanguageAnyVoiceSpeaks) {
    const struct {
        QStringList Tags;
        int Expected;
    } cases[] = {
        {{"en-us", "en"}, 3},       {{"en"}, 2}, {{"de-at", "de", "en"}, 4},
        {{"fr-fr", "fr", "en"}, 2}, {{"fr"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultVoiceIndex(SomeVoices(), c.Tags), c.Expected) << c.Tags.join(',').toStdString();
    EXPECT_EQ(DefaultVoiceIndex({}, {"en"}), -1);
}

TEST_F(SpeechModule, StartsWithTheVoiceOfTheUsersLanguage) {
    // No voice speaks de-de, so the German voice at index 4 is chosen, and the engine selects it
    // too.
    TSpeechDataModule& module = Module({}, {"de-de", "de", "en"});
    module.LoadVoiceList();
    EXPECT_EQ(module.VoiceList(), QStringList({"Afrikaans", "English (Caribbean)", "English (Great Britain)",
                                               "English (America)", "German"}));
    EXPECT_EQ(module.VoiceIndex(), 4);
    EXPECT_EQ(FEngine->FSelected, 4);
    EXPECT_EQ(module.GetVoiceName(), "German");
}

// A run that makes no clip reads no voice file; the voice a project named is the one that speaks.
TEST_F(SpeechModule, ListsTheVoicesWhenTheFirstClipIsMade) {
    TSpeechDataModule& module = Module();
    module.SetVoiceName("German");
    // Setting a name before any listing neither lists the voices nor selects one in the engine.
    EXPECT_EQ(FEngine->FListings, 0);
    EXPECT_EQ(FEngine->FSelected, -1);
    module.MakeWavFromText("One", Clip("1~n.wav"), false, 0);
    module.MakeWavFromText("Two", Clip("2~n.wav"), false, 0);
    EXPECT_EQ(FEngine->FListings, 1);
    EXPECT_EQ(FEngine->FRenderedVoices, QList<int>({4, 4}));
    EXPECT_EQ(module.GetVoiceName(), "German");
}

TEST_F(SpeechModule, SelectsVoicesByNameIgnoringCaseAndIgnoresUnknownOnes) {
    TSpeechDataModule& module = Module();
    module.LoadVoiceList();
    module.SetVoiceName("english (america)");
    EXPECT_EQ(module.GetVoiceName(), "English (America)");
    EXPECT_EQ(FEngine->FSelected, 3);
    // Klingon is unknown and plain "English" matches no full name, so neither changes the voice;
    // indexes 5 and -1 lie outside the five voices.
    for (const QString& unknown : {QString("Klingon"), QString("English")})
        module.SetVoiceName(unknown);
    module.SetVoiceIndex(5);
    module.SetVoiceIndex(-1);
    EXPECT_EQ(module.VoiceIndex(), 3);
    EXPECT_EQ(FEngine->FSelected, 3);
    // A project that names no voice speaks with the default one, whichever was selected before.
    module.SetVoiceName(QString());
    EXPECT_EQ(module.DefaultVoiceName(), "English (Great Britain)");
    EXPECT_EQ(module.GetVoiceName(), "English (Great Britain)");
    EXPECT_EQ(FEngine->FSelected, 2);
}

TEST_F(SpeechModule, VoicesThatCannotBeListedGiveAWarningAndNoVoice) {
    FFailListing = true;
    TSpeechDataModule& module = Module();
    module.LoadVoiceList();
    EXPECT_TRUE(module.VoiceList().isEmpty());
    EXPECT_EQ(module.GetVoiceName(), "");
    // The listing failure reaches the debug log as a warning, not the error log.
    EXPECT_TRUE(FDebug.contains("WARNING: " + GetMesg(1710))) << FDebug.join('\n').toStdString();
    module.SetVoiceName("German");
    // With no voices, neither a name nor an index selects anything in the engine.
    module.SetVoiceIndex(0);
    EXPECT_EQ(FEngine->FSelected, -1);
}

TEST_F(SpeechModule, WavClipSpeaksTheSpeakableNameInTheClipFormat) {
    // The global black list applies to the module's renders too.
    SpeechWordLists().BlackList = "the";
    TSpeechDataModule& module = Module();
    module.MakeWavFromText("01 - The Beginning MP3", Clip("Book 1/Chapter 00~n.wav"), false, 0);
    // The leading zero and the dash go, "The" is on the black list and the code MP3 is dropped,
    // which leaves "1  Beginning ".
    EXPECT_EQ(FEngine->FRendered, QStringList({"1  Beginning "}));
    const TWavClip wav = ReadWavClip(Clip("Book 1/Chapter 00~n.wav"));
    ASSERT_TRUE(wav.Valid);
    EXPECT_EQ(wav.Format, 1);
    EXPECT_EQ(wav.Channels, 1);
    EXPECT_EQ(wav.SampleRate, 22050);
    EXPECT_EQ(wav.BitsPerSample, 16);
    // The fake engine's samples begin with the rendered text, which ties the clip to this render.
    EXPECT_TRUE(wav.Samples.startsWith("1  Beginning "));
    EXPECT_EQ(CacheFiles(), QStringList({"Project/Book 1/Chapter 00~n.wav"}));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The cache folder itself must carry no group or other permission bits.
    EXPECT_FALSE(QFile::permissions(Cache()) & others) << "the clip cache is private to the user";
}

TEST_F(SpeechModule, TextFilesAreSpokenAsTheyStand) {
    TSpeechDataModule& module = Module();
    // One file is UTF-8 and the other holds a Latin-1 byte, and both must come out as the right
    // characters.
    const QString utf8 = FRoot.Write("a.speak", "\xEF\xBB\xBF"
                                                "Chapter 01 - MP3\r\nZweite Zeile: \xC3\xBC");
    const QString latin1 = FRoot.Write("b.speak", "Caf\xE9 2019");
    // true makes the argument a file name, and text read from a file is rendered as it stands,
    // without SpeakableString.
    module.MakeWavFromText(utf8, Clip("a~t.wav"), true, 0);
    module.MakeWavFromText(latin1, Clip("b~t.wav"), true, 0);
    module.SpeakFromText(latin1, true);
    // Text passed directly goes through SpeakableString, so "Track 007" is spoken as "Track 7".
    module.SpeakFromText("Track 007", false);
    EXPECT_EQ(FEngine->FRendered, QStringList({"Chapter 01 - MP3\r\nZweite Zeile: ü", "Café 2019"}));
    EXPECT_EQ(FEngine->FSpoken, QStringList({"Café 2019", "Track 7"}));

    // A missing text file throws and leaves no clip.
    EXPECT_THROW(module.MakeWavFromText(FRoot.File("missing.speak"), Clip("c~t.wav"), true, 0), ESpeechError);
    EXPECT_FALSE(QFile::exists(Clip("c~t.wav")));
}

TEST_F(SpeechModule, KeepsFreshClipsAndRemakesStaleOnes) {
    TSpeechDataModule& module = Module();
    const QString text = FRoot.Write("t.speak", "Once upon a time");
    const QString clip = Clip("x~t.wav");
    const QDateTime past = QDateTime::currentDateTime().addDays(-2);
    // The voice change is a TDateTime, and make(0) passes 0 for it.
    const auto make = [&](TDateTime voiceChange) { module.MakeWavFromText(text, clip, true, voiceChange); };

    // The first call renders the clip; the second finds it fresh and keeps it.
    make(0);
    make(0);
    EXPECT_EQ(FEngine->FRendered.size(), 1) << "a fresh clip is kept";

    SetFileTime(text, past.addSecs(-120));
    SetFileTime(clip, past);
    // The text is set to past minus 120 s and the clip to past. A voice change at past minus 60 s
    // is older than the clip, while one at past plus 60 s is newer.
    make(DateTimeFromQt(past.addSecs(-60)));
    EXPECT_EQ(FEngine->FRendered.size(), 1) << "the voice changed before the clip was made";
    make(DateTimeFromQt(past.addSecs(60)));
    EXPECT_EQ(FEngine->FRendered.size(), 2) << "the voice changed after the clip was made";

    // The clip just made again has the current time, so it is set back to past before comparing it
    // with the text.
    SetFileTime(clip, past);
    make(0);
    EXPECT_EQ(FEngine->FRendered.size(), 2) << "the text is older than the clip";
    SetFileTime(text, past.addSecs(60));
    make(0);
    EXPECT_EQ(FEngine->FRendered.size(), 3) << "the text changed after the clip was made";

    // With the text file gone, the existing clip is kept; with both gone, rendering throws.
    QFile::remove(text);
    make(0);
    EXPECT_EQ(FEngine->FRendered.size(), 3) << "a missing text file counts as time 0";
    QFile::remove(clip);
    EXPECT_THROW(make(0), ESpeechError);
}

TEST_F(SpeechModule, AFailedRenderLeavesNoClipBehind) {
    TSpeechDataModule& module = Module(QStandardPaths::findExecutable("lame"));
    // Renders fail for both formats, and the cache must stay free of any file, temporary ones
    // included.
    FEngine->FFailRender = true;
    EXPECT_THROW(module.MakeWavFromText("Intro", Clip("Intro.wav"), false, 0), ESpeechError);
    EXPECT_THROW(module.MakeMp3FromText("Intro", Clip("Intro.mp3"), false, 0), ESpeechError);
    EXPECT_EQ(CacheFiles(), QStringList());
    FEngine->FFailRender = false;
    module.MakeWavFromText("Intro", Clip("Intro.wav"), false, 0);
    EXPECT_TRUE(ReadWavClip(Clip("Intro.wav")).Valid) << "the next call makes the clip";
}

TEST_F(SpeechModule, ClipsOutsideTheCacheAreRefused) {
    TSpeechDataModule& module = Module();
    QDir().mkpath(FRoot.File("outside"));
    QDir().mkpath(Cache());
    // A symbolic link inside the cache leads outside it. Paths through the link are refused, as
    // are paths using .. and outside absolute paths, and the cache folder itself is no clip path.
    ASSERT_TRUE(QFile::link(FRoot.File("outside"), Cache() + "/link"));
    for (const QString& path : {FRoot.File("outside/a.wav"), Cache() + "/../outside/b.wav",
                                Cache() + "/link/c.wav", Cache() + "/link/deeper/d.wav", Cache()}) {
        EXPECT_THROW(module.MakeWavFromText("Intro", path, false, 0), ESpeechError) << path.toStdString();
        EXPECT_THROW(module.MakeMp3FromText("Intro", path, false, 0), ESpeechError) << path.toStdString();
    }
    EXPECT_TRUE(FEngine->FRendered.isEmpty());
    // Nothing was rendered and nothing reached the outside folder.
    EXPECT_TRUE(QDir(FRoot.File("outside")).isEmpty());
}

TEST_F(SpeechModule, WithoutAnEncoderMp3ClipsFailWithALoggedError) {
    TSpeechDataModule& module = Module(QString());
    const QString clip = Clip("Folder/!Folder~n.mp3");
    QDir().mkpath(QFileInfo(clip).path());
    // An old file already stands where the MP3 clip should go.
    QFile(clip).open(QIODevice::WriteOnly);
    SetFileTime(clip, QDateTime::currentDateTime().addDays(-1));

    // Now() as the voice change time makes the old clip stale; with no encoder, the call logs one
    // error instead of throwing.
    module.MakeMp3FromText("Folder", clip, false, Now());
    EXPECT_FALSE(QFile::exists(clip)) << "a stale clip must not stand in for the failed one";
    EXPECT_EQ(CacheFiles(), QStringList());
    ASSERT_EQ(FErrors.size(), 1);
    EXPECT_EQ(FErrors[0], "ERROR: " + FormatMesg(1711, {clip}));
}

TEST_F(SpeechModule, AnEncoderThatFailsLeavesNoClip) {
    TTempDir bin;
    const QString encoder = bin.File("lame");
    const QString clip = Clip("Intro.mp3");
    const struct {
        const char* Script;
        // The scripts either write text to their last argument, write four bytes there, or exit
        // with 3. The first two lead to message 1714, and the exit leads to 1712 with the exit
        // code.
        QString Error;
    } cases[] = {
        {"for last; do :; done\necho 'not audio' > \"$last\"\n", FormatMesg(1714, {clip, encoder})},
        {"for last; do :; done\nprintf '\\377\\373\\220\\000' > \"$last\"\n",
         FormatMesg(1714, {clip, encoder})},
        {"exit 3\n", FormatMesg(1712, {clip, encoder, 3})},
    };
    for (const auto& c : cases) {
        FErrors.clear();
        WriteProgram(bin, "lame", c.Script);
        // A new module for each case makes it run the rewritten script.
        Module(encoder).MakeMp3FromText("Intro", clip, false, 0);
        EXPECT_EQ(CacheFiles(), QStringList()) << c.Script;
        EXPECT_EQ(FErrors, QStringList({"ERROR: " + c.Error})) << c.Script;
    }
}

TEST_F(SpeechModule, Mp3ClipsAreEncodedWithAnArgumentList) {
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty())
        GTEST_SKIP() << "the MP3 encoder \"lame\" is not installed";
    TTempDir bin;
    // The wrapper writes each argument on its own line and then runs the real lame with the same
    // arguments.
    const QString encoder = WriteProgram(bin, "lame",
                                         "printf '%s\\n' \"$@\" > '" + bin.File("args").toUtf8() +
                                             "'\nexec '" + lame.toUtf8() + "' \"$@\"\n");
    TSpeechDataModule& module = Module(encoder);
    // Quotes, $( ) and & in the name would break a shell command line, but the clip must appear
    // under exactly this name.
    const QString clip = Clip("Tom's $(touch x) & \"Jerry\"~n.mp3");
    module.MakeMp3FromText("Tom and Jerry", clip, false, 0);

    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
    EXPECT_GT(Mp3DurationMs(clip), 0);
    EXPECT_EQ(CacheFiles(), QStringList({"Project/Tom's $(touch x) & \"Jerry\"~n.mp3"}));
    const QStringList args = QString::fromUtf8(bin.Read("args")).split('\n', Qt::SkipEmptyParts);
    // There are seven arguments: five options, the temporary WAV inside the cache, and the clip.
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args.mid(0, 5), QStringList({"-h", "-V", "9", "--vbr-new", "-a"}));
    EXPECT_TRUE(args[5].startsWith(Cache() + "/") && args[5].endsWith(".wav")) << args[5].toStdString();
    EXPECT_TRUE(args[6].startsWith(clip)) << args[6].toStdString();
}

TEST(ClipFiles, OnlyMpegAudioCountsAsAnMp3Clip) {
    TTempDir dir;
    // -1 means the file is not an MP3: missing, empty, a WAV, text, four header bytes followed by
    // zeros, or a tag alone.
    EXPECT_EQ(Mp3DurationMs(dir.File("missing.mp3")), -1);
    EXPECT_EQ(Mp3DurationMs(dir.Write("empty.mp3", "")), -1);
    EXPECT_EQ(Mp3DurationMs(dir.Write("wave.mp3", WavFileBytes(QByteArray(4000, '\0')))), -1);
    EXPECT_EQ(Mp3DurationMs(dir.Write("text.mp3", QByteArray(4000, 'x'))), -1);
    EXPECT_EQ(Mp3DurationMs(
                  dir.Write("one header.mp3", QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(4000, '\0'))),
              -1);
    EXPECT_EQ(Mp3DurationMs(dir.Write("tag only.mp3", QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00", 10))),
              -1);
}

TEST(Mp3Encoder, FoundBesideTheProgramBeforeThePath) {
    TTempDir program;
    TTempDir path;
    // Both variables point at empty temporary folders, so no other lame can be found.
    TEnvironmentGuard programDir("DNXCOPY_PROGRAM_DIR", program.Path().toUtf8());
    TEnvironmentGuard searchPath("PATH", path.Path().toUtf8());
    EXPECT_EQ(TMp3Encoder::FindProgram(), "");
    const QString onPath = WriteProgram(path, "lame", "exit 0\n");
    // A non-executable file beside the program is passed over for the one on PATH.
    program.Write("lame", "not executable");
    EXPECT_EQ(TMp3Encoder::FindProgram(), onPath);
    const QString beside = WriteProgram(program, "lame", "exit 0\n");
    // Once the copy beside the program is executable, it is chosen before the one on PATH.
    EXPECT_EQ(TMp3Encoder::FindProgram(), beside);
}

} // namespace
