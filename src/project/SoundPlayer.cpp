/*
 * Routes program sounds to one replaceable player and falls back to a silent one.
 */
#include "SoundPlayer.h"

#include <QCoreApplication>

#include "QelApplication.h"
#include "VelmoConst.h"

namespace {

class TSilentSoundPlayer : public ISoundPlayer {
public:
    void PlayFile(const QString&) override {}
};

TSilentSoundPlayer SilentSoundPlayer;
ISoundPlayer* Installed = &SilentSoundPlayer;

} // namespace

ISoundPlayer& SoundPlayer() {
    return *Installed;
}

void SetSoundPlayer(ISoundPlayer* player) {
    // Passing nullptr reinstalls the silent player, so SoundPlayer() always has an object to
    // return.
    Installed = player ? player : &SilentSoundPlayer;
}

void PlayProgramSound(const QString& name) {
    if (!Settings().SoundNotifications || QCoreApplication::closingDown())
        return;
    SoundPlayer().PlayFile(ProgFilesDir() + u'/' + name + QStringLiteral(".wav"));
}
