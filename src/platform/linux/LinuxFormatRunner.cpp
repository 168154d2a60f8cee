/*
 * Carries out unmounting, formatting, labelling and mounting for the format job. For each call it
 * chooses between UDisks2 on FBus and direct system calls or mkfs programs, which need an
 * effective user of root. Formatter inspects the device's kind, sector size and current file
 * system, then returns a running mkfs program, a UDisks2 Block.Format call, or a refusal whose
 * Start returns the error. Callers drive each of these the same way: Start, then WaitForEnd until
 * it returns true, then ExitCode.
 */
#include "LinuxFormatRunner.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "BlockDevice.h"
#include "FileSystemProbe.h"
#include "OSError.h"
#include "UDisks2.h"

namespace {

constexpr int DefaultSectorSize = 512;
constexpr int MaxFatSectorsPerCluster = 128;

// The administrator's programs live in sbin, which a desktop user's PATH may leave out.
QString FindProgram(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    // With no match the bare name is kept, so the program is sought on PATH at start, and fails
    // with ENOENT if it is missing there too.
    return found.isEmpty() ? name : found;
}

bool Named(const QString& type, const char* name) {
    // Case-insensitive, so "fat32" and "FAT32" match alike.
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The device's file system as the operator knows it: from its superblock where it can be read,
// else from the udev database.
QString CurrentTypeName(const QString& device) {
    if (const std::optional<TFileSystemFacts> facts = ProbeFileSystem(device))
        return FileSystemDisplayName(facts->Type, facts->Version);
    if (const quint64 number = BlockDeviceNumber(device))
        if (const std::optional<TBlockDeviceFacts> block = ReadBlockDevice(number))
            return FileSystemDisplayName(block->FsType, block->FsVersion);
    return {};
}

struct TDeviceKind {
    bool RegularFile = false;
    int SectorSize = DefaultSectorSize;
};

TDeviceKind KindOf(const QString& device) {
    TDeviceKind kind;
    struct stat info {};
    // A path that cannot be examined counts as a device with 512-byte sectors, not as an image
    // file.
    if (::stat(QFile::encodeName(device).constData(), &info) != 0)
        return kind;
    kind.RegularFile = S_ISREG(info.st_mode);
    if (S_ISBLK(info.st_mode)) {
        const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_CLOEXEC);
        int size = 0;
        // The kernel gives the logical sector size only for a block device; a failed open or query
        // keeps 512.
        if (fd >= 0 && ::ioctl(fd, BLKSSZGET, &size) == 0 && size > 0)
            kind.SectorSize = size;
        if (fd >= 0)
            ::close(fd);
    }
    return kind;
}

// The type names of the kernel's drivers and of UDisks2.
QString KernelType(const QString& displayName) {
    if (Named(displayName, "FAT") || Named(displayName, "FAT32") || Named(displayName, "FAT16") ||
        Named(displayName, "FAT12"))
        return QStringLiteral("vfat");
    if (Named(displayName, "exFAT"))
        return QStringLiteral("exfat");
    if (Named(displayName, "NTFS"))
        return QStringLiteral("ntfs");
    if (Named(displayName, "ext4"))
        return QStringLiteral("ext4");
    // Empty for any other type, which Formatter refuses with EINVAL on the UDisks2 path.
    return {};
}

// A format program run with an argument list; its output is not kept.
class TProgramFormat : public IFormatProcess {
public:
    explicit TProgramFormat(TMkfsCommand command) : FCommand(std::move(command)) {}
    ~TProgramFormat() override {
        // A program that is still running is killed and waited for, so no mkfs outlives the
        // object.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    QString Program() const override { return FCommand.Program; }
    QStringList Arguments() const override { return FCommand.Arguments; }
    int Start() override {
        FProcess.setProgram(FCommand.Program);
        FProcess.setArguments(FCommand.Arguments);
        // Input and output go to the null device, so the program never waits on a terminal and its
        // messages are dropped.
        FProcess.setStandardInputFile(QProcess::nullDevice());
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start();
        if (FProcess.waitForStarted(-1))
            return 0;
        // FailedToStart covers a program that is missing or cannot be run; any other start error
        // counts as EIO.
        return FProcess.error() == QProcess::FailedToStart ? ENOENT : EIO;
    }
    bool WaitForEnd(int milliseconds) override {
        if (FProcess.state() != QProcess::NotRunning)
            FProcess.waitForFinished(milliseconds);
        // True once the program has ended; false if it still runs after the given time.
        return FProcess.state() == QProcess::NotRunning;
    }
    int ExitCode() const override {
        // A program that crashed or was killed reports 137, as a shell reports a program ended by
        // SIGKILL.
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : 128 + SIGKILL;
    }
    void Kill() override {
        FProcess.kill();
        FProcess.waitForFinished();
    }

private:
    TMkfsCommand FCommand;
    QProcess FProcess;
};

// A format that cannot run here: its start fails with the reason.
class TRefusedFormat : public IFormatProcess {
public:
    TRefusedFormat(QString program, QStringList arguments, int error)
        : FProgram(std::move(program)), FArguments(std::move(arguments)), FError(error) {}

