/*
 * Implements TProgressLine, which draws one line on standard error and erases it with a carriage
 * return and erase-to-end-of-line before anything else is written. Also implements ProgressText,
 * which builds the words of that line. ShowText clears the line, flushes standard output, then
 * writes the new line without a newline so the next Clear can wipe it. FShown records whether
 * there is anything to erase.
 */
#include "ProgressLine.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "CliCommand.h"
#include "DriveFrame.h"
#include "QelStrings.h"

namespace {

// Back to the start of the line and everything to its right erased.
const QByteArray EraseLine("\r\x1b[K");

} // namespace

// The line is drawn only when standard error is a terminal.
TProgressLine::TProgressLine() : FEnabled(::isatty(STDERR_FILENO) == 1) {
    FClock.start();
    // A 64 KiB full buffer keeps standard output's lines until ShowText or Show flushes them, so
    // they do not land in the middle of the progress line.
    if (FEnabled && ::isatty(STDOUT_FILENO) == 1)
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

TProgressLine::~TProgressLine() {
    Clear();
}

void TProgressLine::Message(const QString& line) {
    Clear();
    WriteErr(line + u'\n');
}

void TProgressLine::Show(const QString& verb, const QList<TDriveFrame*>& frames, int files, qint64 bytes) {
    if (!FEnabled) {
        // Without a progress line, the held output is still flushed at each call.
        std::fflush(stdout);
        return;
    }
    qint64 count = 0;
    qint64 total = 0;
    for (const TDriveFrame* frame : frames) {
        count += frame->ProgressCount();
        total += frame->ProgressTotal();
    }
    ShowText(ProgressText(verb, int(frames.size()), files, bytes, count, total, FClock.elapsed()));
}

void TProgressLine::ShowText(const QString& line) {
    if (!FEnabled) {
        std::fflush(stdout);
        return;
    }
    // Order matters: the old line is erased, then standard output's pending lines are written on
    // the clean row, then the new line follows them.
    Clear();
    std::fflush(stdout);
    const QByteArray text = line.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    FShown = true;
}

void TProgressLine::Clear() {
    if (!FShown)
        return;
    std::fwrite(EraseLine.constData(), 1, size_t(EraseLine.size()), stderr);
    std::fflush(stderr);
    FShown = false;
}

QString ProgressText(const QString& verb, int destinations, int files, qint64 bytes, qint64 count,
                     qint64 total, qint64 elapsedMs) {
    QString text = QStringLiteral("%1 %2 destination%3, %4 file%5 (%6) each")
                       .arg(verb, GroupedNumber(destinations), destinations == 1 ? "" : "s",
                            GroupedNumber(files), files == 1 ? "" : "s", SizeText(bytes));
    if (total <= 0)
        return text;
    // Clamped at 1, so a count beyond its total never shows more than 100%.
    const double done = std::min(1.0, double(count) / double(total));
    text += QStringLiteral(": %1%").arg(int(done * 100));
    // No rate or time left until one second has passed or some progress exists, which avoids
    // dividing by zero.
    if (done <= 0 || elapsedMs < 1000)
        return text;
    const double seconds = double(elapsedMs) / 1000;
    // Bytes moved per second over all destinations. Example: 0.5 of 4 MB to 2 destinations in 4 s
    // gives 1 MB/s.
    const double rate = done * double(bytes) * destinations / seconds;
    // The remaining time assumes the rate so far. Example: 10 s at 25% gives 10 * 0.75 / 0.25 = 30
    // s. It is passed in days, hence the division by 86400.
    const double left = seconds * (1 - done) / done;
    return text + QStringLiteral(", %1/s, %2 left")
                      .arg(SizeText(qint64(rate)), ElapsedTimeText(left / 86400, false));
}
