#pragma once

#include <memory>

#include <QString>

#include "SoundPlayer.h"

// Plays sound files with the host's command-line player, "paplay" or else "aplay", found on the
// PATH when the object is made; with neither, nothing is played. The file name is passed as one
// argument (never through a shell) and the player runs detached: nothing waits for it or hears
// of its failure. GUI thread only.
class THostSoundPlayer : public ISoundPlayer {
public:
    THostSoundPlayer();
    void PlayFile(const QString& fileName) override;
    // The player program found; empty when there is none.
    QString Program() const { return FProgram; }

private:
    QString FProgram;
    bool FQuietOption = false;
};

std::unique_ptr<ISoundPlayer> CreateHostSoundPlayer();