    QString Program() const override { return FProgram; }
    QStringList Arguments() const override { return FArguments; }
    // Start returns the error and WaitForEnd ends at once, so callers see the refusal on the same
    // path as a failed program.
    int Start() override { return FError; }
    bool WaitForEnd(int) override { return true; }
    int ExitCode() const override { return FError; }
    void Kill() override {}

private:
    QString FProgram;
    QStringList FArguments;
    int FError;
};

// UDisks2's Block.Format, waited for like a program. It cannot be stopped once asked for.
class TUDisks2Format : public IFormatProcess {
public:
    TUDisks2Format(const TUDisks2& udisks, QString blockObject, QString type, QVariantMap options)
        : FUDisks2(udisks), FBlockObject(std::move(blockObject)), FType(std::move(type)),
          FOptions(std::move(options)) {}

    QString Program() const override { return QStringLiteral("org.freedesktop.UDisks2.Block.Format"); }
    QStringList Arguments() const override {
        // Used for display only; the call itself gets the full option map.
        QStringList arguments = {FBlockObject, FType};
        if (FOptions.contains(QStringLiteral("erase")))
            arguments << QStringLiteral("erase=") + FOptions.value(QStringLiteral("erase")).toString();
        return arguments;
    }
    int Start() override {
        // Start must come before WaitForEnd and ExitCode, which read FCall. A call that fails
        // still starts with 0 and shows up as exit code 1.
        FCall.emplace(FUDisks2.StartFormat(FBlockObject, FType, FOptions));
        return 0;
    }
    // The reply arrives on the bus's own thread; this one only looks.
    bool WaitForEnd(int milliseconds) override {
        // Polls every 10 ms: with 25 ms allowed it checks at 0, 10, 20 and 30 ms, and gives up at
        // 30.
        for (int waited = 0; !FCall->isFinished(); waited += 10) {
            if (waited >= milliseconds)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    int ExitCode() const override { return FCall->isError() ? 1 : 0; }
    void Kill() override {}

private:
    TUDisks2 FUDisks2;
    QString FBlockObject;
    QString FType;
    QVariantMap FOptions;
    std::optional<QDBusPendingCall> FCall;
};

QString Clean(const QString& path) {
    return QDir::cleanPath(path);
}

} // namespace

std::optional<TMkfsCommand> MkfsCommand(const QString& device, const TFormatRequest& request,
                                        const QString& currentType, int sectorSize, bool regularFile) {
    // Anything but a path could be taken for an option by the program.
    if (!device.startsWith(u'/'))
        return std::nullopt;
    // The request's type wins; an empty one keeps the type now on the device, as CurrentTypeName
    // names it.
    const QString type = request.FileSystem.isEmpty() ? currentType : request.FileSystem;
    const QString size = QString::number(request.AllocationSize);
    TMkfsCommand command;
    if (Named(type, "FAT") || Named(type, "FAT32")) {
        command.Program = FindProgram(QStringLiteral("mkfs.fat"));
        // "FAT" is made as FAT16 and "FAT32" as FAT32. A name such as "FAT16" matches no branch
        // and gives nullopt.
        command.Arguments = {QStringLiteral("-F"),
                             Named(type, "FAT32") ? QStringLiteral("32") : QStringLiteral("16")};
        if (request.AllocationSize > 0) {
            // The unit becomes sectors per cluster. 4096 bytes on 512-byte sectors gives -s 8, and
            // 65536 gives 128, the most allowed. 131072 (256 sectors), or a size that is not a
            // whole number of sectors, gives nullopt.
            if (sectorSize <= 0 || request.AllocationSize % quint32(sectorSize) != 0 ||
                request.AllocationSize / quint32(sectorSize) > MaxFatSectorsPerCluster)
                return std::nullopt;
            command.Arguments << QStringLiteral("-s")
                              << QString::number(request.AllocationSize / quint32(sectorSize));
        }
        if (request.Full)
            command.Arguments << QStringLiteral("-c");
    } else if (Named(type, "exFAT")) {
        command.Program = FindProgram(QStringLiteral("mkfs.exfat"));
        if (request.AllocationSize > 0)
            command.Arguments << QStringLiteral("-c") << size;
        if (request.Full)
            command.Arguments << QStringLiteral("-f");
    } else if (Named(type, "NTFS")) {
        command.Program = FindProgram(QStringLiteral("mkfs.ntfs"));
        // NTFS is formatted quickly unless a full format is asked for; -F is added only for an
        // image file.
        if (!request.Full)
            command.Arguments << QStringLiteral("-Q");
        if (request.AllocationSize > 0)
            command.Arguments << QStringLiteral("-c") << size;
        if (regularFile)
            command.Arguments << QStringLiteral("-F");
    } else if (Named(type, "ext4")) {
        command.Program = FindProgram(QStringLiteral("mkfs.ext4"));
        // Once: accept an image file and an existing file system, never a mounted one.
        command.Arguments << QStringLiteral("-F");
        if (request.AllocationSize > 0)
            command.Arguments << QStringLiteral("-b") << size;
        if (request.Full)
            command.Arguments << QStringLiteral("-c");
    } else {
        return std::nullopt;
    }
    // The device always goes last, after every option.
    command.Arguments << device;
    return command;
}

// Root may run mkfs and the kernel's mount calls; whether UDisks2 is available is asked once,
// here.
TLinuxFormatRunner::TLinuxFormatRunner() : TLinuxFormatRunner(::geteuid() == 0, TUDisks2().Available()) {}

TLinuxFormatRunner::TLinuxFormatRunner(bool mayRunMkfs, bool useUDisks2, const QDBusConnection& bus)
    : FMayRunMkfs(mayRunMkfs), FUseUDisks2(useUDisks2), FBus(bus) {}

int TLinuxFormatRunner::Unmount(const QString& device, const QString& mountPoint) {
    if (FUseUDisks2) {
        const TUDisks2 udisks(FBus);
        const QString blockObject = udisks.BlockObject(device);
        if (!blockObject.isEmpty()) {
            try {
                // A false result from UDisks2 becomes EBUSY; an error it raises keeps its own
                // code.
                return udisks.Unmount(blockObject) ? 0 : EBUSY;
            } catch (const EOSError& e) {
                return e.Code();
            }
        }
    }
    if (!FMayRunMkfs)
        return EPERM;
    // Reached when UDisks2 is off or does not know the device. Only root unmounts directly, and
    // UMOUNT_NOFOLLOW refuses a mount point that is a symbolic link.
    return ::umount2(QFile::encodeName(mountPoint).constData(), UMOUNT_NOFOLLOW) == 0 ? 0 : errno;
}

std::unique_ptr<IFormatProcess> TLinuxFormatRunner::Formatter(const QString& device,
                                                              const TFormatRequest& request) {
    const TDeviceKind kind = KindOf(device);
    const QString current = CurrentTypeName(device);
    // mkfs runs only as root, and then only when an allocation unit is asked for, UDisks2 is off,
    // or the target is an image file. For example, root formatting a USB stick with no unit while
    // UDisks2 runs goes through UDisks2.
    if (FMayRunMkfs && (request.AllocationSize > 0 || !FUseUDisks2 || kind.RegularFile)) {
        if (std::optional<TMkfsCommand> command =
                MkfsCommand(device, request, current, kind.SectorSize, kind.RegularFile))
            return std::make_unique<TProgramFormat>(std::move(*command));
        // The refusal records the type, size and device asked for, so the error can be shown with
        // them.
        return std::make_unique<TRefusedFormat>(
            QStringLiteral("mkfs"),
            QStringList{request.FileSystem.isEmpty() ? current : request.FileSystem,
                        QString::number(request.AllocationSize), device},
            EINVAL);
    }
    const QString type = KernelType(request.FileSystem.isEmpty() ? current : request.FileSystem);
    const TUDisks2 udisks(FBus);
    const QString blockObject = FUseUDisks2 ? udisks.BlockObject(device) : QString();
    // EPERM when UDisks2 is off or does not know the device; EINVAL when the type has no kernel
    // name.
    if (blockObject.isEmpty() || type.isEmpty())
        return std::make_unique<TRefusedFormat>(QStringLiteral("org.freedesktop.UDisks2.Block.Format"),
                                                QStringList{device, type},
                                                blockObject.isEmpty() ? EPERM : EINVAL);
    // The project's label is written after the copy; the job follows the volume to wherever the
    // service mounts it meanwhile.
    QVariantMap options{{QStringLiteral("label"), QString()}};
    if (request.Full)
        options.insert(QStringLiteral("erase"), QStringLiteral("zero"));
    return std::make_unique<TUDisks2Format>(udisks, blockObject, type, options);
}

int TLinuxFormatRunner::Label(const QString& device, const QString& label) {
    // Labels are written only through UDisks2; ENODEV when it does not know the device.
    if (!FUseUDisks2)
        return ENOTSUP;
    const TUDisks2 udisks(FBus);
    const QString blockObject = udisks.BlockObject(device);
    if (blockObject.isEmpty())
        return ENODEV;
    try {
        udisks.SetLabel(blockObject, label);
    } catch (const EOSError& e) {
        return e.Code();
    }
    return 0;
}

TMountResult TLinuxFormatRunner::Mount(const QString& device, const QString& mountPoint) {
    // The disk service mounts with the driver the system chose for the type, FUSE ones included,
    // where its policy puts it.
    if (FUseUDisks2) {
        const TUDisks2 udisks(FBus);
        const QString blockObject = udisks.BlockObject(device);
        if (!blockObject.isEmpty()) {
            try {
                return {0, Clean(udisks.Mount(blockObject))};
            } catch (const EOSError& e) {
                // A UDisks2 failure is final unless the caller is root on a block device, who
                // tries the kernel's mount next.
                if (!FMayRunMkfs || KindOf(device).RegularFile)
                    return {e.Code(), {}};
            }
        }
    }
    // An image file is never mounted directly, since mount needs a loop device for it. The code is
    // ENODEV with UDisks2 on, EPERM without.
    if (!FMayRunMkfs || KindOf(device).RegularFile)
        return {FUseUDisks2 ? ENODEV : EPERM, {}};
    const std::optional<TFileSystemFacts> facts = ProbeFileSystem(device);
    QString type = facts ? facts->Type : QString();
    // blkid's "ntfs" is mounted with the kernel's ntfs3 driver.
    if (type == u"ntfs")
        type = QStringLiteral("ntfs3");
    if (type.isEmpty())
        return {EINVAL, {}};
    // The mount point is created first; if that fails, the failure shows up as the mount's own
    // error.
    QDir().mkpath(mountPoint);
    if (::mount(QFile::encodeName(device).constData(), QFile::encodeName(mountPoint).constData(),
                type.toLatin1().constData(), MS_NOSUID | MS_NODEV, nullptr) != 0)
        return {errno, {}};
    return {0, Clean(mountPoint)};
}
