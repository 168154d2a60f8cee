/*
 * Keeps a CSV run report with one line per copy or verify job, and one per refused fast-mode
 * command. TRunRecorder watches each row the list has or gains. When a job starts, it stores the
 * drive's facts and the length of the device log. When the job ends, it completes the record with
 * the outcome, the counts and a reason taken from the log lines the job added. TRunReport appends
 * each record as a line, writing the header only into an empty file. Every record is announced
 * with Recorded, and a failed write with ReportFailed.
 */
#include "RunReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "DestinationHost.h"
#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveStateNames.h"
#include "DriveUtils.h"
#include "IVolumeServices.h"

namespace {

// Quoted where a comma, a quote or a line break would split it; a text that a spreadsheet would
// take for a formula (a label or a model comes from the drive) is kept as text.
QByteArray Field(const QString& text) {
    QString value = text;
    // Example: "-5" is written as "'-5", and "=A1" as "'=A1".
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        value.prepend(u'\'');
    // Inner quotes are doubled: a"b becomes "a""b".
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r'))
        value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return value.toUtf8();
}

QString TimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Counts as Cancelled only when the job's steps included cancelling and it ended as different or
// unverified; any other case reports the state's own name.
QString JobOutcomeName(const TDriveFrame& frame) {
    const TDriveState state = frame.DriveState();
    const bool cancelled =
        frame.ExecStates().Contains(dsCancelling) && (state == dsDifferent || state == dsUnverified);
    return cancelled ? QStringLiteral("Cancelled") : DriveStateName(state);
}

// First strips each line's leading time stamp (date, time with fractional seconds, a space). A
// removal line anywhere in the job wins over earlier failure lines. Next comes the first [FAILED],
// [UNMATCHED] or "ERROR: " line, and the state's hint is used when there is none.
QString JobProblem(const QStringList& jobLines, const QString& stateHint) {
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d+ "));
    QStringList lines;
    for (const QString& line : jobLines)
        lines << QString(line).remove(stamp).trimmed();
    for (const QString& line : lines)
        if (line.contains(QStringLiteral(" removed during ")))
            return line;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("[FAILED]")) || line.contains(QStringLiteral("[UNMATCHED]")) ||
            line.startsWith(QStringLiteral("ERROR: ")))
            return line;
    return stateHint;
}

QByteArray TRunReport::HeaderLine() {
    return "Started,Ended,Slot,Device,Model,Serial,Capacity,File system,Label,State,Files,Bytes,Seconds,"
           "MB/s,Reason\n";
}

QByteArray TRunReport::Line(const TRunRecord& r) {
    // The duration is clamped to 0 when Ended precedes Started, and the rate is 0 then. Example:
    // 300,000,000 bytes over 60 s gives "60.0" seconds and "5.00" MB/s.
    const double seconds = qMax<qint64>(0, r.Started.msecsTo(r.Ended)) / 1000.0;
    const double rate = seconds > 0 ? double(r.Bytes) / seconds / 1e6 : 0.0;
    const QList<QByteArray> fields{Field(TimeText(r.Started)),
                                   Field(TimeText(r.Ended)),
                                   Field(r.Slot),
                                   Field(r.Device),
                                   Field(r.Model),
                                   Field(r.Serial),
                                   QByteArray::number(r.Capacity),
                                   Field(r.FileSystem),
                                   Field(r.Label),
                                   Field(r.State),
                                   QByteArray::number(r.Files),
                                   QByteArray::number(r.Bytes),
                                   QByteArray::number(seconds, 'f', 1),
                                   QByteArray::number(rate, 'f', 2),
                                   Field(r.Reason)};
    return fields.join(',') + '\n';
}

QString TRunReport::Append(const TRunRecord& record) const {
    // The folder is created before every append, so a report path in a new folder works.
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    // Only a new or emptied file gets the header, so repeated runs add lines under one header. An
    // empty return means success; otherwise it is the file's error text.
    const QByteArray bytes = (file.size() == 0 ? HeaderLine() : QByteArray()) + Line(record);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    return {};
}

