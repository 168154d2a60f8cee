#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a job asks of a format. The names and sizes were checked by the job (FormatRequestFor).
struct TFormatRequest {
    QString FileSystem;         // "FAT", "FAT32", "exFAT", "NTFS", "ext4"; empty keeps the current type
    quint32 AllocationSize = 0; // bytes; 0 lets the format program choose
    bool Full = false;          // write over every block instead of only the file system's own
};

// One run of the program (or system service) that formats a volume. Created and used on the
// worker thread that waits for it.
class IFormatProcess {
public:
    virtual ~IFormatProcess() = default;
    // What runs, for the log: the program and its argument list.
    virtual QString Program() const = 0;
    virtual QStringList Arguments() const = 0;
    // 0 once it runs, else the errno of the failed start.
    virtual int Start() = 0;
    // Waits at most the given time; true once the run ended.
    virtual bool WaitForEnd(int milliseconds) = 0;
    // The exit code of an ended run; 0 means success.
    virtual int ExitCode() const = 0;
    // Stops a run that is still going.
    virtual void Kill() = 0;
};

// Where a file system was mounted again, or why it could not be.
struct TMountResult {
    int Error = 0;
    QString MountPoint; // without a trailing separator
};

// Formats and labels a volume in place of the operating system's format program: it takes the
// file system off its mount point, gives the format program for the device or writes its label,
// and mounts the file system again: where the system's disk service puts it, which need not be
// where it was (the service names the folder after the label), else at the same point. Failures
// are errno values. Used on worker threads; one instance serves every job of the application.
class IFormatRunner {
public:
    virtual ~IFormatRunner() = default;
    // device: what is mounted at mountPoint (a device node, or an image file in tests).
    virtual int Unmount(const QString& device, const QString& mountPoint) = 0;
    virtual std::unique_ptr<IFormatProcess> Formatter(const QString& device,
                                                      const TFormatRequest& request) = 0;
    // Writes the label of the device's file system while it is not mounted.
    virtual int Label(const QString& device, const QString& label) = 0;
    // mountPoint: where it was mounted before.
    virtual TMountResult Mount(const QString& device, const QString& mountPoint) = 0;
};
