/*
 * Picks paplay, or else aplay, when the player is made, and starts the chosen program detached
 * once for each file.
 */
#include "HostSoundPlayer.h"

#include <QProcess>
#include <QStandardPaths>

THostSoundPlayer::THostSoundPlayer() {
    FProgram = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    if (FProgram.isEmpty()) {
        FProgram = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        // Only aplay is given -q; the flag stays false for paplay and when neither program exists.
        FQuietOption = !FProgram.isEmpty();
    }
}

void THostSoundPlayer::PlayFile(const QString& fileName) {
    if (FProgram.isEmpty())
        return;
    QStringList arguments;
    if (FQuietOption)
        arguments << QStringLiteral("-q");
    // "--" keeps a file name that starts with "-" from being read as an option.
    arguments << QStringLiteral("--") << fileName;
    QProcess::startDetached(FProgram, arguments);
}

std::unique_ptr<ISoundPlayer> CreateHostSoundPlayer() {
    return std::make_unique<THostSoundPlayer>();
}
