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

// Formats a volume in place of the operating system's format program: it takes the file system
// off its mount point, gives the format program for the device, and mounts the new file system
// at the same point again. Failures are errno values. Used on worker threads; one instance
// serves every job of the application.
class IFormatRunner {
public:
    virtual ~IFormatRunner() = default;
    // device: what is mounted at mountPoint (a device node, or an image file in tests).
    virtual int Unmount(const QString& device, const QString& mountPoint) = 0;
    virtual std::unique_ptr<IFormatProcess> Formatter(const QString& device,
                                                      const TFormatRequest& request) = 0;
    virtual int Mount(const QString& device, const QString& mountPoint) = 0;
};
