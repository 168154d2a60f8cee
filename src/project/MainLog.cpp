#include "MainLog.h"

#include <memory>

#include <QSaveFile>

#include "QelApplication.h"
#include "QelLogHooks.h"
#include "VelmoConst.h"

namespace {

std::unique_ptr<TMainLog>& TheMainLog() {
    static std::unique_ptr<TMainLog> log;
    return log;
}

} // namespace

TMainLog::TMainLog(const QString& fileName, QObject* parent) : QObject(parent), FFileName(fileName) {}

void TMainLog::Add(const QString& text) {
    const QString line = TimeStamp(QDateTime::currentDateTime()) + u' ' + text;
    FLines.append(line);
    emit LineAdded(line);
    if (Settings().Debug > 0 || line.contains(QStringLiteral("[FAILED]")))
        Save();
}

bool TMainLog::Save() const {
    if (FFileName.isEmpty())
        return false;
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : FLines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

QString TMainLog::FileNameFor(const QDateTime& startTime) {
    return UserDataDir() + u'/' + ApplicationTitle() + u' ' +
           startTime.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) + QStringLiteral(".log");
}

// Every log line carries one, so it is written digit by digit: formatting through the locale was a
// large part of what a line cost in a copy of many small files.
QString TMainLog::TimeStamp(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    if (date.year() < 0 || date.year() > 9999)
        return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QString stamp(23, Qt::Uninitialized);
    QChar* at = stamp.data();
    const auto put = [&at](int value, int digits, char16_t after) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            at[i] = QChar(u'0' + value % 10);
        at += digits;
        if (after != 0)
            *at++ = QChar(after);
    };
    put(date.year(), 4, u'-');
    put(date.month(), 2, u'-');
    put(date.day(), 2, u' ');
    put(clock.hour(), 2, u':');
    put(clock.minute(), 2, u':');
    put(clock.second(), 2, u'.');
    put(clock.msec(), 3, 0);
    return stamp;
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
