/*
 * String helpers for sizes, numbers, durations, file names, paths and separated fields. Numbers
 * and sizes are written through a per-thread copy of the user's locale with group separators
 * forced on, which FormatNumber, GroupedNumber and the size parser share. SizeText picks a unit
 * and a number of decimals from the magnitude, and ParseSizeText reads such texts back. The
 * cleaning functions blank out characters from fixed sets, and the field functions split on a
 * separator and trim around it. Case folding takes a fast path for pure ASCII text and leaves
 * other text to Qt.
 */
#include "QelStrings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QLocale>
#include <QStringList>

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;
constexpr double MsPerDay = 86400000.0;

// Each set extends the one before: names add both slashes, and FAT labels add further punctuation.
const QString InvalidPathChars = QStringLiteral("\t\n\r:?*<>\"|");
const QString InvalidNameChars = InvalidPathChars + QStringLiteral("/\\");
const QString InvalidFatLabelChars = InvalidNameChars + QStringLiteral(".,;+=[]");
const QString InvalidLabelChars = QStringLiteral("\t\n\r");
// Separated by '|'; IsJunkFileName matches whole names, ignoring case.
const QString JunkFileNames = QStringLiteral("Thumbs.db|._.DS_Store|.DS_Store");

// The user's locale, but always with thousands separators: the C locale leaves them out. Made
// once per thread and default locale: every size in a log line needs it.
struct TGroupingLocale {
    QLocale Locale;
    // Writes its numbers with the digits 0 to 9: a number below a thousand then reads as it does
    // in plain digits.
    bool PlainDigits = true;
};

// Rebuilt only when this thread's default locale differs from the one it was made from. Clearing
// OmitGroupSeparator makes groups show even where the default locale's options drop them.
const TGroupingLocale& GroupingLocaleData() {
    thread_local std::optional<QLocale> madeFrom;
    thread_local TGroupingLocale grouping;
    const QLocale current;
    if (!madeFrom || current != *madeFrom) {
        madeFrom = current;
        grouping.Locale = current;
        grouping.Locale.setNumberOptions(current.numberOptions() & ~QLocale::OmitGroupSeparator);
        // Writes 9876543210 and strips the separators; a locale with other digit shapes fails the
        // comparison.
        grouping.PlainDigits =
            grouping.Locale.toString(qint64(9876543210)).remove(grouping.Locale.groupSeparator()) ==
            QLatin1String("9876543210");
    }
    return grouping;
}

const QLocale& GroupingLocale() {
    return GroupingLocaleData().Locale;
}

// Plain digits first, so that definition files read the same in every locale; then the user's
// grouping, so that a size text such as "1,000KB" reads back.
std::optional<qint64> ParseInteger(const QString& text) {
    bool ok = false;
    qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        value = GroupingLocale().toLongLong(text, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The count must fit 32 bits, so multiplying by at most GiB stays well inside qint64. "5" with MiB
// gives 5242880; unreadable or out-of-range text gives 0.
qint64 ParseUnitCount(const QString& text, qint64 unit) {
    const std::optional<qint64> count = ParseInteger(text.trimmed());
    if (!count || *count < std::numeric_limits<qint32>::min() || *count > std::numeric_limits<qint32>::max())
        return 0;
    return *count * unit;
}

// Character for character, so the length never changes.
QString BlankOut(const QString& text, const QString& chars) {
    QString result = text;
    for (QChar& c : result)
        if (chars.contains(c))
            c = u' ';
    return result;
}

QString TrimLeft(const QString& text) {
    qsizetype start = 0;
    // isSpace also counts tabs and other Unicode blanks, not only ' '.
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

QString TrimRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

bool IsAsciiUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}
bool IsAsciiLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}

// Lower-cases plain ASCII text itself, and hands any other text to the Unicode way.
template <typename TUnicodeWay> QString AsciiLowered(const QString& text, TUnicodeWay unicodeWay) {
    // constData, not utf16: utf16 reallocates a literal's storage in place, which races when
    // threads share the literal.
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Skips the part that needs no change; text already lower-case ASCII is returned as it came.
    while (i < size && from[i] < 0x80 && !IsAsciiUpper(from[i]))
        ++i;
    if (i == size)
        return text;
    QString lowered(size, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(lowered.data());
    std::copy(from, from + i, to);
    for (; i < size; ++i) {
        const char16_t c = from[i];
        // The first non-ASCII unit abandons the partial copy and hands the whole original text to
        // unicodeWay.
        if (c >= 0x80)
            return unicodeWay(text);
        to[i] = IsAsciiUpper(c) ? char16_t(c + (u'a' - u'A')) : c;
    }
    return lowered;
}

} // namespace

QString SizeText(qint64 size) {
    // Unsigned, so that the most negative size has a magnitude too.
    const quint64 magnitude = size < 0 ? 0 - static_cast<quint64>(size) : static_cast<quint64>(size);
    const double value = static_cast<double>(size);
    // 1536 is at least KiB, so 1.5 rounds to "2KB"; 1572864 gives "1.5MB". Gigabytes show two
    // decimals below 100 GiB, one below 1000 GiB and none above. Negative sizes keep their sign
    // through value.
    if (magnitude == 0)
        return QStringLiteral("none");
    if (magnitude < KiB)
        return QString::number(size) + QStringLiteral(" bytes");
    if (magnitude < MiB)
        return FormatNumber(value / KiB, 0) + QStringLiteral("KB");
    if (magnitude < GiB)
        return FormatNumber(value / MiB, 1) + QStringLiteral("MB");
    if (magnitude < 100 * GiB)
        return FormatNumber(value / GiB, 2) + QStringLiteral("GB");
    if (magnitude < 1000 * GiB)
        return FormatNumber(value / GiB, 1) + QStringLiteral("GB");
    return FormatNumber(value / GiB, 0) + QStringLiteral("GB");
}

qint64 ParseSizeText(const QString& text) {
    // Lower-cased first, so "KB" and "Kb" both match. Suffixes are tried as gb, mb, kb, then
    // bytes, and a bare number counts as bytes.
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == u"0" || t == u"none")
        return 0;
    // "1,000KB" leaves "1,000"; plain parsing fails, and a locale grouping with ',' reads 1000,
    // giving 1024000.
    if (t.endsWith(u"gb"))
        return ParseUnitCount(t.chopped(2), GiB);
    if (t.endsWith(u"mb"))
        return ParseUnitCount(t.chopped(2), MiB);
    if (t.endsWith(u"kb"))
        return ParseUnitCount(t.chopped(2), KiB);
    if (t.endsWith(u"bytes"))
        return ParseInteger(t.chopped(5).trimmed()).value_or(0);
    return ParseInteger(t).value_or(0);
}

