#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class TDriveFrame;
class TDriveList;

// One finished job of a destination, as the run report keeps it.
struct TRunRecord {
    QDateTime Started;
    QDateTime Ended;
    QString Slot;
    QString Device;
    QString Model;
    QString Serial;
    qint64 Capacity = 0;
    QString FileSystem;
    QString Label;
    QString State;
    int Files = 0;
    qint64 Bytes = 0;
    QString Reason;

    bool Complete() const { return State == u"Complete"; }
};

// The outcome a row's last job gives its destination: the state's name, or "Cancelled" for a
// job stopped on purpose, which leaves its destination incomplete rather than wrong.
QString JobOutcomeName(const TDriveFrame& frame);

// Why a job did not end Complete, from the device log lines it wrote: the drive pulled out, else
// the first failed or unmatched step or error, else the state's own explanation. Without the
// lines' time stamps.
QString JobProblem(const QStringList& jobLines, const QString& stateHint);

// The run report: a CSV file with one line per finished job, each appended and flushed as it
// comes, so that an interrupted run keeps every finished line. A new or empty file gets a
// header line first.
class TRunReport {
public:
    explicit TRunReport(QString fileName) : FFileName(std::move(fileName)) {}
    const QString& FileName() const { return FFileName; }
    // Empty on success, else why the line could not be written.
    QString Append(const TRunRecord& record) const;

    static QByteArray HeaderLine();
    static QByteArray Line(const TRunRecord& record);

private:
    QString FFileName;
};

// Watches the rows of a list and makes a record of every job that checked a destination against a
// project (a copy, a verify), and of every drive a fast mode left alone ("Refused"), written to
// the report. The facts are taken when the job starts and renewed when it ends, so that a drive
// pulled out keeps what it was.
class TRunRecorder : public QObject {
    Q_OBJECT
public:
    TRunRecorder(TDriveList& list, TRunReport report, QObject* parent = nullptr);
    const TRunReport& Report() const { return FReport; }

signals:
    void Recorded(const TRunRecord& record);
    void ReportFailed(const QString& reason);

private:
    struct TRunning {
        TRunRecord Record;
        qsizetype LogLines = 0;
    };

    void Watch(TDriveFrame* frame);
    TRunRecord Facts(const TDriveFrame& frame) const;
    void Started(TDriveFrame* frame);
    void Ended(TDriveFrame* frame);
    void Refused(const TDriveFrame& frame, const QString& reason);
    void Write(const TRunRecord& record);

    TDriveList& FList;
    TRunReport FReport;
    QHash<TDriveFrame*, TRunning> FRunning;
};
