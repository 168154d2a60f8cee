#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The main log: every time-stamped line of one run of the program, kept in memory and appended to
// its file (UTF-8 with signature, CR LF) as it grows: within a second of a line, from the event
// loop, so that a crash or a kill keeps what happened; at once when a line reports a failure,
// after every line in debugging mode, and when the log is closed. The file is begun anew by the
// first write. GUI thread only; the window that shows the log listens to LineAdded.
class TMainLog : public QObject {
    Q_OBJECT
public:
    // fileName "" keeps the lines in memory only.
    explicit TMainLog(const QString& fileName, QObject* parent = nullptr);

    QString FileName() const { return FFileName; }
    const QStringList& Lines() const { return FLines; }

    // Appends "yyyy-mm-dd hh:nn:ss.zzz " + text and saves the file when the rules ask for it.
    void Add(const QString& text);
    // Writes the lines the file lacks; false when there is no file name or it cannot be written
    // (they are tried again the next time).
    bool Save();

    // The log file of a run started at that time, in the per-user folder:
    // "DNXCopy 2026-12-11 17-33-44.log".
    static QString FileNameFor(const QDateTime& startTime);
    // The time stamp that starts every line of the main log and of the device logs.
    static QString TimeStamp(const QDateTime& time);
    // The same for this moment, in the time zone of the C library, which reads its zone data once
    // (asking Qt for the local time looks for a changed zone file on every call).
    static QString NowStamp();

signals:
    void LineAdded(const QString& line);

private:
    QString FFileName;
    QStringList FLines;
    qsizetype FWritten = 0;
    bool FFileBegun = false;
    QTimer FSaveSoon;
};

// The application's main log; nullptr before OpenMainLog and after CloseMainLog.
TMainLog* MainLog();
// Creates the main log of this run, logs title + " " + version + " started" and routes the
// support library's error lines to AddMainLog and its debug lines to AddDebugLog.
void OpenMainLog(const QString& version);
// Logs title + " " + version + " ended", saves the file and frees the log; the hooks are removed.
void CloseMainLog(const QString& version);

// Adds a line to the main log; nothing happens while there is none.
void AddMainLog(const QString& text);
// AddMainLog in debugging mode only (the "Debug" setting above 0).
void AddDebugLog(const QString& text);
void SaveMainLog();
