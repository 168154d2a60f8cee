/*
 * Tests that THostSoundPlayer prefers paplay over aplay, passes the sound file as one argument
 * after --, and has no program when neither is found. The fixture points PATH at a temporary
 * folder of shell scripts that write their arguments to a file, and its destructor puts the old
 * PATH back.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include "HostSoundPlayer.h"
#include "QtPrinters.h"
#include "TempDir.h"

namespace {

// Points PATH at a folder with fake player programs that write their arguments to a file.
class HostSoundPlayer : public ::testing::Test {
protected:
    HostSoundPlayer() : FOldPath(qgetenv("PATH")) { qputenv("PATH", FBin.Path().toUtf8()); }
    ~HostSoundPlayer() override { qputenv("PATH", FOldPath); }

    void AddPlayer(const QString& name) {
        const QByteArray out = FOut.File(name).toUtf8();
        // The script writes to a .part file and then renames it, so ArgumentsOf never reads a
        // half-written file.
        const QString script = FBin.Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".part'\n" +
                                                    "/bin/mv '" + out + ".part' '" + out + "'\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    }

    // The arguments the fake program got, once it has run.
    QStringList ArgumentsOf(const QString& name) const {
        // Polls for up to 10 seconds, because the fake program may still be running when PlayFile
        // returns.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(FOut.File(name)) && !deadline.hasExpired())
            QThread::msleep(20);
        return QString::fromUtf8(FOut.Read(name)).split(u'\n', Qt::SkipEmptyParts);
    }

    TTempDir FBin;
    TTempDir FOut;

private:
    QByteArray FOldPath;
};

TEST_F(HostSoundPlayer, PrefersPaplayAndPassesTheFileAsOneArgument) {
    AddPlayer("aplay");
    AddPlayer("paplay");
    THostSoundPlayer player;
    // The path holds a space, a semicolon and $(...). Passed through a shell it would split or
    // run, so the one expected argument shows it was passed as-is.
    player.PlayFile("/sounds/a b;$(touch x).wav");
    EXPECT_EQ(ArgumentsOf("paplay"), QStringList({"--", "/sounds/a b;$(touch x).wav"}));
    EXPECT_FALSE(QFile::exists(FOut.File("aplay")));
}

TEST_F(HostSoundPlayer, FallsBackToAplayAndElseStaysSilent) {
    AddPlayer("aplay");
    THostSoundPlayer player;
    player.PlayFile("/sounds/buzz.wav");
    EXPECT_EQ(ArgumentsOf("aplay"), QStringList({"-q", "--", "/sounds/buzz.wav"}));

    QFile::remove(FBin.File("aplay"));
    THostSoundPlayer none;
    // With no player found, Program is empty and PlayFile must return without starting anything.
    EXPECT_TRUE(none.Program().isEmpty());
    none.PlayFile("/sounds/buzz.wav");
}

} // namespace
