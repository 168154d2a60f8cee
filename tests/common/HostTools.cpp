/*
 * Runs host tools as child processes and drives image files as block devices for the tests. Spawn
 * captures a tool's standard output and turns a failed start or a non-zero exit into a failure
 * text; the other helpers build on it or on RunTool. TMountedImage formats an image, can attach a
 * loop device and mounts it directly. TServiceImage goes through the disk service instead and
 * records the device and mount point it reports, so Make, Attach and Mount must run in that order.
 * Pull and Damage stand for a removed stick and for bytes changed on the medium, and
 * TPermissionBitsHeld withholds the thread's rights to read past permission bits while it lives.
 */
#include "HostTools.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Passed to posix_spawnp, so each child gets this process's environment as it stands.
extern char** environ;

namespace {
// The rights by which root reads and searches past permission bits.
constexpr unsigned PastPermissionBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Capabilities of the calling thread; glibc has no wrapper for them.
bool ThreadCapabilities(__user_cap_data_struct (&data)[2], bool set) {
    // Version 3 of the header goes with the two-element data array; pid 0 means the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // The same header and array serve both directions; the result is true only when the system
    // call returns 0.
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// Reads until end of file, retrying when a signal interrupts; any other error returns whatever was
// read so far.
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

} // namespace

// Failure stays empty on success; when the program cannot start, Output is empty and Failure says
// why.
TToolRun Spawn(const QString& program, const QStringList& arguments, const QString& folder) {
    // words must outlive argv, because argv points into their buffers.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    // Close-on-exec keeps the read ends out of the child; the dup2 copies onto stdout and stderr
    // do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {program + QStringLiteral(" did not run: ") + QString::fromLocal8Bit(std::strerror(errno)),
                {}};
    // If the second pipe fails, the first pair is closed before returning.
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
    const QByteArray where = QFile::encodeName(folder);
    // With an empty folder the child runs in the current directory.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno, hence
    // strerror(spawned) below.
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
    // Retries only while the wait is interrupted by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A crash counts as failure as well as a non-zero exit; the text carries the tool's trimmed
    // stderr.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Failure = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(errors).trimmed();
    return run;
}

QString RunTool(const QString& program, const QStringList& arguments) {
    return Spawn(program, arguments).Failure;
}

// The size is widened before the shift: 64 gives 64 << 20 = 67108864 bytes. An empty path means
// the file could not be made.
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

// The file system comes off before the loop device is detached; each step is skipped when there is
// nothing to undo.
TMountedImage::~TMountedImage() {
    Unmount();
    if (!FLoop.isEmpty())
        RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), FLoop});
}

// The image is always volume.img in this object's directory, and its path goes after the mkfs
// arguments.
QString TMountedImage::Format(const QString& mkfs, const QStringList& arguments, int mebibytes) {
    FImage = MakeImage(FDir, QStringLiteral("volume.img"), mebibytes);
    if (FImage.isEmpty())
        return QStringLiteral("cannot create the image file");
    return RunTool(mkfs, arguments + QStringList{FImage});
}

// losetup --find --show prints the device it chose, kept trimmed in FLoop.
QString TMountedImage::AttachLoop() {
    const TToolRun run =
        Spawn(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), FImage});
    if (!run.Failure.isEmpty())
        return QStringLiteral("no loop device: ") + run.Failure;
    FLoop = QString::fromLocal8Bit(run.Output).trimmed();
    return {};
}

// Mounts the loop device when one is attached, otherwise the image file itself; FMounted follows
// the outcome.
QString TMountedImage::Mount(const QString& program, const QStringList& options) {
    const QString failure =
        RunTool(program, options + QStringList{FLoop.isEmpty() ? FImage : FLoop, MountPoint()});
    FMounted = failure.isEmpty();
    return failure;
}

// When umount fails, FMounted stays true, so a later call or the destructor tries again.
QString TMountedImage::Unmount() {
    if (!FMounted)
        return {};
    const QString failure = RunTool(QStringLiteral("umount"), {MountPoint()});
    FMounted = !failure.isEmpty();
    return failure;
}

// MNT_DETACH takes the mount away even while files on it are open.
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

// findmnt prints "\x20" for a space.
QStringList MountPointsOf(const QString& device) {
    QStringList points;
    const QByteArray listed = Spawn(QStringLiteral("findmnt"), {QStringLiteral("-rn"), QStringLiteral("-o"),
                                                                QStringLiteral("TARGET"), device})
                                  .Output;
    // With -rn, findmnt prints one raw target per line and no header.
    for (QString point : QString::fromLocal8Bit(listed).split(u'\n', Qt::SkipEmptyParts))
        points << point.replace(QStringLiteral("\\x20"), QStringLiteral(" "));
    return points;
}

