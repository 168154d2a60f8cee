/*
 * Checks loading and storing of the program settings in an INI file under a per-user folder. The
 * fixture points DNXCOPY_USER_DIR at a temporary folder. It keeps a copy of the in-memory
 * Settings() and restores it after each test, so tests can change settings freely. The tests cover
 * first-start defaults and the exact key list written, a full round trip, the fallback from the
 * ProjectDir key, malformed values, a folder that refuses writes, and a user folder that cannot be
 * created.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "EnvironmentGuard.h"
#include "QelIniFiles.h"
#include "TempDir.h"
#include "VelmoConst.h"

namespace {

// This is the INI section that holds every option key checked below.
const QString Options = QStringLiteral("DNXCopy Options");

// A per-user folder of the test's own inside a temporary folder; the settings are restored after.
class SettingsStore : public ::testing::Test {
protected:
    // Members are built in declaration order, so FTemp exists before UserDir() is used for the
    // environment guard. FSaved copies the settings before any test changes them.
    SettingsStore() : FUserDir("DNXCOPY_USER_DIR", UserDir().toUtf8()), FSaved(Settings()) {}
    ~SettingsStore() override {
        // The destructor body runs while FUserDir still points at the temporary folder, so this
        // store writes there and not into the real user folder; the in-memory settings are then
        // put back.
        StoreSettings();
        Settings() = FSaved;
    }

    // The folder need not exist beforehand; LoadSettings creates it, as the first test checks.
    QString UserDir() const { return FTemp.File(QStringLiteral("data/DNXCopy")); }
    QString IniPath() const { return UserDir() + QStringLiteral("/DNXCopy.ini"); }
    void WriteIni(const QByteArray& content) const {
        FTemp.Write(QStringLiteral("data/DNXCopy/DNXCopy.ini"), content);
    }

    TTempDir FTemp;
    TEnvironmentGuard FUserDir;
    TVelmoSettings FSaved;
};

// These are the values a missing or unreadable file must give. HashMethod 3 is the setting
// summarized as "128-bit MD5".
void ExpectDefaults(const TVelmoSettings& s) {
    EXPECT_EQ(s.OpenProjectDir, QDir::homePath());
    EXPECT_EQ(s.SaveProjectDir, QDir::homePath());
    EXPECT_EQ(s.AddFolderDir, QDir::homePath());
    EXPECT_EQ(s.LastSourceDir, QDir::homePath());
    EXPECT_EQ(s.LastTargetPlayer, QString());
    EXPECT_EQ(s.LastTargetStruct, -1);
    EXPECT_FALSE(s.ShowUSBDetails);
    EXPECT_FALSE(s.HideAbsentDrives);
    EXPECT_TRUE(s.HideMasterDrives);
    EXPECT_EQ(s.HashMethod, 3);
    EXPECT_TRUE(s.SoundNotifications);
    EXPECT_EQ(s.MaxConcurrentFormats, 2);
    EXPECT_EQ(s.Debug, 0);
    EXPECT_TRUE(s.LogToDevice);
    EXPECT_TRUE(s.MountInsertedDrives);
    EXPECT_FALSE(s.OfferLoopDevices);
    EXPECT_TRUE(s.ArchivedPlayers.isEmpty());
    EXPECT_EQ(s.OperatingMode, 0);
}

// Makes a folder refuse new files, even for root (immutable flag); undone when destroyed.
class TUnwritableFolder {
public:
    // The immutable flag is tried first because it also stops root. If it cannot be set, chmod
    // 0555 is the fallback, which root can bypass; Refuses() tells the test which case it got.
    explicit TUnwritableFolder(const QString& path) : FPath(path.toLocal8Bit()) {
        FImmutable = SetImmutable(true);
        if (!FImmutable)
            chmod(FPath.constData(), 0555);
    }
    ~TUnwritableFolder() {
        if (FImmutable)
            SetImmutable(false);
        // This runs whichever way the folder was locked, leaving it writable again so the
        // temporary folder can be removed.
        chmod(FPath.constData(), 0755);
    }
    // It probes by actually creating a file, since either lock may be ignored by the file system
    // or the user. A probe that got written is removed.
    bool Refuses() const {
        QFile probe(QString::fromLocal8Bit(FPath) + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    // It reads the inode flags, changes only the immutable bit and writes them back. It returns
    // false if the folder cannot be opened or either ioctl fails, and the descriptor is closed on
    // each path after a successful open.
    bool SetImmutable(bool on) const {
        const int fd = open(FPath.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }

    QByteArray FPath;
    bool FImmutable = false;
};

} // namespace

TEST_F(SettingsStore, FirstStartGivesDefaultsAndWritesEveryOptionKey) {
    // A non-default value is set before loading so ExpectDefaults can show that loading resets
    // OperatingMode to 0.
    Settings().OperatingMode = 2;
    LoadSettings();
    EXPECT_TRUE(QDir(UserDir()).exists());
    ExpectDefaults(Settings());
    EXPECT_EQ(SettingsSummary(Settings(), QStringLiteral("English")),
              QStringLiteral("Language: English; Max Concurrent Formats: 2; Hash Method: 128-bit MD5; "
                             "Sound Notifications: On; Show USB Details: Off; Hide Absent Drives: Off; "
                             "Hide Master Drives: On; Debug Mode: 0; Log To Device: On"));

    // Keys written through SettingsFile() into other sections are stored in the same file as the
    // options.
    SettingsFile().WriteString(QStringLiteral("ProgramOptions"), QStringLiteral("Language"),
                               QStringLiteral("English"));
    SettingsFile().WriteInteger(QStringLiteral("MainCopyForm"), QStringLiteral("Left"), 40);
    StoreSettings();

    const TQelIniFile written(IniPath());
    // The option section holds exactly these keys in this order. OperatingMode and ArchivedPlayers
    // are not among them, and booleans are written as "1" or "0".
    EXPECT_EQ(written.ReadSection(Options),
              QStringList({"OpenProjectDir", "SaveProjectDir", "AddFolderDir", "LastSourceDir",
                           "LastTargetPlayer", "LastTargetStruct", "ShowUSBDetails", "HideAbsentDrives",
                           "HideMasterDrives", "HashMethod", "SoundNotifications", "MaxConcurrentFormats",
                           "Debug", "LogToDevice", "MountInsertedDrives", "OfferLoopDevices", "RunReportFile"}));
    EXPECT_EQ(written.ReadString(Options, QStringLiteral("HideMasterDrives"), {}), QStringLiteral("1"));
    EXPECT_EQ(written.ReadString(Options, QStringLiteral("ShowUSBDetails"), {}), QStringLiteral("0"));
    EXPECT_EQ(written.ReadString(QStringLiteral("ProgramOptions"), QStringLiteral("Language"), {}),
              QStringLiteral("English"));
    EXPECT_EQ(written.ReadInteger(QStringLiteral("MainCopyForm"), QStringLiteral("Left"), 0), 40);

    // Loading the file just written gives the defaults again, so the written values are read back
    // without drift.
    LoadSettings();
    ExpectDefaults(Settings());
}

// Every field gets a non-default value. Settings are reset to a fresh TVelmoSettings before
// loading, so each checked value can only have come from the file.
TEST_F(SettingsStore, ChangedValuesSurviveARestart) {
    LoadSettings();
    TVelmoSettings& s = Settings();
    s.OpenProjectDir = QStringLiteral("/srv/open");
    s.SaveProjectDir = QStringLiteral("/srv/save");
    s.AddFolderDir = QStringLiteral("/srv/add");
    s.LastSourceDir = QStringLiteral("/srv/source");
    s.LastTargetPlayer = QStringLiteral("Clip");
    s.LastTargetStruct = 2;
    s.ShowUSBDetails = true;
    s.HideAbsentDrives = true;
    s.HideMasterDrives = false;
    s.HashMethod = 0;
    s.SoundNotifications = false;
    s.MaxConcurrentFormats = 0;
    s.Debug = 3;
    s.LogToDevice = false;
    s.ArchivedPlayers = {QStringLiteral("Clip=1"), QStringLiteral("Old=0")};
    const TVelmoSettings stored = s;
    StoreSettings();

    s = TVelmoSettings();
    LoadSettings();
    EXPECT_EQ(s.OpenProjectDir, stored.OpenProjectDir);
    EXPECT_EQ(s.SaveProjectDir, stored.SaveProjectDir);
    EXPECT_EQ(s.AddFolderDir, stored.AddFolderDir);
    EXPECT_EQ(s.LastSourceDir, stored.LastSourceDir);
    EXPECT_EQ(s.LastTargetPlayer, stored.LastTargetPlayer);
    EXPECT_EQ(s.LastTargetStruct, 2);
    EXPECT_TRUE(s.ShowUSBDetails);
    EXPECT_TRUE(s.HideAbsentDrives);
    EXPECT_FALSE(s.HideMasterDrives);
    EXPECT_EQ(s.HashMethod, 0);
    EXPECT_FALSE(s.SoundNotifications);
    EXPECT_EQ(s.MaxConcurrentFormats, 0);
    EXPECT_EQ(s.Debug, 3);
    EXPECT_FALSE(s.LogToDevice);
    EXPECT_EQ(s.ArchivedPlayers, stored.ArchivedPlayers);
    // HashMethod 0 is summarized as "32-bit Hash", and every on/off option shows the opposite of
    // its first-start text.
    EXPECT_EQ(SettingsSummary(s, QStringLiteral("Testish")),
              QStringLiteral("Language: Testish; Max Concurrent Formats: 0; Hash Method: 32-bit Hash; "
                             "Sound Notifications: Off; Show USB Details: On; Hide Absent Drives: On; "
                             "Hide Master Drives: Off; Debug Mode: 3; Log To Device: Off"));
}

// The ProjectDir key stands in for OpenProjectDir and SaveProjectDir when they are missing or
// blank; "  " counts as blank. AddFolderDir does not use it.
TEST_F(SettingsStore, ProjectDirIsTheFallbackOfOpenAndSaveFolders) {
    WriteIni("[DNXCopy Options]\r\nProjectDir=D:\\Projects\r\nSaveProjectDir=  \r\n");
    LoadSettings();
    EXPECT_EQ(Settings().OpenProjectDir, QStringLiteral("D:\\Projects"));
    EXPECT_EQ(Settings().SaveProjectDir, QStringLiteral("D:\\Projects"));
    EXPECT_EQ(Settings().AddFolderDir, QDir::homePath());
}

// Non-numeric or fractional integers and booleans such as "yes" or empty take their defaults,
// while string values are trimmed.
TEST_F(SettingsStore, MalformedValuesGiveTheirDefaults) {
    WriteIni("[DNXCopy Options]\r\nHashMethod=md5\r\nDebug=x\r\nShowUSBDetails=yes\r\nHideMasterDrives=\r\n"
             "LastTargetStruct=1.5\r\nLastSourceDir=  /srv/music  \r\n");
    LoadSettings();
    EXPECT_EQ(Settings().HashMethod, 3);
    EXPECT_EQ(Settings().Debug, 0);
    EXPECT_FALSE(Settings().ShowUSBDetails);
    EXPECT_TRUE(Settings().HideMasterDrives);
    EXPECT_EQ(Settings().LastTargetStruct, -1);
    EXPECT_EQ(Settings().LastSourceDir, QStringLiteral("/srv/music"));

    TVelmoSettings odd;
    odd.HashMethod = 7;
    // A HashMethod with no name leaves that part of the summary empty rather than failing.
    EXPECT_TRUE(
        SettingsSummary(odd, QStringLiteral("English")).contains(QStringLiteral("; Hash Method: ; ")));
}

// The INI must stay byte for byte as it was when its folder cannot be written. The test is skipped
// where the probe could still write.
TEST_F(SettingsStore, UnwritableFolderKeepsTheOldFile) {
    const QByteArray old = "[DNXCopy Options]\r\nDebug=1\r\n";
    WriteIni(old);
    LoadSettings();
    EXPECT_EQ(Settings().Debug, 1);
    {
        // The block ends before the check and before the fixture's destructor stores settings, so
        // the folder is writable again by then.
        const TUnwritableFolder locked(UserDir());
        if (!locked.Refuses())
            GTEST_SKIP() << "this file system lets the test write into a read-only folder";
        Settings().Debug = 0;
        StoreSettings();
    }
    EXPECT_EQ(FTemp.Read(QStringLiteral("data/DNXCopy/DNXCopy.ini")), old);
}

// The user folder is put under a plain file so it cannot be created. Loading must then give
// defaults, and storing must leave the plain file's content alone.
TEST_F(SettingsStore, UserFolderThatCannotExistGivesDefaults) {
    FTemp.Write(QStringLiteral("plainfile"), "x");
    // This guard overrides the fixture's variable for this test only and is undone before the
    // fixture's destructor runs.
    const TEnvironmentGuard impossible("DNXCOPY_USER_DIR",
                                       FTemp.File(QStringLiteral("plainfile/DNXCopy")).toUtf8());
    LoadSettings();
    ExpectDefaults(Settings());
    Settings().Debug = 2;
    StoreSettings();
    EXPECT_EQ(FTemp.Read(QStringLiteral("plainfile")), QByteArray("x"));
}
