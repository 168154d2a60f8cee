/*
 * Keeps the program's settings in one process-wide TVelmoSettings together with the INI store they
 * are read from. LoadSettings opens "<title>.ini" in the user data folder, fills each field from
 * the "<title> Options" section with its default and applies the format limit. StoreSettings
 * writes the fields back and then swaps the store for an empty one. Between those calls
 * SettingsFile hands other code, such as SetLanguage, the same store. The remaining functions turn
 * settings into text: the run report path, hash method names and a one-line summary.
 */
#include "VelmoConst.h"

#include <memory>

#include <QDir>

#include "ConcurrentLimiter.h"
#include "QelApplication.h"
#include "QelIniFiles.h"

namespace {

// Starts as an empty store with no file name, replaced by LoadSettings.
std::unique_ptr<TQelIniFile>& SettingsStore() {
    static std::unique_ptr<TQelIniFile> store = std::make_unique<TQelIniFile>(QStringList(), QString());
    return store;
}

QString OptionsSection() {
    return ApplicationTitle() + QStringLiteral(" Options");
}

const QString ArchivedPlayersSection = QStringLiteral("ArchivedPlayers");

// Folders without a value start in the user's home folder.
QString ReadFolder(const TQelIniFile& file, const QString& key, const QString& def) {
    // A key stored with an empty value falls back to def just like a missing key. OpenProjectDir
    // thus falls back to ProjectDir and then to the home folder.
    const QString value = file.ReadString(OptionsSection(), key, def);
    return value.isEmpty() ? def : value;
}

} // namespace

TVelmoSettings& Settings() {
    static TVelmoSettings settings;
    return settings;
}

TQelIniFile& SettingsFile() {
    return *SettingsStore();
}

void LoadSettings() {
    // The old store is released first; by the note in StoreSettings, a changed store is written on
    // release, so its changes are saved before the file is read again.
    SettingsStore().reset();
    const QString folder = UserDataDir();
    // Created up front so that the INI can be written on a first run.
    QDir().mkpath(folder);
    SettingsStore() =
        std::make_unique<TQelIniFile>(QDir(folder).filePath(ApplicationTitle() + QStringLiteral(".ini")));
    const TQelIniFile& file = *SettingsStore();
    const QString section = OptionsSection();
    TVelmoSettings& s = Settings();

    // OperatingMode is never read from or written to the file, so each load starts it at 0.
    s.OperatingMode = 0;
    const QString projectDir = ReadFolder(file, QStringLiteral("ProjectDir"), QDir::homePath());
    s.OpenProjectDir = ReadFolder(file, QStringLiteral("OpenProjectDir"), projectDir);
    s.SaveProjectDir = ReadFolder(file, QStringLiteral("SaveProjectDir"), projectDir);
    s.AddFolderDir = ReadFolder(file, QStringLiteral("AddFolderDir"), QDir::homePath());
    s.LastSourceDir = ReadFolder(file, QStringLiteral("LastSourceDir"), QDir::homePath());
    s.LastTargetPlayer = file.ReadString(section, QStringLiteral("LastTargetPlayer"), QString());
    s.LastTargetStruct = file.ReadInteger(section, QStringLiteral("LastTargetStruct"), -1);
    s.ShowUSBDetails = file.ReadBool(section, QStringLiteral("ShowUSBDetails"), false);
    s.HideAbsentDrives = file.ReadBool(section, QStringLiteral("HideAbsentDrives"), false);
    s.HideMasterDrives = file.ReadBool(section, QStringLiteral("HideMasterDrives"), true);
    // The default 3 names "128-bit MD5" in HashMethodName.
    s.HashMethod = file.ReadInteger(section, QStringLiteral("HashMethod"), 3);
    s.SoundNotifications = file.ReadBool(section, QStringLiteral("SoundNotifications"), true);
    s.MaxConcurrentFormats = file.ReadInteger(section, QStringLiteral("MaxConcurrentFormats"), 2);
    // The limit is passed to the limiter as soon as it is read.
    FormatLimiter().SetMaxConcurrentActions(s.MaxConcurrentFormats);
    s.Debug = file.ReadInteger(section, QStringLiteral("Debug"), 0);
    s.LogToDevice = file.ReadBool(section, QStringLiteral("LogToDevice"), true);
    s.MountInsertedDrives = file.ReadBool(section, QStringLiteral("MountInsertedDrives"), true);
    s.OfferLoopDevices = file.ReadBool(section, QStringLiteral("OfferLoopDevices"), false);
    s.RunReportFile = file.ReadString(section, QStringLiteral("RunReportFile"), QString());
    s.ArchivedPlayers = file.ReadSectionValues(ArchivedPlayersSection);
}

