/*
 * Converts typed INI values to and from locale-independent text. Dates and times are TDateTime day
 * counts from 1899-12-30, with the time as the fraction of a day. Split and Join move between that
 * number and a calendar date plus a wall-clock time, and every date and time parser and writer
 * goes through them. Integers accept decimal or hexadecimal forms and are checked against the int
 * range before conversion.
 */
#include "QelIniValues.h"

#include <cmath>
#include <limits>

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

namespace {

constexpr qint64 MsPerDay = 86400000;
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss.zzz");

// Day 0 of the TDateTime count.
QDate EpochDate() {
    return QDate(1899, 12, 30);
}

// Empty text fails; there is no sign, and hexadecimal letters pass only in base 16.
bool IsDigits(const QString& text, int base) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hex))
            return false;
    }
    return true;
}

// Calendar day and wall-clock time of the value without any time-zone arithmetic, so that
// every value, daylight-saving gaps included, has exactly one text.
struct TDayAndTime {
    QDate Date;
    QTime Time;
};

// For 1.5, days is 1 and ms is 43200000, so the result is 1899-12-31 at 12:00:00.000. A fraction
// that rounds up to a whole day is carried into the next date.
TDayAndTime Split(TDateTime value) {
    qint64 days = static_cast<qint64>(std::floor(value));
    qint64 ms = std::llround((value - static_cast<double>(days)) * MsPerDay);
    if (ms >= MsPerDay) {
        ++days;
        ms -= MsPerDay;
    }
    return {EpochDate().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

TDateTime Join(const QDate& date, const QTime& time) {
    return static_cast<double>(EpochDate().daysTo(date)) +
           static_cast<double>(time.msecsSinceStartOfDay()) / MsPerDay;
}

} // namespace

std::optional<int> ParseIniInteger(const QString& text) {
    QString digits = text;
    int base = 10;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
        digits = digits.mid(2);
        base = 16;
    } else if (digits.startsWith(u'$')) {
        digits = digits.mid(1);
        base = 16;
    }
    bool negative = false;
    // A sign is taken only in decimal, so "$-1" fails IsDigits.
    if (base == 10 && (digits.startsWith(u'+') || digits.startsWith(u'-'))) {
        negative = digits.startsWith(u'-');
        digits = digits.mid(1);
    }
    if (!IsDigits(digits, base))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    constexpr qulonglong Max = std::numeric_limits<int>::max();
    // A negative number may reach one past int max, so "-2147483648" is accepted.
    if (!ok || magnitude > Max + (negative ? 1 : 0))
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<qlonglong>(magnitude)) : static_cast<int>(magnitude);
}

std::optional<double> ParseIniFloat(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<TDateTime> ParseIniDate(const QString& text) {
    const QDate date = QDate::fromString(text, DateFormat);
    if (!date.isValid())
        return std::nullopt;
    return Join(date, QTime(0, 0));
}

std::optional<TDateTime> ParseIniDateTime(const QString& text) {
    const qsizetype space = text.indexOf(u' ');
    // Without a space the text is a date alone, at midnight.
    if (space < 0)
        return ParseIniDate(text);
    const auto date = ParseIniDate(text.left(space));
    const auto time = ParseIniTime(text.mid(space + 1));
    if (!date || !time)
        return std::nullopt;
    // The time is a fraction on day 0, so adding it to the date's day count gives the full value.
    return *date + *time;
}

std::optional<TDateTime> ParseIniTime(const QString& text) {
    // Formats are tried from the longest, and the first valid parse wins.
    static const QStringList formats{TimeFormat, QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
    for (const QString& format : formats) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return Join(EpochDate(), time);
    }
    return std::nullopt;
}

std::optional<QByteArray> ParseIniBinary(const QString& text) {
    // Odd lengths are rejected; empty text gives an empty array.
    if (text.size() % 2 != 0 || (!text.isEmpty() && !IsDigits(text, 16)))
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

QString IniFloatText(double value) {
    // The shortest text that reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString IniDateText(TDateTime value) {
    return Split(value).Date.toString(DateFormat);
}

QString IniDateTimeText(TDateTime value) {
    const TDayAndTime split = Split(value);
    return split.Date.toString(DateFormat) + u' ' + split.Time.toString(TimeFormat);
}

QString IniTimeText(TDateTime value) {
    return Split(value).Time.toString(TimeFormat);
}

QString IniBinaryText(const QByteArray& value) {
    return QString::fromLatin1(value.toHex().toUpper());
}
