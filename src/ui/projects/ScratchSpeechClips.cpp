/*
 * Wraps an inner clip service so that only the clip folder differs: TempDir hands out a private
 * temporary folder, made lazily under the inner cache and deleted with this object, and every
 * other call passes straight through. TScratchSpeechScope points the global clip service at the
 * scratch one and remembers the speech module's voice. Its destructor puts both back, so the
 * scratch object must outlive the scope.
 */
#include "ScratchSpeechClips.h"

#include <QDir>

#include "SpeechModule.h"

TScratchSpeechClips::TScratchSpeechClips(ISpeechClips& inner) : FInner(inner) {}

QString TScratchSpeechClips::TempDir() const {
    const QString cache = FInner.TempDir();
    // With no cache folder there is nowhere to make the scratch folder, so the empty path is
    // passed on.
    if (cache.isEmpty())
        return cache;
    if (!FDir) {
        QDir().mkpath(cache);
        FDir = std::make_unique<QTemporaryDir>(cache + QStringLiteral("editor-XXXXXX"));
        // If the temporary folder cannot be made, clips go to a fixed subfolder of the cache, and
        // the next call tries again because FDir is reset.
        if (!FDir->isValid()) {
            FDir.reset();
            return cache + QStringLiteral("editor/");
        }
    }
    return FDir->path() + u'/';
}

void TScratchSpeechClips::SetVoiceName(const QString& Value) {
    FInner.SetVoiceName(Value);
}

void TScratchSpeechClips::MakeWavFromText(const QString& Speech, const QString& WavFileName,
                                          bool SpeechIsFile, TDateTime VoiceChangeTime) {
    FInner.MakeWavFromText(Speech, WavFileName, SpeechIsFile, VoiceChangeTime);
}

void TScratchSpeechClips::MakeMp3FromText(const QString& Speech, const QString& Mp3FileName,
                                          bool SpeechIsFile, TDateTime VoiceChangeTime) {
    FInner.MakeMp3FromText(Speech, Mp3FileName, SpeechIsFile, VoiceChangeTime);
}

TScratchSpeechScope::TScratchSpeechScope(TScratchSpeechClips& scratch, TSpeechDataModule* module)
    : FPrevious(&SpeechClips()), FModule(module),
      FVoice(module != nullptr ? module->GetVoiceName() : QString()) {
    SetSpeechClips(&scratch);
}

TScratchSpeechScope::~TScratchSpeechScope() {
    SetSpeechClips(FPrevious);
    if (FModule != nullptr)
        FModule->SetVoiceName(FVoice);
}
