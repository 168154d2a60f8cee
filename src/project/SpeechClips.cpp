/*
 * Holds the one installed speech module behind a global pointer, which starts at, and returns to
 * after a null install, a module whose clip calls leave no file and whose cache is the user temp
 * folder.
 */
#include "SpeechClips.h"

#include "QelApplication.h"

namespace {

class TNoSpeechClips : public ISpeechClips {
public:
    QString TempDir() const override { return UserTempDir() + u'/'; }
    void SetVoiceName(const QString&) override {}
    void MakeWavFromText(const QString&, const QString&, bool, TDateTime) override {}
    void MakeMp3FromText(const QString&, const QString&, bool, TDateTime) override {}
};

TNoSpeechClips NoSpeechClips;
ISpeechClips* Installed = &NoSpeechClips;

} // namespace

ISpeechClips& SpeechClips() {
    return *Installed;
}

void SetSpeechClips(ISpeechClips* clips) {
    Installed = clips ? clips : &NoSpeechClips;
}
