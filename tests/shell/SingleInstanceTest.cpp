/*
 * Tests the single-instance hand-over through a folder. The first TSingleInstance listens, and
 * later ones pass their parameters to it and stop. A plain file already in the folder is taken
 * over, and a folder that others may enter is not used. The real program is started twice to check
 * that the second start ends while the first keeps running.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "SingleInstance.h"
#include "TempDir.h"

TEST(SingleInstance, SecondStartHandsItsParametersToTheFirst) {
    TTempDir temp;
    const QString folder = temp.File(QStringLiteral("run"));
    TSingleInstance first(folder);
    // HandOverOrListen returns false when no instance took the parameters, and this instance then
    // becomes the listener.
    EXPECT_FALSE(first.HandOverOrListen({}));
    ASSERT_TRUE(first.Listening());
    // These are the group and other permission bits; the folder the instance created must have
    // none of them set.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(folder) & others, QFile::Permissions()) << "private to the user";
    QSignalSpy received(&first, &TSingleInstance::ParametersReceived);

    TSingleInstance second(folder);
    EXPECT_TRUE(second.HandOverOrListen(
        {QStringLiteral("Projects/Tales.dnxcopy"), QStringLiteral("/srv/music/Old project.velmo")}));
    EXPECT_FALSE(second.Listening());
    // The hand-over arrives asynchronously, so the spy runs the event loop until the signal comes.
    ASSERT_TRUE(received.wait());
    // The relative path reaches the listener made absolute against the current directory, while
    // the absolute one passes unchanged.
    EXPECT_EQ(received.at(0).at(0).toStringList(),
              (QStringList{QDir::current().absoluteFilePath(QStringLiteral("Projects/Tales.dnxcopy")),
                           QStringLiteral("/srv/music/Old project.velmo")}));

    TSingleInstance third(folder);
    // Even an empty parameter list is handed over, and it is signalled as an empty string list.
    EXPECT_TRUE(third.HandOverOrListen({}));
    ASSERT_TRUE(received.wait());
    EXPECT_EQ(received.at(1).at(0).toStringList(), QStringList());
}

TEST(SingleInstance, LeftOverSocketIsTakenOver) {
    TTempDir temp;
    const QString folder = temp.File(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A plain file named instance already stands in the folder, and the new instance still ends up
    // listening.
    temp.Write(QStringLiteral("run/instance"), "left over");
    TSingleInstance instance(folder);
    EXPECT_FALSE(instance.HandOverOrListen({}));
    EXPECT_TRUE(instance.Listening());
}

TEST(SingleInstance, FolderOthersMayEnterIsNotUsed) {
    TTempDir temp;
    const QString folder = temp.File(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Others may read and enter this folder, so the instance neither hands over nor listens.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther);
    TSingleInstance instance(folder);
    EXPECT_FALSE(instance.HandOverOrListen({}));
    EXPECT_FALSE(instance.Listening());
}

// The program itself: a second start hands its project over and ends, the first runs on.
TEST(SingleInstance, SecondProgramStartEnds) {
    TTempDir temp;
    ASSERT_TRUE(QDir().mkpath(temp.File(QStringLiteral("runtime"))));
    QFile::setPermissions(temp.File(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_RUNTIME_DIR decides where the socket goes; the test then expects it at DNXCopy/instance
    // below that folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.File(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DNXCOPY_USER_DIR"), temp.File(QStringLiteral("user")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString socket = temp.File(QStringLiteral("runtime/DNXCopy/instance"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(DNX_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    // The socket file appearing shows that the first program is ready for a hand-over; the test
    // waits up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000));

    const QString project = temp.Write(QStringLiteral("Tales.dnxcopy"), "[VelmoCopy Project Options]\n");
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(DNX_APP_PATH), {project});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first program is still running, so any settings file here could only have come from the
    // second start.
    EXPECT_FALSE(QFile::exists(temp.File(QStringLiteral("user/DNXCopy.ini"))))
        << "the second start wrote no settings";

    // kill ends the first program at once, with no regular shutdown.
    first.kill();
    first.waitForFinished();
}
