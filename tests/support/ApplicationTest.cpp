/*
 * Tests how the program finds its folders and its application file. Without environment variables
 * the folders come from the title and the host locations. Three DNXCOPY_ variables move them.
 * Brace placeholders expand to folder names and application values. The application.ctl in the
 * shared folder is read but never written. The fixture saves and clears the variables and calls
 * ResetApplicationFile before and after each test, because the file is opened once and kept until
 * reset.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "QelApplication.h"
#include "TempDir.h"

namespace {

// Points the folders at a temporary tree and puts the environment back afterwards.
class ApplicationFolders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : Variables) {
            // Each variable records whether it was set, because an unset variable and an empty
            // value are restored differently.
            FSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
        // Without this reset, an application file cached by an earlier test would outlive the
        // cleared environment.
        ResetApplicationFile();
    }
    void TearDown() override {
        for (const TSaved& saved : FSaved) {
            if (saved.WasSet)
                qputenv(saved.Name, saved.Value);
            else
                qunsetenv(saved.Name);
        }
        // The reset comes after the restore, so later code reads the file of the restored folders.
        ResetApplicationFile();
    }
    void UseTempFolders() {
        // The program folder is given with a trailing slash, and EnvironmentMovesTheFolders
        // expects ProgFilesDir to come back without it.
        qputenv("DNXCOPY_PROGRAM_DIR", FDir.File("prog/").toUtf8());
        qputenv("DNXCOPY_SHARED_DIR", FDir.File("shared").toUtf8());
        qputenv("DNXCOPY_USER_DIR", FDir.File("user").toUtf8());
    }

    // Every variable that UseTempFolders sets must be listed here, or TearDown will not restore
    // it.
    static constexpr const char* Variables[] = {"DNXCOPY_PROGRAM_DIR", "DNXCOPY_SHARED_DIR",
                                                "DNXCOPY_USER_DIR"};
    struct TSaved {
        const char* Name;
        bool WasSet;
        QByteArray Value;
    };
    std::vector<TSaved> FSaved;
    TTempDir FDir;
};

// With no variables set, shared data goes under /var/lib/<title> and user data under the Qt
// standard locations plus the title.
TEST_F(ApplicationFolders, HostFoldersCarryTheTitle) {
    EXPECT_EQ(ApplicationTitle(), "DNXCopy");
    EXPECT_EQ(ProgFilesDir(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(ProgDataDir(), "/var/lib/DNXCopy");
    EXPECT_EQ(ProgTempDir(), "/var/lib/DNXCopy/temp");
    EXPECT_EQ(UserDataDir(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/DNXCopy");
    EXPECT_EQ(UserDocsDir(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/DNXCopy");

    SetApplicationTitle("Other");
    EXPECT_EQ(ProgDataDir(), "/var/lib/Other");
    EXPECT_TRUE(UserDataDir().endsWith("/Other"));
    EXPECT_EQ(ExpandFolderNames("{AppName}"), "Other");
    // The fixture does not save the title, so the test sets it back itself.
    SetApplicationTitle("DNXCopy");
}

TEST_F(ApplicationFolders, EnvironmentMovesTheFolders) {
    UseTempFolders();
    const QString shared = FDir.File("shared");
    const QString user = FDir.File("user");
    EXPECT_EQ(ProgFilesDir(), FDir.File("prog")) << "no trailing separator";
    EXPECT_EQ(ProgDataDir(), shared);
    EXPECT_EQ(UserDataDir(), user);
    // The docs and temp folders are fixed subfolders of the shared and user folders.
    EXPECT_EQ(ProgDocsDir(), shared + "/Documents");
    EXPECT_EQ(ProgTempDir(), shared + "/temp");
    EXPECT_EQ(UserTempDir(), user + "/temp");
}

TEST_F(ApplicationFolders, ExpandFolderNames) {
    UseTempFolders();
    const QString prog = FDir.File("prog");
    const QString shared = FDir.File("shared");
    const QString user = FDir.File("user");
    // Placeholder names match in any case. Unknown names, unclosed braces and text outside braces
    // stay as written. In {{AppName}} only the inner braces are replaced. {Language} falls back to
    // English when no file sets it.
    const struct {
        QString Text;
        QString Expected;
    } cases[] = {
        {"no placeholder } here", "no placeholder } here"},
        {"{progdata}\\Templates", shared + "\\Templates"},
        {"{ProgData}\\Templates", shared + "\\Templates"},
        {"{PROGFILES}/English.lng", prog + "/English.lng"},
        {"{UserData}|{UserTemp}|{ProgTemp}|{ProgDocs}",
         user + "|" + user + "/temp|" + shared + "/temp|" + shared + "/Documents"},
        {"{UserDocs}", UserDocsDir()},
        {"{Language} {appname}", "English DNXCopy"},
        {"{Unknown} { {AppName", "{Unknown} { {AppName"},
        {"{{AppName}}", "{DNXCopy}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandFolderNames(c.Text), c.Expected) << c.Text.toStdString();
}

TEST_F(ApplicationFolders, ApplicationFileIsReadButNeverWritten) {
    UseTempFolders();
    const QByteArray content = "[Application]\nLanguage=Deutsch\nProgData=C:\\old\nExtra={AppName}\n";
    FDir.Write("shared/application.ctl", content);

    EXPECT_EQ(GetApplicationValue("language"), "Deutsch");
    EXPECT_EQ(GetApplicationValue("Extra"), "{AppName}");
    // Keys that name folders answer with the folders in use, not with the values in the file.
    EXPECT_EQ(GetApplicationValue("ProgData"), FDir.File("shared"))
        << "the folders replace the file's values";
    EXPECT_EQ(GetApplicationValue("ProgFiles"), FDir.File("prog"));
    EXPECT_EQ(GetApplicationValue("UserTemp"), FDir.File("user") + "/temp");
    EXPECT_EQ(ExpandFolderNames("{Language}"), "Deutsch");

    // SetApplicationValue changes only the loaded copy, as the unchanged file after the reset
    // shows.
    SetApplicationValue("Language", "{AppName}");
    // The value goes in once. Braces inside it are not expanded again.
    EXPECT_EQ(ExpandFolderNames("{Language}"), "{AppName}") << "a value is not expanded a second time";

    ResetApplicationFile();
    EXPECT_EQ(FDir.Read("shared/application.ctl"), content);
    EXPECT_EQ(GetApplicationValue("Language"), "Deutsch");
}

TEST_F(ApplicationFolders, ResetReadsTheFileOfTheNewSharedFolder) {
    UseTempFolders();
    // Without a file, Language is empty, but the {Language} placeholder still gives English.
    EXPECT_EQ(GetApplicationValue("Language"), "");
    EXPECT_EQ(ExpandFolderNames("{Language}"), "English");

    FDir.Write("other/application.ctl", "[Application]\nLanguage=Nederlands\n");
    // Changing the variable alone has no effect. The new shared folder's file is read only after
    // ResetApplicationFile.
    qputenv("DNXCOPY_SHARED_DIR", FDir.File("other").toUtf8());
    EXPECT_EQ(GetApplicationValue("Language"), "") << "opened once, until reset";
    ResetApplicationFile();
    EXPECT_EQ(GetApplicationValue("Language"), "Nederlands");
    EXPECT_EQ(GetApplicationValue("ProgData"), FDir.File("other"));
}

} // namespace
