/*
 * Tests the translation layer against language files written into a temporary program folder. Each
 * file holds numbered [Messages] entries and [Objects] component texts. A language is chosen
 * through SetLanguage with a settings file, and the tests check message, component, count and join
 * lookups against it. Lookups fall back from the chosen language to English, and then to "Mesg #n"
 * or to the key itself when no file has a text. The Translate fixture points DNXCOPY_PROGRAM_DIR
 * and DNXCOPY_SHARED_DIR at its own folders and calls ResetApplicationFile around each test. A
 * last test checks the reader that splits pipe-separated values.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QFile>

#include "EnvironmentGuard.h"
#include "QelApplication.h"
#include "QelFormat.h"
#include "QelIniFiles.h"
#include "QelLogHooks.h"
#include "QelTranslate.h"
#include "TempDir.h"

namespace {

const QByteArray EnglishFile = R"([Messages]
1000=English one
1001=English two %s
1002=  Line one\nLine two
1003={AppName} in {ProgFiles}
1640=%s file
1641=%s files
1650=%s in %s
1700=no count here
[Objects]
Form.Button=Ok | English hint
Button=Plain
DriveFrame.StateLabel=Generic
DriveFrame12.Other=Specific
)";

// Overrides only message 1000 and Form.Button, so every other lookup made with Testish chosen
// shows the fallback to English.
const QByteArray TestishFile = R"([Messages]
1000=Test one
[Objects]
Form.Button=Tok
)";

// A program folder and a shared folder of the test's own; the language store is emptied after.
class Translate : public ::testing::Test {
protected:
    // FProgram and FShared are declared before the guards, so they are constructed first and their
    // Path() is valid when the guards are built from it.
    Translate()
        : FProgramDir("DNXCOPY_PROGRAM_DIR", FProgram.Path().toUtf8()),
          FSharedDir("DNXCOPY_SHARED_DIR", FShared.Path().toUtf8()), FSettings(QStringList(), QString()) {
        ResetApplicationFile();
    }
    ~Translate() override {
        // The hook installed in one test captures a local list by reference, so it must be cleared
        // before that list is destroyed.
        SetQelDebugLogHook(nullptr);
        // Empty names close the current language, so the next test starts with nothing loaded.
        OpenLanguageFile(QString(), QString());
        ResetApplicationFile();
    }

    void WriteLanguage(const QString& name, const QByteArray& content) const {
        FProgram.Write(name + QStringLiteral(".lng"), content);
    }
    // Writes the installer's choice into application.ctl in the shared folder; an empty language
    // writes "Language=" with no value.
    void SetInstallerLanguage(const QString& language) const {
        FShared.Write(QStringLiteral("application.ctl"),
                      "[Application]\nLanguage=" + language.toUtf8() + "\n");
        ResetApplicationFile();
    }

    TTempDir FProgram;
    TTempDir FShared;
    TEnvironmentGuard FProgramDir;
    TEnvironmentGuard FSharedDir;
    TQelIniFile FSettings;
};

} // namespace

// "TESTISH" resolves to the file's own spelling, Testish, and is stored both in the settings under
// ProgramOptions/Language and as an application value. Passing true asks for the English text.
// Message 1001 has no Testish entry, so FormatMesg uses the English text and fills its %s. Message
// 1711 is in neither file, so it shows its number.
TEST_F(Translate, SecondLanguageOverridesEnglishAndFallsBack) {
    WriteLanguage(QStringLiteral("English"), EnglishFile);
    WriteLanguage(QStringLiteral("Testish"), TestishFile);
    SetLanguage(QStringLiteral("TESTISH"), FSettings);

    EXPECT_EQ(CurrentLanguage(), QStringLiteral("Testish"));
    EXPECT_EQ(FSettings.ReadString(QStringLiteral("ProgramOptions"), QStringLiteral("Language"), {}),
              QStringLiteral("Testish"));
    EXPECT_EQ(GetApplicationValue(QStringLiteral("Language")), QStringLiteral("Testish"));

    EXPECT_EQ(GetMesg(1000), QStringLiteral("Test one"));
    EXPECT_EQ(GetMesg(1000, true), QStringLiteral("English one"));
    EXPECT_EQ(FormatMesg(1001, {QStringLiteral("E:")}), QStringLiteral("English two E:"));
    EXPECT_EQ(GetMesg(1711), QStringLiteral("Mesg #1711"));
    EXPECT_EQ(GetComponentText(QStringLiteral("Form"), QStringLiteral("Button")), QStringLiteral("Tok"));
    EXPECT_EQ(GetComponentText(QStringLiteral("Form"), QStringLiteral("Button"), true),
              QStringLiteral("Ok | English hint"));
}

// Each case gives the setting, the installer language (nullopt writes an empty one) and the
// expected result. A setting matches without regard to case. An empty setting takes the
// installer's choice. Installer "French" leads to the Français file, but "french" does not and
// ends in English. Neither an absolute path nor a "../" path to a .lng outside the program folder
// is taken.
TEST_F(Translate, ChoosesTheLanguageFromSettingsInstallerOrEnglish) {
    WriteLanguage(QStringLiteral("English"), EnglishFile);
    WriteLanguage(QStringLiteral("Testish"), TestishFile);
    WriteLanguage(QStringLiteral("Français"), TestishFile);
    // Write returns the full path, and chopped(4) drops ".lng", so the setting names the shared
    // folder's file by absolute path.
    const QString outside = FShared.Write(QStringLiteral("Evil.lng"), TestishFile);

    const struct {
        QString Setting;
        std::optional<QString> Installer;
        QString Expected;
    } cases[] = {
        {QStringLiteral("testish"), std::nullopt, QStringLiteral("Testish")},
        {QString(), QStringLiteral("Testish"), QStringLiteral("Testish")},
        {QStringLiteral("Missing"), QStringLiteral("French"), QStringLiteral("Français")},
        {QStringLiteral("Missing"), QStringLiteral("french"), QStringLiteral("English")},
        {QStringLiteral("Missing"), std::nullopt, QStringLiteral("English")},
        {outside.chopped(4), std::nullopt, QStringLiteral("English")},
        {QStringLiteral("../") + FShared.Path().section(u'/', -1) + QStringLiteral("/Evil"), std::nullopt,
         QStringLiteral("English")},
    };
    for (const auto& c : cases) {
        SetInstallerLanguage(c.Installer.value_or(QString()));
        FSettings.WriteString(QStringLiteral("ProgramOptions"), QStringLiteral("Language"), c.Setting);
        // An empty name makes SetLanguage pick from the settings, then the installer, then
        // English.
        SetLanguage(QString(), FSettings);
        EXPECT_EQ(CurrentLanguage(), c.Expected) << c.Setting.toStdString();
    }
}

// With no setting and no installer file, English opens and exactly one line is logged. After
// English.lng is deleted, English is still reported as current, but messages show their numbers
// and objects show their keys, since English has nothing else to fall back to.
TEST_F(Translate, EnglishHasNoAlternateAndMissingFilesShowNumbers) {
    WriteLanguage(QStringLiteral("English"), EnglishFile);
    QStringList logged;
    SetQelDebugLogHook([&logged](const QString& line) { logged << line; });

    SetLanguage(QString(), FSettings);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Opening language file "))) << logged[0].toStdString();
    EXPECT_EQ(GetMesg(1000), QStringLiteral("English one"));

    QFile::remove(FProgram.File(QStringLiteral("English.lng")));
    SetLanguage(QStringLiteral("English"), FSettings);
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("English"));
    EXPECT_EQ(GetMesg(1000), QStringLiteral("Mesg #1000"));
    EXPECT_EQ(GetObjectText(QStringLiteral("Form.Button")), QStringLiteral("Form.Button"));
}

// Leading spaces are trimmed, "\n" becomes CR LF, and {AppName} and {ProgFiles} are filled in.
TEST_F(Translate, ProcessesValues) {
    WriteLanguage(QStringLiteral("English"), EnglishFile);
    SetLanguage(QString(), FSettings);
    EXPECT_EQ(GetMesg(1002), QStringLiteral("Line one\r\nLine two"));
    EXPECT_EQ(GetMesg(1003), QStringLiteral("DNXCopy in ") + ProgFilesDir());
}

// A trailing _number on the owner or the component (Form_1, Button_2) still matches Form.Button. A
// bare key such as Button answers for any owner or for none. DriveFrame12 falls back to DriveFrame
// for StateLabel, but DriveFrame7 finds no Other. An unknown component gives an empty text, while
// GetObjectText returns the key.
TEST_F(Translate, FindsComponentTextsUnderOwnerOrAlone) {
    WriteLanguage(QStringLiteral("English"), EnglishFile);
    SetLanguage(QString(), FSettings);
    const struct {
        const char* Owner;
        const char* Component;
        const char* Expected;
    } cases[] = {
        {"Form", "Button", "Ok | English hint"},
        {"Form_1", "Button_2", "Ok | English hint"},
        {"Other", "Button", "Plain"},
        {"", "Button", "Plain"},
        {"DriveFrame12", "StateLabel", "Generic"},
        {"DriveFrame12", "Other", "Specific"},
        {"DriveFrame7", "Other", ""},
        {"Form", "Nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetComponentText(QString::fromUtf8(c.Owner), QString::fromUtf8(c.Component)),
                  QString::fromUtf8(c.Expected))
            << c.Owner << "." << c.Component;
    EXPECT_EQ(GetObjectText(QStringLiteral("Missing.Key")), QStringLiteral("Missing.Key"));
}

// A count of 1 picks 1640, and any other count, zero included, picks 1641, with the count filling
// %s. Text 1700 has no %s, so the count is dropped. The OrEmpty form gives empty for zero.
// JoinMesg returns the first part alone when the second is empty, otherwise it fills both %s of
// 1650. Giving FormatMesg fewer arguments than placeholders throws EQelFormatError.
TEST_F(Translate, CountsAndJoins) {
    WriteLanguage(QStringLiteral("English"), EnglishFile);
    SetLanguage(QString(), FSettings);
    EXPECT_EQ(GetCountMesg(1, 1640, 1641), QStringLiteral("1 file"));
    EXPECT_EQ(GetCountMesg(2, 1640, 1641), QStringLiteral("2 files"));
    EXPECT_EQ(GetCountMesg(0, 1640, 1641), QStringLiteral("0 files"));
    EXPECT_EQ(GetCountMesg(5, 1640, 1700), QStringLiteral("no count here"));
    EXPECT_EQ(GetCountMesgOrEmpty(0, 1640, 1641), QString());
    EXPECT_EQ(GetCountMesgOrEmpty(3, 1640, 1641), QStringLiteral("3 files"));
    EXPECT_EQ(JoinMesg(1650, QStringLiteral("3 files"), QString()), QStringLiteral("3 files"));
    EXPECT_EQ(JoinMesg(1650, QStringLiteral("3 files"), QStringLiteral("2 folders")),
              QStringLiteral("3 files in 2 folders"));
    EXPECT_THROW(FormatMesg(1650, {QStringLiteral("3 files")}), EQelFormatError);
}

// Fields split on '|' and are trimmed. Rest returns the remainder trimmed, with its inner
// separators kept. Past the end, Next and Rest both return empty.
TEST(FieldReader, ReadsTrimmedFieldsAndTheRest) {
    TQelFieldReader fields(QStringLiteral(" New | Start a project | Ctrl+N | extra "));
    EXPECT_EQ(fields.Next(), QStringLiteral("New"));
    EXPECT_EQ(fields.Next(), QStringLiteral("Start a project"));
    EXPECT_EQ(fields.Rest(), QStringLiteral("Ctrl+N | extra"));
    EXPECT_TRUE(fields.AtEnd());
    EXPECT_EQ(fields.Next(), QString());

    TQelFieldReader single(QStringLiteral("Caption"));
    EXPECT_EQ(single.Next(), QStringLiteral("Caption"));
    EXPECT_EQ(single.Next(), QString());
    EXPECT_EQ(single.Rest(), QString());
}
