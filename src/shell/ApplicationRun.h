#pragma once

#include <memory>

#include <QString>

class ISoundPlayer;
class TMainCopyDataModule;
class TQelHintModule;
class TQelWindowDialogHost;
class TSpeechDataModule;

// The services of one run of the desktop program. Made after the application title is set, it
// brings them up in order: settings, language, player definitions, the main log with its
// " started" line and the definitions' notes, message dialogs, balloon hints, window
// translation, sounds, the error handler and the speech module (which makes the plans' clips).
// Destroyed after the main window is gone, it takes them down in reverse: the main log's
// " ended" line and file, the settings file, the player definitions. GUI thread only; one at a
// time.
class TApplicationRun {
public:
    // version: the program's four-part version for the main log.
    explicit TApplicationRun(const QString& version);
    ~TApplicationRun();

    TApplicationRun(const TApplicationRun&) = delete;
    TApplicationRun& operator=(const TApplicationRun&) = delete;

    TQelWindowDialogHost& DialogHost() const { return *FDialogHost; }
    TMainCopyDataModule& DataModule() const { return *FDataModule; }
    TSpeechDataModule& SpeechModule() const { return *FSpeechModule; }

private:
    QString FVersion;
    std::unique_ptr<TQelWindowDialogHost> FDialogHost;
    std::unique_ptr<TQelHintModule> FHintModule;
    std::unique_ptr<TMainCopyDataModule> FDataModule;
    std::unique_ptr<ISoundPlayer> FSoundPlayer;
    std::unique_ptr<TSpeechDataModule> FSpeechModule;
};
