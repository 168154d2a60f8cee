/*
 * Keeps one main log per run in a function-local owner and writes time-stamped lines to it. Add
 * stamps a line, stores it, signals it, then either saves at once or starts a one-second
 * single-shot timer. Save appends only the lines from FWritten on. The first successful write
 * truncates the file and starts it with the UTF-8 signature. OpenMainLog must come before any line
 * is kept; after CloseMainLog, the free functions do nothing.
 */
#include "MainLog.h"

#include <ctime>
#include <memory>

#include <QFile>
#include <QStringBuilder>

#include "QelApplication.h"
#include "QelDateTime.h"
#include "QelLogHooks.h"
#include "VelmoConst.h"

namespace {

// How long a line may wait for the file: lines come in bursts, and a crash loses no more.
constexpr int SaveDelayMs = 1000;

// A function-local static, so the owner exists on first use; OpenMainLog fills it and CloseMainLog
// empties it.
std::unique_ptr<TMainLog>& TheMainLog() {
    static std::unique_ptr<TMainLog> log;
    return log;
}

// Every log line carries one, so it is written digit by digit: formatting through the locale was a
// large part of what a line cost in a copy of many small files.
QString Stamp(int year, int month, int day, int hour, int minute, int second, int msec) {
    // 23 characters: "yyyy-MM-dd hh:mm:ss.zzz" has 4+2+2+2+2+2+3 digits and 6 separators. Every
    // position is written by put, so the uninitialized buffer is fully filled.
    QString stamp(23, Qt::Uninitialized);
    QChar* at = stamp.data();
    const auto put = [&at](int value, int digits, char16_t after) {
        // Digits are filled from the right, so smaller values get leading zeros: put(7, 2, u'-')
        // writes "07-". A value wider than digits loses its high digits, which is why the callers
        // keep the year within 0..9999.
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            at[i] = QChar(u'0' + value % 10);
        at += digits;
        if (after != 0)
            *at++ = QChar(after);
    };
    put(year, 4, u'-');
    put(month, 2, u'-');
    put(day, 2, u' ');
    put(hour, 2, u':');
    put(minute, 2, u':');
    put(second, 2, u'.');
    put(msec, 3, 0);
    return stamp;
}

} // namespace

TMainLog::TMainLog(const QString& fileName, QObject* parent) : QObject(parent), FFileName(fileName) {
    FSaveSoon.setSingleShot(true);
    FSaveSoon.setInterval(SaveDelayMs);
    // The single-shot timer is what makes a quiet line reach the file within SaveDelayMs.
    connect(&FSaveSoon, &QTimer::timeout, this, [this] { Save(); });
}

void TMainLog::Add(const QString& text) {
    const QString line = NowStamp() % u' ' % text;
    FLines.append(line);
    emit LineAdded(line);
    // In debugging mode, or for a line marked [FAILED], the file is written now. Otherwise the
    // timer is started only if it is not already running, so a burst of lines shares one save
    // about a second after its first line. With no file name, the timer is never started.
    if (Settings().Debug > 0 || line.contains(QStringLiteral("[FAILED]")))
        Save();
    else if (!FFileName.isEmpty() && !FSaveSoon.isActive())
        FSaveSoon.start();
}

bool TMainLog::Save() {
    // This save covers any pending lines, so a running timer has nothing left to do.
    FSaveSoon.stop();
    if (FFileName.isEmpty())
        return false;
    QFile file(FFileName);
    // Only the first successful write truncates; later saves append just the lines not yet
    // written.
    if (!file.open(FFileBegun ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes = FFileBegun ? QByteArray() : QByteArray("\xEF\xBB\xBF");
    for (qsizetype i = FWritten; i < FLines.size(); ++i)
        bytes += FLines[i].toUtf8() + "\r\n";
    // On failure FFileBegun and FWritten stay as they were, so the next Save tries the same lines
    // again.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    FFileBegun = true;
    FWritten = FLines.size();
    return true;
}

QString TMainLog::FileNameFor(const QDateTime& startTime) {
    return UserDataDir() + u'/' + ApplicationTitle() + u' ' +
           startTime.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) + QStringLiteral(".log");
}

QString TMainLog::TimeStamp(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    // Years outside 0..9999 do not fit the four-digit Stamp, so Qt's own formatting is used
    // instead.
    if (date.year() < 0 || date.year() > 9999)
        return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    return Stamp(date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second(),
                 clock.msec());
}

QString TMainLog::NowStamp() {
    struct timespec now {};
    struct tm local {};
    // Falls back to Qt's local time when the clock or the C library conversion fails, or when the
    // year would need more than four digits.
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || !LocalTimeOf(now.tv_sec, &local) ||
        local.tm_year + 1900 > 9999)
        return TimeStamp(QDateTime::currentDateTime());
    // tm_sec may be 60 during a leap second, so it is held at 59. The nanoseconds divided by
    // 1000000 give 0..999 milliseconds.
    return Stamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                 qMin(local.tm_sec, 59), int(now.tv_nsec / 1000000));
}

TMainLog* MainLog() {
    return TheMainLog().get();
}

void OpenMainLog(const QString& version) {
    TheMainLog() = std::make_unique<TMainLog>(TMainLog::FileNameFor(QDateTime::currentDateTime()));
    AddMainLog(ApplicationTitle() + u' ' + version + QStringLiteral(" started"));
    SetQelErrorLogHook(AddMainLog);
    SetQelDebugLogHook(AddDebugLog);
}

void CloseMainLog(const QString& version) {
    if (!MainLog())
        return;
    // The hooks are removed before the last line and the reset, so support-library lines cannot
    // reach a log that is being freed.
    SetQelErrorLogHook({});
    SetQelDebugLogHook({});
    AddMainLog(ApplicationTitle() + u' ' + version + QStringLiteral(" ended"));
    SaveMainLog();
    TheMainLog().reset();
}

void AddMainLog(const QString& text) {
    if (MainLog())
        MainLog()->Add(text);
}

void AddDebugLog(const QString& text) {
    if (Settings().Debug > 0)
        AddMainLog(text);
}

void SaveMainLog() {
    if (MainLog())
        MainLog()->Save();
}
