#pragma once

#include <QString>

#include "QelDateTime.h"

// What the plan asks of the speech module to add spoken clips. The application installs the
// speech module at start-up; until then (and in tests that install nothing) no clip is ever made,
// which the plan sees as a missing clip file. GUI thread only; the installed object is not owned.
class ISpeechClips {
public:
    virtual ~ISpeechClips() = default;
    // The clip cache, a host folder private to the user that ends with "/"; every clip file
    // must lie below it.
    virtual QString TempDir() const = 0;
    // Selects a voice by its name, ignoring letter case; an unknown name changes nothing, and an
    // empty one selects the default voice.
    virtual void SetVoiceName(const QString& Value) = 0;
    // Leaves a clip at the given host path, creating its folders: Speech spoken, or the content
    // of the text file Speech when SpeechIsFile. An existing clip newer than VoiceChangeTime
    // (and than the text file) is kept. An engine failure throws std::runtime_error; a clip the
    // encoder could not make is logged and absent afterwards. Either way no partial file stays.
    virtual void MakeWavFromText(const QString& Speech, const QString& WavFileName, bool SpeechIsFile,
                                 TDateTime VoiceChangeTime) = 0;
    virtual void MakeMp3FromText(const QString& Speech, const QString& Mp3FileName, bool SpeechIsFile,
                                 TDateTime VoiceChangeTime) = 0;
};

ISpeechClips& SpeechClips();
// nullptr restores the module that makes no clips.
void SetSpeechClips(ISpeechClips* clips);
