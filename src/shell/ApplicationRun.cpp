/*
 * Brings up the run's services in the constructor and takes them down in the destructor. Each
 * global registration (dialog host, sound player, speech clips) is set only after its object
 * exists and cleared before that object is freed.
 */
#include "ApplicationRun.h"

#include <QCoreApplication>

#include "HostServices.h"
#include "HostSoundPlayer.h"
#include "MainCopyDataModule.h"
#include "MainLog.h"
#include "QelHint.h"
#include "QelMessageDialog.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "SpeechModule.h"
#include "VelmoConst.h"
#include "VelmoCopyPlayers.h"

TApplicationRun::TApplicationRun(const QString& version) : FVersion(version) {
    QCoreApplication::setApplicationVersion(version);
    LoadSettings();
    // The language is chosen from the settings file, so the settings must be loaded first.
    SetLanguage(QString(), SettingsFile());
    LoadPlayerDefinitions();
    OpenMainLog(FVersion);
    // The log is opened before the definitions' notes are added, so that the notes land in it.
    for (const QString& note : PlayerDefinitionNotes())
        AddMainLog(note);
    FDialogHost = std::make_unique<TQelWindowDialogHost>();
    SetQelDialogHost(FDialogHost.get());
    FHintModule = std::make_unique<TQelHintModule>();
    InstallWindowTranslation();
    FSoundPlayer = CreateHostSoundPlayer();
    SetSoundPlayer(FSoundPlayer.get());
    FDataModule = std::make_unique<TMainCopyDataModule>();
    FSpeechModule = std::make_unique<TSpeechDataModule>(CreateHostSpeechEngine(), TSpeechSetup::ForUser());
    // The window offers the voices from its start.
    FSpeechModule->LoadVoiceList();
    SetSpeechClips(FSpeechModule.get());
}

TApplicationRun::~TApplicationRun() {
    // Each global pointer is cleared before its object is reset, so no call can reach a freed
    // object in between.
    SetSpeechClips(nullptr);
    FSpeechModule.reset();
    FDataModule.reset();
    SetSoundPlayer(nullptr);
    FSoundPlayer.reset();
    FHintModule.reset();
    SetQelDialogHost(nullptr);
    FDialogHost.reset();
    // The log closes only after every module it could hear from is gone. The settings are stored
    // after that.
    CloseMainLog(FVersion);
    StoreSettings();
    FreePlayerDefinitions();
}