QString FormatNumber(double value, int decimals) {
    decimals = std::max(decimals, 0);
    // Rounded here, half away from zero, so that 1.5 shows as 2 whatever the formatter prefers.
    const double scale = std::pow(10.0, decimals);
    // With one decimal, 1.25 scales to 12.5, rounds to 13 and gives 1.3.
    const double rounded = std::round(value * scale) / scale;
    const TGroupingLocale& grouping = GroupingLocaleData();
    // Every copied file's log line carries a size: the common small whole number is written
    // without the locale's machinery where the locale would write it the same.
    if (decimals == 0 && grouping.PlainDigits && rounded >= 0 && rounded < 1000)
        return QString::number(qint64(rounded));
    const QLocale& locale = grouping.Locale;
    QString text = locale.toString(rounded, 'f', decimals);
    if (decimals > 0) {
        const QString zero = locale.zeroDigit();
        const QString point = locale.decimalPoint();
        // zeroDigit and decimalPoint are strings, so they are chopped by their length; 2.0 with
        // two decimals gives "2.00", then "2".
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString GroupedNumber(qint64 value) {
    return GroupingLocale().toString(value);
}

QString ElapsedTimeText(double days, bool withMilliseconds) {
    // A clock set back gives a negative duration, which has no sensible text.
    const qint64 ms = std::max<qint64>(0, std::llround(days * MsPerDay));
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QChar zero = u'0';
    QString text = hours == 0 ? QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, zero)
                              : QStringLiteral("%1:%2:%3")
                                    .arg(hours % 24)
                                    .arg(minutes, 2, 10, zero)
                                    .arg(seconds % 60, 2, 10, zero);
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, zero);
    return text;
}

QString ElapsedText(TDateTime start) {
    // Now() minus start is the duration in days.
    return QStringLiteral(" in ") + ElapsedTimeText(Now() - start, true) + QStringLiteral(" seconds");
}

QString CleanPathText(const QString& text, bool compact) {
    const QString result = BlankOut(text, InvalidPathChars);
    // compact also trims and merges runs of spaces after blanking.
    return compact ? CompactSpaces(result) : result;
}

QString CleanFileName(const QString& text, bool compact) {
    const QString result = BlankOut(text, InvalidNameChars);
    return compact ? CompactSpaces(result) : result;
}

QString CleanVolumeLabel(const QString& label, const QString& fileSystem, bool strict) {
    // Any file system name containing "FAT", in any case, picks the FAT set and the 11-character
    // cut; the others allow 32.
    const bool fat = fileSystem.toUpper().contains(u"FAT");
    QString result = BlankOut(label, fat ? InvalidFatLabelChars : InvalidLabelChars);
    if (strict)
        result = CompactSpaces(result);
    result = result.left(fat ? 11 : 32);
    // The cut may end on a blank, which a reload of the saved label would drop.
    return strict ? result.trimmed() : result;
}

