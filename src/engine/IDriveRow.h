#pragma once

#include <QString>
#include <QtGlobal>

#include "DriveStates.h"

// What a destination row knows that the final pass of a job needs; copied once, at its start.
struct TDriveRowValues {
    QString Drive;                // destination path with a trailing separator
    qint64 DriveSize = 0;         // capacity in bytes
    qint64 ProjectSizeOnDisk = 0; // the project's size at the destination's cluster size
};

// The scan figures and outcome a worker hands to its row when it ends.
struct TDriveJobResult {
    TDriveState LastState = dsUnknown; // the last state the worker reported
    int ErrorCode = 0;
    bool Cancelled = false;
    int DriveDirCount = 0;
    int DriveFileCount = 0;
    qint64 DriveUsed = 0;
    qint64 DriveUsedOnDisk = 0;
    qint64 DriveToBeKept = 0;
    qint64 DriveToBeKeptOnDisk = 0;
};

// The destination row as a job sees it. Every method runs on the main thread: a worker calls
// them only through its synchronised calls, while it waits, and never once it is detached.
// The row outlives none of its worker's calls: detaching happens on the main thread too.
class IDriveRow {
public:
    virtual ~IDriveRow() = default;
    virtual void SetDriveState(TDriveState state) = 0;
    virtual void AddDriveWarning(TDriveWarning warning) = 0;
    // False when the destination is gone; the job then ends and says so.
    virtual bool CheckDriveOnline() = 0;
    virtual void UpdateProgress(qint64 count, qint64 total) = 0;
    // Device log: a new time-stamped line, or text appended to the last line after one space.
    virtual void AddLogMessage(const QString& text) = 0;
    virtual void AppendLogMessage(const QString& text) = 0;
    // Main log; the row puts the line into the device log as well.
    virtual void AddMainLogMessage(const QString& text) = 0;
    virtual TDriveRowValues FinalPassValues() = 0;
    // The job takes its own volume off its mount point and mounts it again (to format it or
    // write its label): while it does, the volume's removal and arrival are the job's own doing,
    // not a stick pulled or inserted.
    virtual void SetOwnRemount(bool active) = 0;
    // The job's volume is mounted at a new place, where the job goes on: drive is the new path
    // with a trailing separator.
    virtual void DestinationMoved(const QString& drive) = 0;
    // The capacity probe found a drive that stores only real of the claimed bytes.
    virtual void CapacityProbed(qint64 claimed, qint64 real) = 0;
    // An unexpected error ended the job.
    virtual void ShowThreadException(const QString& message) = 0;
    // The job ended; its worker is gone right after this returns. A row whose last reported
    // state is still an executing one should show dsFailed: the job ended without a result.
    virtual void ThreadDone(const TDriveJobResult& result) = 0;
};
