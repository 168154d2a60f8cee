#pragma once

#include <memory>

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "ISpeechEngine.h"
#include "Mp3Encoder.h"
#include "SpeechClips.h"

// Where the speech module keeps its clips, which voice it starts with and which encoder it runs.
struct TSpeechSetup {
    // Host folder of the clip cache; made private to the user on first use.
    QString TempDir;
    // Language tags, most wanted first, for the voice selected at start.
    QStringList Languages;
    // Full path of the MP3 encoder; empty when there is none.
    QString EncoderProgram;

    // The user's clip folder, the languages of the interface and the system, the encoder found.
    static TSpeechSetup ForUser();
};

// Lower-case language tags for picking a voice: the interface language (with the system's
// territory when the system speaks the same language), else the system's language; English last.
QStringList SpeechLanguageTags(const QString& interfaceLanguage, const QLocale& systemLocale);
// The voice for the first tag that some voice speaks (the best fitting one, the first of equals);
// else 0; -1 when there is no voice.
int DefaultVoiceIndex(const QList<TSpeechVoice>& voices, const QStringList& tags);

// The application's text-to-speech service: the installed voices and the selected one, names made
// speakable, clips rendered to WAV or MP3 files inside the clip cache, and phrases spoken aloud.
// Created once at start-up and installed as the plan's SpeechClips(); it owns its engine. Every
// operation runs on the GUI thread and blocks it until the engine and the encoder are done.
class TSpeechDataModule : public ISpeechClips {
public:
    // Lists no voices yet: a run that speaks nothing should not pay for reading every voice file.
    TSpeechDataModule(std::unique_ptr<ISpeechEngine> engine, const TSpeechSetup& setup);

    // Lists the voices when the list is empty (a failure shows warning 1710 and leaves the list
    // empty), then selects the voice of the preferred languages, or the one named before.
    // Clips, speaking and selecting by index list them first when nothing listed them yet.
    void LoadVoiceList();
    // The voices' names in the engine's order; empty until listed.
    QStringList VoiceList() const;
    int VoiceIndex() const { return FVoiceIndex; }
    // An index outside the list changes nothing.
    void SetVoiceIndex(int Value);
    // The selected voice's name; empty when there is none.
    QString GetVoiceName() const;
    // The voice of the preferred languages, the one a project that names no voice speaks with.
    QString DefaultVoiceName() const;
    // An empty name selects the default voice. Before the voices are listed, the name is kept
    // for the listing.
    void SetVoiceName(const QString& Value) override;

    // The speakable form of text with the word lists of the player applied last.
    QString SpeakableString(const QString& text) const;

    QString TempDir() const override;
    // Both throw ESpeechError when the clip path lies outside the clip cache, the speech text file
    // cannot be read, the engine fails or the clip cannot be written. An MP3 clip the encoder
    // cannot make is logged as an error and its old file removed; no exception.
    void MakeWavFromText(const QString& Speech, const QString& WavFileName, bool SpeechIsFile,
                         TDateTime VoiceChangeTime) override;
    void MakeMp3FromText(const QString& Speech, const QString& Mp3FileName, bool SpeechIsFile,
                         TDateTime VoiceChangeTime) override;
    // Speaks on the default audio device and returns when done; throws ESpeechError.
    void SpeakFromText(const QString& Speech, bool SpeechIsFile);

private:
    void ListOnce();
    // The clip's absolute path; throws when it lies outside the cache.
    QString ClipPath(const QString& fileName) const;
    bool ClipIsFresh(const QString& clip, const QString& Speech, bool SpeechIsFile,
                     TDateTime VoiceChangeTime) const;
    // Makes the cache private and the clip's folder, and checks that no link leads out of it.
    void PrepareFolders(const QString& clip) const;
    QString TextToSpeak(const QString& Speech, bool SpeechIsFile) const;

    std::unique_ptr<ISpeechEngine> FEngine;
    TMp3Encoder FEncoder;
    QString FTempDir;
    QStringList FLanguages;
    QList<TSpeechVoice> FVoices;
    bool FListed = false;
    QString FWantedVoice;
    int FVoiceIndex = 0;
};
