#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "DeviceLogFile.h"
#include "IDriveRow.h"

// A destination row without a window, for the tests: it keeps the state, the progress and both
// logs of one job. Main thread only.
class THeadlessDriveRow : public IDriveRow {
public:
    explicit THeadlessDriveRow(const TDriveRowValues& values);

    void SetDriveState(TDriveState state) override;
    void AddDriveWarning(TDriveWarning warning) override;
    bool CheckDriveOnline() override;
    void UpdateProgress(qint64 count, qint64 total) override;
    void AddLogMessage(const QString& text) override;
    void AppendLogMessage(const QString& text) override;
    void AddMainLogMessage(const QString& text) override;
    TDriveRowValues FinalPassValues() override;
    void SetOwnRemount(bool active) override;
    void DestinationMoved(const QString& drive) override;
    void CapacityProbed(qint64 claimed, qint64 real) override;
    void ShowThreadException(const QString& message) override;
    void ThreadDone(const TDriveJobResult& result) override;

    TDriveState State() const { return FState; }
    bool Done() const { return FDone; }
    const TDriveJobResult& Result() const { return FResult; }
    bool HasWarning(TDriveWarning warning) const { return FWarnings.contains(warning); }
    qint64 ProgressCount() const { return FProgressCount; }
    qint64 ProgressTotal() const { return FProgressTotal; }
    // Device log lines without and with their time stamps.
    QStringList DeviceLog() const;
    QStringList TimedDeviceLog() const;
    const QStringList& MainLog() const { return FMainLog; }
    // Where the destination is now, and whether the job has its volume off its mount point.
    const QString& Drive() const { return FValues.Drive; }
    bool OwnRemount() const { return FOwnRemount; }
    // What the capacity probe found the drive really stores; 0 when it found no counterfeit.
    qint64 RealCapacity() const { return FRealCapacity; }

    // Whether the destination is still there when the final pass asks (tests take it away).
    std::function<bool()> OnCheckOnline;
    // A device log line that is complete (the next one began, or the job ended), time-stamped.
    std::function<void(const QString& line)> OnDeviceLine;
    // A main log line, time-stamped.
    std::function<void(const QString& line)> OnMainLine;
    std::function<void()> OnDone;

private:
    struct TLine {
        QDateTime Time;
        QString Text;
    };
    static QString Timed(const TLine& line);
    void LineComplete();

    TDriveRowValues FValues;
    TDriveState FState = dsStarting;
    QList<TDriveWarning> FWarnings;
    qint64 FProgressCount = 0;
    qint64 FProgressTotal = 0;
    QList<TLine> FDeviceLog;
    QStringList FMainLog;
    TDriveJobResult FResult;
    bool FDone = false;
    bool FOwnRemount = false;
    qint64 FRealCapacity = 0;
};
