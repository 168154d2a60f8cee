#pragma once

#include <QString>
#include <QStringList>

class TQelIniFile;

// The application-wide settings every layer reads: preferences, last-used folders and the
// operating mode. Loaded once before any window exists and stored once at exit; in between
// the GUI thread writes the fields and workers read single values.
struct TVelmoSettings {
    QString OpenProjectDir;
    QString SaveProjectDir;
    QString AddFolderDir;
    QString LastSourceDir;
    QString LastTargetPlayer;
    int LastTargetStruct = -1;
    bool ShowUSBDetails = false;
    bool HideAbsentDrives = false;
    bool HideMasterDrives = true;
    int HashMethod = 3;
    bool SoundNotifications = true;
    int MaxConcurrentFormats = 2;
    int Debug = 0;
    bool LogToDevice = true;
    QStringList ArchivedPlayers;
    int OperatingMode = 0;
    // A removable file system that arrives unmounted is mounted through the system's disk service.
    bool MountInsertedDrives = true;
    // Loop devices (image files attached to the system) count as removable drives.
    bool OfferLoopDevices = false;
    // The run report's CSV file; empty: "DNXCopy runs.csv" in the per-user folder.
    QString RunReportFile;
};

// The one settings object of the application; tests assign to it to set up a case.
TVelmoSettings& Settings();

// The settings file "DNXCopy.ini" of the per-user folder, held in memory from LoadSettings to
// StoreSettings; windows keep their layout and the language choice in it. Before the first
// load it is an empty store bound to no file. GUI thread only.
TQelIniFile& SettingsFile();
// Opens the settings file (creating the per-user folder) and fills Settings(); missing or
// malformed values give the defaults, and the operating mode starts at Standard.
void LoadSettings();
// Writes Settings() into the settings file and writes the file to disk, atomically; a failure
// leaves the previous file as it was and is not reported. The store is released afterwards.
void StoreSettings();

// The file the run report is written to, by the setting or its default.
QString RunReportFileName(const TVelmoSettings& settings);

// "On" or "Off".
QString OnOffText(bool value);
// The name of a hash method 0 to 3; empty for any other value.
QString HashMethodName(int method);
// The one-line summary the main log records, such as
// "Language: English; Max Concurrent Formats: 2; Hash Method: 128-bit MD5; ...".
QString SettingsSummary(const TVelmoSettings& settings, const QString& language);