// Checks in order: root and loop devices, a system bus address in the environment, then a
// udisksctl status call that answers.
QString DiskServiceUnavailable() {
    if (const QString why = MountingUnavailable(); !why.isEmpty())
        return why;
    if (qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        return QStringLiteral(
            "the disk service does not run for these tests (scripts/disk-rig.sh starts it)");
    if (const QString failure = RunTool(QStringLiteral("udisksctl"), {QStringLiteral("status")});
        !failure.isEmpty())
        return QStringLiteral("the disk service does not answer: ") + failure;
    return {};
}

TServiceImage::~TServiceImage() {
    Unmount();
    if (FDevice.isEmpty())
        return;
    RunTool(QStringLiteral("udisksctl"),
            {QStringLiteral("loop-delete"), QStringLiteral("--no-user-interaction"), QStringLiteral("-b"),
             FDevice});
    // Where the service did not (it forgets devices it saw go and come back), the device is
    // detached directly, if it still holds this image and no other.
    QFile backing(QStringLiteral("/sys/block/%1/loop/backing_file").arg(QFileInfo(FDevice).fileName()));
    // The backing file must equal FImage, so a loop device number reused for another image is left
    // alone.
    if (backing.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(backing.readAll()).trimmed() == FImage)
        RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), FDevice});
}

// An empty fileSystem leaves an unformatted image. NTFS gets a quick, forced format, ext4 a quiet
// one, and vfat takes its label with -n where the others use -L.
QString TServiceImage::Make(const QString& fileSystem, const QString& label, int mebibytes) {
    FFileSystem = fileSystem;
    FImage = MakeImage(FDir, QStringLiteral("stick.img"), mebibytes);
    if (FImage.isEmpty())
        return QStringLiteral("cannot create the image file");
    if (fileSystem.isEmpty())
        return {};
    QStringList arguments;
    if (fileSystem == u"ntfs")
        arguments << QStringLiteral("-Q") << QStringLiteral("-F");
    else if (fileSystem == u"ext4")
        arguments << QStringLiteral("-q");
    if (!label.isEmpty())
        arguments << (fileSystem == u"vfat" ? QStringLiteral("-n") : QStringLiteral("-L")) << label;
    return RunTool(QStringLiteral("mkfs.") + fileSystem, arguments + QStringList{FImage});
}

QString TServiceImage::Attach() {
    const TToolRun run = Spawn(QStringLiteral("udisksctl"),
                               {QStringLiteral("loop-setup"), QStringLiteral("--no-user-interaction"),
                                QStringLiteral("-f"), FImage});
    if (!run.Failure.isEmpty())
        return run.Failure;
    // "Mapped file /tmp/.../stick.img as /dev/loop3."
    const QString said = QString::fromLocal8Bit(run.Output).trimmed();
    // From "Mapped file ... as /dev/loop3." the part after the last " as " is "/dev/loop3.", whose
    // trailing dot is dropped.
    FDevice = said.section(QStringLiteral(" as "), -1);
    if (FDevice.endsWith(u'.'))
        FDevice.chop(1);
    // Any answer that yields no loop device path counts as a failure.
    if (!FDevice.startsWith(QStringLiteral("/dev/loop")))
        return QStringLiteral("the disk service said: ") + said;
    // udev has seen the new device once this returns, and so has the service.
    RunTool(QStringLiteral("udevadm"), {QStringLiteral("settle")});
    return {};
}

QString TServiceImage::Mount() {
    // exFAT is mounted through its FUSE driver at mnt in this object's directory, not through the
    // service; FFuseMount makes Unmount use umount for it.
    if (FFileSystem == u"exfat") {
        FMountPoint = FDir.File(QStringLiteral("mnt"));
        QDir().mkpath(FMountPoint);
        const QString failure = RunTool(QStringLiteral("mount.exfat-fuse"), {FDevice, FMountPoint});
        FFuseMount = failure.isEmpty();
        return failure;
    }
    const TToolRun run =
        Spawn(QStringLiteral("udisksctl"), {QStringLiteral("mount"), QStringLiteral("--no-user-interaction"),
                                            QStringLiteral("-b"), FDevice});
    if (!run.Failure.isEmpty()) {
        // Something watching for sticks (the program's device events in another test) may have
        // mounted it first.
        const QStringList points = MountPointsOf(FDevice);
        if (points.isEmpty())
            return run.Failure;
        FMountPoint = points.first();
        return {};
    }
    // "Mounted /dev/loop3 at /media/root/LABEL"
    FMountPoint = QString::fromLocal8Bit(run.Output).trimmed().section(QStringLiteral(" at "), -1);
    if (FMountPoint.endsWith(u'.'))
        FMountPoint.chop(1);
    return {};
}

