#include "HostTools.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

extern char** environ;

namespace {
// What a run of a program wrote and how it ended.
struct TToolRun {
    QString Failure; // empty when it ran and exited with 0
    QByteArray Output;
};

QByteArray ReadAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            return bytes;
    }
}

// Spawned, not started through QProcess: after a QProcess child the thread sanitizer misses
// later hand-overs between this process's threads (Qt is not built with it) and reports races
// that are not there.
TToolRun Spawn(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {program + QStringLiteral(" did not run: ") + QString::fromLocal8Bit(std::strerror(errno)),
                {}};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const QString failure =
            program + QStringLiteral(" did not run: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(out[0]);
        ::close(out[1]);
        return {failure, {}};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return {program + QStringLiteral(" did not run: ") + QString::fromLocal8Bit(std::strerror(spawned)),
                {}};
    }
    // The tools used here write little: one pipe cannot fill while the other is read.
    TToolRun run{{}, ReadAll(out[0])};
    const QByteArray errors = ReadAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Failure = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(errors).trimmed();
    return run;
}
} // namespace

QString RunTool(const QString& program, const QStringList& arguments) {
    return Spawn(program, arguments).Failure;
}

QString MakeImage(const TTempDir& dir, const QString& name, int mebibytes) {
    const QString path = dir.File(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(mebibytes) << 20))
        return {};
    return path;
}

TMountedImage::TMountedImage() {
    QDir().mkpath(MountPoint());
}

TMountedImage::~TMountedImage() {
    Unmount();
    if (!FLoop.isEmpty())
        RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), FLoop});
}

QString TMountedImage::Format(const QString& mkfs, const QStringList& arguments, int mebibytes) {
    FImage = MakeImage(FDir, QStringLiteral("volume.img"), mebibytes);
    if (FImage.isEmpty())
        return QStringLiteral("cannot create the image file");
    return RunTool(mkfs, arguments + QStringList{FImage});
}

QString TMountedImage::AttachLoop() {
    const TToolRun run =
        Spawn(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), FImage});
    if (!run.Failure.isEmpty())
        return QStringLiteral("no loop device: ") + run.Failure;
    FLoop = QString::fromLocal8Bit(run.Output).trimmed();
    return {};
}

QString TMountedImage::Mount(const QString& program, const QStringList& options) {
    const QString failure =
        RunTool(program, options + QStringList{FLoop.isEmpty() ? FImage : FLoop, MountPoint()});
    FMounted = failure.isEmpty();
    return failure;
}

QString TMountedImage::Unmount() {
    if (!FMounted)
        return {};
    const QString failure = RunTool(QStringLiteral("umount"), {MountPoint()});
    FMounted = !failure.isEmpty();
    return failure;
}

QString TMountedImage::UnmountLazily() {
    if (!FMounted)
        return QStringLiteral("nothing is mounted");
    if (::umount2(QFile::encodeName(MountPoint()).constData(), MNT_DETACH) != 0)
        return QStringLiteral("umount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
    FMounted = false;
    return {};
}

QString TMountedImage::MountPoint() const {
    return FDir.File(QStringLiteral("mnt"));
}

QString TMountedImage::Folder() const {
    return MountPoint() + QStringLiteral("/Music");
}

QString MountingUnavailable() {
    if (geteuid() != 0)
        return QStringLiteral("mounting image files needs the administrator's rights");
    if (!QFile::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("this machine offers no loop devices");
    return {};
}