void StoreSettings() {
    TQelIniFile& file = *SettingsStore();
    const QString section = OptionsSection();
    const TVelmoSettings& s = Settings();

    // ProjectDir is only read, never written; it serves just as the fallback for the open and save
    // folders.
    file.WriteString(section, QStringLiteral("OpenProjectDir"), s.OpenProjectDir);
    file.WriteString(section, QStringLiteral("SaveProjectDir"), s.SaveProjectDir);
    file.WriteString(section, QStringLiteral("AddFolderDir"), s.AddFolderDir);
    file.WriteString(section, QStringLiteral("LastSourceDir"), s.LastSourceDir);
    file.WriteString(section, QStringLiteral("LastTargetPlayer"), s.LastTargetPlayer);
    file.WriteInteger(section, QStringLiteral("LastTargetStruct"), s.LastTargetStruct);
    file.WriteBool(section, QStringLiteral("ShowUSBDetails"), s.ShowUSBDetails);
    file.WriteBool(section, QStringLiteral("HideAbsentDrives"), s.HideAbsentDrives);
    file.WriteBool(section, QStringLiteral("HideMasterDrives"), s.HideMasterDrives);
    file.WriteInteger(section, QStringLiteral("HashMethod"), s.HashMethod);
    file.WriteBool(section, QStringLiteral("SoundNotifications"), s.SoundNotifications);
    file.WriteInteger(section, QStringLiteral("MaxConcurrentFormats"), s.MaxConcurrentFormats);
    file.WriteInteger(section, QStringLiteral("Debug"), s.Debug);
    file.WriteBool(section, QStringLiteral("LogToDevice"), s.LogToDevice);
    file.WriteBool(section, QStringLiteral("MountInsertedDrives"), s.MountInsertedDrives);
    file.WriteBool(section, QStringLiteral("OfferLoopDevices"), s.OfferLoopDevices);
    file.WriteString(section, QStringLiteral("RunReportFile"), s.RunReportFile);
    file.WriteSection(ArchivedPlayersSection, s.ArchivedPlayers);

    // Releasing the store writes it, since it was changed; errors are ignored there.
    SettingsStore() = std::make_unique<TQelIniFile>(QStringList(), QString());
}

QString RunReportFileName(const TVelmoSettings& settings) {
    // An empty setting means "<title> runs.csv" in the user data folder.
    return settings.RunReportFile.isEmpty()
               ? QDir(UserDataDir()).filePath(ApplicationTitle() + QStringLiteral(" runs.csv"))
               : settings.RunReportFile;
}

QString OnOffText(bool value) {
    return value ? QStringLiteral("On") : QStringLiteral("Off");
}

QString HashMethodName(int method) {
    switch (method) {
    case 0:
        return QStringLiteral("32-bit Hash");
    case 1:
        return QStringLiteral("64-bit Hash");
    case 2:
        return QStringLiteral("128-bit Hash");
    case 3:
        return QStringLiteral("128-bit MD5");
    // Unknown values give empty text, so the summary then shows "Hash Method: " with nothing after
    // it.
    default:
        return {};
    }
}

QString SettingsSummary(const TVelmoSettings& settings, const QString& language) {
    // Only these settings appear, in this fixed order; folders, the last target and the drive
    // options are left out.
    const QStringList items = {
        QStringLiteral("Language: ") + language,
        QStringLiteral("Max Concurrent Formats: ") + QString::number(settings.MaxConcurrentFormats),
        QStringLiteral("Hash Method: ") + HashMethodName(settings.HashMethod),
        QStringLiteral("Sound Notifications: ") + OnOffText(settings.SoundNotifications),
        QStringLiteral("Show USB Details: ") + OnOffText(settings.ShowUSBDetails),
        QStringLiteral("Hide Absent Drives: ") + OnOffText(settings.HideAbsentDrives),
        QStringLiteral("Hide Master Drives: ") + OnOffText(settings.HideMasterDrives),
        QStringLiteral("Debug Mode: ") + QString::number(settings.Debug),
        QStringLiteral("Log To Device: ") + OnOffText(settings.LogToDevice),
    };
    return items.join(QStringLiteral("; "));
}