// Only the first unmount's failure is returned; the sweep over remaining mount points ignores its
// results.
QString TServiceImage::Unmount() {
    QString failure;
    if (FFuseMount)
        failure = RunTool(QStringLiteral("umount"), {FMountPoint});
    else if (!FMountPoint.isEmpty())
        failure = RunTool(QStringLiteral("udisksctl"),
                          {QStringLiteral("unmount"), QStringLiteral("--no-user-interaction"),
                           QStringLiteral("-b"), FDevice});
    // A job may have mounted it (again) somewhere else, or taken it off already.
    for (const QString& point : FDevice.isEmpty() ? QStringList() : MountPointsOf(FDevice))
        RunTool(QStringLiteral("umount"), {point});
    FMountPoint.clear();
    FFuseMount = false;
    return failure;
}

QString TServiceImage::Pull() {
    if (FDevice.isEmpty())
        return QStringLiteral("nothing is attached");
    // Its file system is taken away at once, whatever still uses it, as the kernel does when the
    // device goes; detaching then ends the loop device as soon as nothing holds it.
    for (const QString& point : MountPointsOf(FDevice))
        ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    // The state is cleared so that the destructor's Unmount has no recorded mount point to act on.
    FMountPoint.clear();
    FFuseMount = false;
    return RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), FDevice});
}

// Reads the whole image into memory and overwrites the 4096-byte block after the one where the
// marker starts, then flushes and fsyncs the file.
QString TServiceImage::Damage(const QByteArray& marker) {
    QFile file(FImage);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open the image: ") + file.errorString();
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0)
        return QStringLiteral("the marker is not on the medium");
    // A marker found at offset 10000 gives 10000 / 4096 = 2, so block (2 + 1) * 4096 = 12288 is
    // overwritten.
    const qint64 block = (at / 4096 + 1) * 4096;
    if (!file.seek(block) || file.write(QByteArray(4096, 'X')) != 4096 || !file.flush() ||
        ::fsync(file.handle()) != 0)
        return QStringLiteral("cannot write the image: ") + file.errorString();
    return {};
}

// Each tag is a separate blkid run; a tag the volume lacks comes back empty.
TProbedVolume ProbeVolume(const QString& device) {
    // Low-level probing reads the device itself, not blkid's cache.
    const auto value = [&device](const char* tag) {
        return QString::fromLocal8Bit(
                   Spawn(QStringLiteral("blkid"),
                         {QStringLiteral("-p"), QStringLiteral("-s"), QString::fromLatin1(tag),
                          QStringLiteral("-o"), QStringLiteral("value"), device})
                       .Output)
            .trimmed();
    };
    return {value("TYPE"), value("LABEL")};
}

// Only the two rights that were effective are cleared and recorded, so the destructor gives back
// only what was taken; both lie in data[0], which holds capabilities 0 to 31.
TPermissionBitsHeld::TPermissionBitsHeld() {
    __user_cap_data_struct data[2]{};
    if (!ThreadCapabilities(data, false)) {
        FFailure = QStringLiteral("capget: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    FEffective = data[0].effective & PastPermissionBits;
    data[0].effective &= ~PastPermissionBits;
    if (!ThreadCapabilities(data, true))
        FFailure = QStringLiteral("capset: ") + QString::fromLocal8Bit(std::strerror(errno));
}

// FEffective is 0 when nothing was removed or the first capget failed, and then nothing is
// restored.
TPermissionBitsHeld::~TPermissionBitsHeld() {
    __user_cap_data_struct data[2]{};
    if (FEffective == 0 || !ThreadCapabilities(data, false))
        return;
    data[0].effective |= FEffective;
    ThreadCapabilities(data, true);
}

// Options in setpriv's form that clear every inheritable capability and drop both rights from the
// bounding set, followed by the program and its arguments.
QStringList WithPermissionBitsHeld(const QString& program, const QStringList& arguments) {
    return QStringList{QStringLiteral("--inh-caps=-all"),
                       QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), program} +
           arguments;
}
