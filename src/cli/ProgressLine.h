#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

class TDriveFrame;

// The live line that copy and verify keep at the bottom of a terminal: redrawn in place on
// standard error, cleared before any other line is written so that no line is ever cut into,
// and never written at all when standard error is not a terminal. GUI thread only.
class TProgressLine {
public:
    // On a terminal, standard output is held back until Flush, so that its lines and this one
    // take turns.
    TProgressLine();
    ~TProgressLine();
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    bool Enabled() const { return FEnabled; }
    // Writes one whole line on standard error (the progress line goes first, and comes back at
    // the next Show).
    void Message(const QString& line);
    // Writes what standard output holds, then draws the line anew with the jobs' progress.
    void Show(const QString& verb, const QList<TDriveFrame*>& frames, int files, qint64 bytes);
    // Writes what standard output holds, then draws the line anew with the text.
    void ShowText(const QString& text);
    // Time since the line was made.
    qint64 ElapsedMs() const { return FClock.elapsed(); }
    // Takes the line away for good.
    void Clear();

private:
    bool FEnabled;
    bool FShown = false;
    QElapsedTimer FClock;
};

// "Copying 2 destinations, 12 files (4MB) each: 45%, 1.5MB/s, 0:10 left": the planned files and
// bytes of a destination, and the jobs' progress in total with the rate and time left it gives.
QString ProgressText(const QString& verb, int destinations, int files, qint64 bytes, qint64 count,
                     qint64 total, qint64 elapsedMs);
