/*
 * Records what a job reports to its row in plain fields and lists, and passes log lines on through
 * optional callbacks. A device log line is handed on only once it is complete, which is when the
 * next line starts or when the job ends.
 */
#include "HeadlessDriveRow.h"

THeadlessDriveRow::THeadlessDriveRow(const TDriveRowValues& values) : FValues(values) {}

void THeadlessDriveRow::SetDriveState(TDriveState state) {
    FState = state;
}

void THeadlessDriveRow::AddDriveWarning(TDriveWarning warning) {
    // Duplicates are dropped, so each warning is listed once.
    if (!FWarnings.contains(warning))
        FWarnings.append(warning);
}

bool THeadlessDriveRow::CheckDriveOnline() {
    // With no callback set, the destination counts as online.
    return !OnCheckOnline || OnCheckOnline();
}

void THeadlessDriveRow::UpdateProgress(qint64 count, qint64 total) {
    FProgressCount = count;
    FProgressTotal = total;
}

void THeadlessDriveRow::AddLogMessage(const QString& text) {
    // The previous line can no longer be extended, so it goes out now.
    LineComplete();
    FDeviceLog.append({QDateTime::currentDateTime(), text});
}

void THeadlessDriveRow::AppendLogMessage(const QString& text) {
    // Appending before any line exists starts one with an empty text, which then begins with the
    // joining space.
    if (FDeviceLog.isEmpty())
        FDeviceLog.append({QDateTime::currentDateTime(), QString()});
    FDeviceLog.last().Text += u' ' + text.trimmed();
}

void THeadlessDriveRow::AddMainLogMessage(const QString& text) {
    const TLine line{QDateTime::currentDateTime(), text};
    // The main log keeps the bare text; the callback gets it time-stamped, and the device log gets
    // its own entry.
    FMainLog.append(text);
    if (OnMainLine)
        OnMainLine(Timed(line));
    AddLogMessage(text);
}

TDriveRowValues THeadlessDriveRow::FinalPassValues() {
    return FValues;
}

void THeadlessDriveRow::SetOwnRemount(bool active) {
    FOwnRemount = active;
}

void THeadlessDriveRow::DestinationMoved(const QString& drive) {
    FValues.Drive = drive;
}

void THeadlessDriveRow::CapacityProbed(qint64, qint64 real) {
    FRealCapacity = real;
}

void THeadlessDriveRow::ShowThreadException(const QString& message) {
    AddMainLogMessage(QStringLiteral("ERROR: ") + message);
}

void THeadlessDriveRow::ThreadDone(const TDriveJobResult& result) {
    FResult = result;
    // A job that ended by an exception never reported a result.
    if (ExecutingStates.Contains(FState))
        FState = dsFailed;
    // The last device line goes out before Done turns true and OnDone runs.
    LineComplete();
    FDone = true;
    if (OnDone)
        OnDone();
}

QStringList THeadlessDriveRow::DeviceLog() const {
    QStringList lines;
    for (const TLine& line : FDeviceLog)
        lines << line.Text;
    return lines;
}

QStringList THeadlessDriveRow::TimedDeviceLog() const {
    QStringList lines;
    for (const TLine& line : FDeviceLog)
        lines << Timed(line);
    return lines;
}

QString THeadlessDriveRow::Timed(const TLine& line) {
    return line.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + line.Text;
}

void THeadlessDriveRow::LineComplete() {
    if (OnDeviceLine && !FDeviceLog.isEmpty())
        OnDeviceLine(Timed(FDeviceLog.last()));
}
