#pragma once

#include <QString>

// Plays the program's notification sounds through the host. The application installs the host's
// player at start-up; until then (and in tests) nothing is heard. GUI thread only; the installed
// object is not owned.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing a WAV file and returns at once; nothing waits for the sound or hears of
    // its failure.
    virtual void PlayFile(const QString& fileName) = 0;
};

ISoundPlayer& SoundPlayer();
// nullptr restores silence.
void SetSoundPlayer(ISoundPlayer* player);

// Plays the program folder's name + ".wav" when the SoundNotifications setting is on and the
// application is not shutting down.
void PlayProgramSound(const QString& name);
