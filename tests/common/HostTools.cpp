#include "HostTools.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not run: ") + process.errorString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {};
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
    QProcess process;
    process.start(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), FImage});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("no loop device: ") +
               QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    FLoop = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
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