// Only ' ' runs are merged; tabs and other blanks stay as they are.
QString CompactSpaces(const QString& text) {
    const QString trimmed = text.trimmed();
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed)
        if (c != u' ' || !result.endsWith(u' '))
            result += c;
    return result;
}

bool IsJunkFileName(const QString& fileName) {
    // The list is split again on every call.
    return JunkFileNames.split(u'|').contains(fileName, Qt::CaseInsensitive);
}

QString LongPathName(const QString& path) {
    // Paths of 260 characters or more get the "\\?\" prefix; shorter ones return unchanged.
    return path.size() >= 260 ? QStringLiteral("\\\\?\\") + path : path;
}

QString EscapeLineBreaks(const QString& text) {
    // Each CR becomes "{#13}" and each LF "{#10}", so the text fits on one line;
    // UnescapeLineBreaks reverses this.
    return QString(text).replace(u'\r', QStringLiteral("{#13}")).replace(u'\n', QStringLiteral("{#10}"));
}

QString UnescapeLineBreaks(const QString& text) {
    return QString(text)
        .replace(QStringLiteral("{#13}"), QStringLiteral("\r"))
        .replace(QStringLiteral("{#10}"), QStringLiteral("\n"));
}

QString JoinPath(const QString& folder, const QString& name) {
    // An empty part gives the other part unchanged.
    if (name.isEmpty())
        return folder;
    if (folder.isEmpty())
        return name;
    // A folder already ending in a separator or ':' is joined directly: "C:" and "x" give "C:x".
    if (folder.endsWith(u'\\') || folder.endsWith(u'/') || folder.endsWith(u':'))
        return folder + name;
    // '/' is used only when a '/' appears and no backslash does: "/home/u" and "a" give
    // "/home/u/a", and a mix of both gets a backslash.
    const bool slashStyle =
        (folder.contains(u'/') || name.contains(u'/')) && !folder.contains(u'\\') && !name.contains(u'\\');
    return folder + (slashStyle ? u'/' : u'\\') + name;
}

// "hELLO wORLD" gives "Hello World". Only ASCII letters change, and only ' ' starts a word.
QString ProperCase(const QString& text) {
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        char16_t c = result.at(i).unicode();
        const bool startsWord = i == 0 || result.at(i - 1) == u' ';
        if (IsAsciiUpper(c) && !startsWord)
            c += u'a' - u'A';
        else if (IsAsciiLower(c) && startsWord)
            c -= u'a' - u'A';
        result[i] = QChar(c);
    }
    return result;
}

// Separator "," and text "a , b,c" return "a" and leave "b,c". Without a separator the whole
// trimmed text is returned and text is emptied.
QString NextField(const QString& separator, QString& text) {
    // An empty separator would never consume anything.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        const QString field = text.trimmed();
        text.clear();
        return field;
    }
    const QString field = TrimRight(text.left(at));
    text = TrimLeft(text.mid(at + separator.size()));
    return field;
}

// n counts from 1, negative n counts from the end and 0 returns the text untouched. ",", "a, b ,c"
// and -1 give "c"; an out-of-range n gives "".
QString GetField(const QString& separator, const QString& text, int n) {
    if (n == 0)
        return text;
    QStringList fields;
    QString rest = text;
    bool more = true;
    while (more) {
        // Checked before NextField, so the final pass takes the remaining text as the last field.
        more = !separator.isEmpty() && rest.contains(separator);
        fields += NextField(separator, rest);
    }
    return fields.value(n > 0 ? n - 1 : fields.size() + n);
}

// The separator is added only when both parts are non-empty.
QString AppendWithSeparator(const QString& text, const QString& separator, const QString& item) {
    if (text.isEmpty())
        return item;
    if (item.isEmpty())
        return text;
    return text + separator + item;
}

QString WrapText(const QString& prefix, const QString& text, const QString& suffix) {
    // Empty text and text already carrying both prefix and suffix are returned unchanged.
    if (text.isEmpty() || (text.startsWith(prefix) && text.endsWith(suffix)))
        return text;
    return prefix + text + suffix;
}

// The prefix comes first in the argument order, and case is ignored.
bool StartsText(const QString& prefix, const QString& text) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Used for comparison ids such as INI section names; CaseFolded folds non-ASCII text, LowerCased
// lower-cases it.
QString CaseFolded(const QString& text) {
    return AsciiLowered(text, [](const QString& t) { return t.toCaseFolded(); });
}

QString LowerCased(const QString& text) {
    return AsciiLowered(text, [](const QString& t) { return t.toLower(); });
}

bool SameTextIgnoringCase(QStringView a, QStringView b) {
    // Equal views return at once, before the case-insensitive compare.
    return a == b || a.compare(b, Qt::CaseInsensitive) == 0;
}
