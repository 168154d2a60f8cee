#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "QelDateTime.h"

// Text forms of typed INI values, independent of the locale. Dates and times are wall-clock
// values: "yyyy-MM-dd", "HH:mm:ss.zzz" and "yyyy-MM-dd HH:mm:ss.zzz". Parsers take trimmed text
// and give nothing for a malformed value.

// Decimal with optional sign, or hexadecimal after "0x", "0X" or "$"; must fit an int.
std::optional<int> ParseIniInteger(const QString& text);
std::optional<double> ParseIniFloat(const QString& text);
// "yyyy-MM-dd".
std::optional<TDateTime> ParseIniDate(const QString& text);
// "yyyy-MM-dd", optionally followed by a space and a time as ParseIniTime accepts.
std::optional<TDateTime> ParseIniDateTime(const QString& text);
// "HH:mm", "HH:mm:ss" or "HH:mm:ss.zzz"; the result is the fraction of a day.
std::optional<TDateTime> ParseIniTime(const QString& text);
// Hexadecimal digits, two per byte.
std::optional<QByteArray> ParseIniBinary(const QString& text);

QString IniFloatText(double value);
QString IniDateText(TDateTime value);
QString IniDateTimeText(TDateTime value);
QString IniTimeText(TDateTime value);
QString IniBinaryText(const QByteArray& value);
