#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "SpeechClips.h"

class TSpeechDataModule;

// The clip service the editor's scratch project plans with: clips go to a folder of their own
// inside the clip cache, removed with this object, so that a voice or text tried in the editor
// never replaces a clip of the real project. Every other call goes to the application's service.
// GUI thread only; owned by the editor.
class TScratchSpeechClips : public ISpeechClips {
public:
    explicit TScratchSpeechClips(ISpeechClips& inner);

    QString TempDir() const override;
    void SetVoiceName(const QString& Value) override;
    void MakeWavFromText(const QString& Speech, const QString& WavFileName, bool SpeechIsFile,
                         TDateTime VoiceChangeTime) override;
    void MakeMp3FromText(const QString& Speech, const QString& Mp3FileName, bool SpeechIsFile,
                         TDateTime VoiceChangeTime) override;

private:
    ISpeechClips& FInner;
    // Made on first use inside the inner cache.
    mutable std::unique_ptr<QTemporaryDir> FDir;
};

// While it lives, the plan's clip service is the scratch one and the speech module's voice is
// restored on leaving, so that planning the scratch project changes neither.
class TScratchSpeechScope {
public:
    TScratchSpeechScope(TScratchSpeechClips& scratch, TSpeechDataModule* module);
    ~TScratchSpeechScope();
    TScratchSpeechScope(const TScratchSpeechScope&) = delete;
    TScratchSpeechScope& operator=(const TScratchSpeechScope&) = delete;

private:
    ISpeechClips* FPrevious;
    TSpeechDataModule* FModule;
    QString FVoice;
};