// Rows already present are watched here, and later ones through FrameAdded. FrameRemoving drops a
// pending record so a freed row is never looked up at job end.
TRunRecorder::TRunRecorder(TDriveList& list, TRunReport report, QObject* parent)
    : QObject(parent), FList(list), FReport(std::move(report)) {
    for (TDriveFrame* frame : list.Frames())
        Watch(frame);
    connect(&list, &TDriveList::FrameAdded, this, &TRunRecorder::Watch);
    connect(&list, &TDriveList::FrameRemoving, this, [this](TDriveFrame* frame) { FRunning.remove(frame); });
}

void TRunRecorder::Watch(TDriveFrame* frame) {
    // The frame is the sender of each connection, so Qt drops these connections when the frame is
    // destroyed.
    connect(frame, &TDriveFrame::JobStarted, this, [this, frame] { Started(frame); });
    connect(frame, &TDriveFrame::JobEnded, this, [this, frame] { Ended(frame); });
    connect(frame, &TDriveFrame::FastModeRefused, this,
            [this, frame](const QString& reason) { Refused(*frame, reason); });
}

TRunRecord TRunRecorder::Facts(const TDriveFrame& frame) const {
    TRunRecord r;
    r.Slot = frame.SlotName();
    // A row without a device node is identified by its path.
    r.Device = frame.DeviceNode().isEmpty() ? frame.Drive() : frame.DeviceNode();
    r.Model = frame.USBModel();
    r.Serial = frame.USBSerial();
    // The row reads them only where the settings show them; the report always has them.
    if (r.Model.isEmpty() && r.Serial.isEmpty() && frame.DriveIsDisk())
        GetUSBDriveDetails(FList.Host().VolumeServices(), frame.Drive(), r.Model, r.Serial);
    r.Capacity = frame.DriveSize();
    r.FileSystem = frame.FileSystem();
    r.Label = frame.DriveVolume();
    return r;
}

void TRunRecorder::Started(TDriveFrame* frame) {
    // Only jobs with a project whose steps include copying or verifying are recorded. The log
    // length stored here marks where this job's lines begin.
    const TDriveStates steps = frame->ExecStates();
    if (frame->Project() == nullptr || !(steps.Contains(dsCopying) || steps.Contains(dsVerifying)))
        return;
    TRunRecord r = Facts(*frame);
    r.Started = frame->JobStartTime();
    FRunning.insert(frame, {r, frame->DeviceLog().size()});
}

void TRunRecorder::Ended(TDriveFrame* frame) {
    const auto it = FRunning.find(frame);
    if (it == FRunning.end())
        return;
    TRunRecord r = it->Record;
    const QStringList& log = frame->DeviceLog();
    // If the log now holds fewer lines than were stored, the whole log is searched.
    const QStringList jobLines = log.mid(it->LogLines <= log.size() ? it->LogLines : 0);
    FRunning.erase(it);
    r.Ended = QDateTime::currentDateTime();
    // A format or a label changes these; a drive that went keeps what it had.
    if (frame->DriveSize() > 0) {
        r.Capacity = frame->DriveSize();
        r.FileSystem = frame->FileSystem();
        r.Label = frame->DriveVolume();
    }
    r.State = JobOutcomeName(*frame);
    r.Files = frame->DriveFileCount();
    r.Bytes = frame->DriveFilesSize();
    // Only an incomplete record gets a reason: "cancelled", or a problem line from this job's log.
    if (!r.Complete())
        r.Reason = r.State == u"Cancelled" ? QStringLiteral("cancelled")
                                           : JobProblem(jobLines, frame->StateHintEnglish());
    Write(r);
}

void TRunRecorder::Refused(const TDriveFrame& frame, const QString& reason) {
    TRunRecord r = Facts(frame);
    r.Started = r.Ended = QDateTime::currentDateTime();
    r.State = QStringLiteral("Refused");
    r.Reason = reason;
    Write(r);
}

void TRunRecorder::Write(const TRunRecord& record) {
    // A failed append is reported, but Recorded is still emitted with the record.
    if (const QString error = FReport.Append(record); !error.isEmpty())
        emit ReportFailed(
            QStringLiteral("The run report %1 cannot be written: %2").arg(FReport.FileName(), error));
    emit Recorded(record);
}
