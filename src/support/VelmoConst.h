#pragma once

#include <QString>
#include <QStringList>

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
};

// The one settings object of the application; tests assign to it to set up a case.
TVelmoSettings& Settings();
