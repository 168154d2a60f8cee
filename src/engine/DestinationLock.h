#pragma once

#include <QString>

#include "DestinationDir.h"

// One job per destination, across every process of the machine: an exclusive lock (flock) on a
// file in the machine's lock folder (/run/lock, else the user's runtime folder) named after the
// device and inode of the destination's root. The same folder reached through another path (a
// bind mount, a link) or from another process (the window, the command-line tool) meets the
// same lock. The holder writes its process id and program name into the file, so that a job
// refused can say who holds it. Taken at once or not at all; released when the object goes or
// its process ends. Used by one thread.
class TDestinationLock {
public:
    explicit TDestinationLock(int rootFd);
    // A lock let go names no holder any more.
    ~TDestinationLock();
    TDestinationLock(const TDestinationLock&) = delete;
    TDestinationLock& operator=(const TDestinationLock&) = delete;

    bool Held() const { return FHeld; }
    // Another job holds the destination.
    bool Refused() const { return FRefused; }
    // The holder as "program (process n)" when refused.
    QString Holder() const { return FHolder; }
    // When neither held nor refused: the errno of what failed, and the lock file's path.
    int Error() const { return FError; }
    QString FilePath() const { return FPath; }

private:
    TFd FFile;
    bool FHeld = false;
    bool FRefused = false;
    QString FHolder;
    int FError = 0;
    QString FPath;
};
