#pragma once

#include <QString>

#include "QelDateTime.h"

// Text utilities shared by every layer so that sizes, numbers, durations, cleaned names and
// joined paths read the same wherever they appear. Pure functions, safe on any thread; numbers
// follow the default QLocale, which the application sets once at start-up.

// "none", "512 bytes", "2KB", "1.5MB", "5GB": whole units without a space, decimals only where
// they carry information.
QString SizeText(qint64 size);
// Reads a size text or a plain byte count back; anything it cannot read gives 0.
qint64 ParseSizeText(const QString& text);
// The value with thousands separators; with decimals > 0, trailing zero decimals are dropped.
QString FormatNumber(double value, int decimals);
QString GroupedNumber(qint64 value);

// "m:ss" below one hour, else "h:nn:ss" (hours within the day), with ".zzz" on request.
QString ElapsedTimeText(double days, bool withMilliseconds);
// " in m:ss.zzz seconds" for the time since start.
QString ElapsedText(TDateTime start);

// Blank out the characters a path (or a file name) may not contain.
QString CleanPathText(const QString& text, bool compact);
QString CleanFileName(const QString& text, bool compact);
// Makes a volume label valid for the file system; the lenient form (strict false) keeps the
// blanks so that a label can be checked while it is typed.
QString CleanVolumeLabel(const QString& label, const QString& fileSystem, bool strict);
// Trimmed, with every run of spaces reduced to one.
QString CompactSpaces(const QString& text);

// Files that desktop systems leave behind on removable drives.
bool IsJunkFileName(const QString& fileName);
// Prefixes paths of 260 characters or more so that Windows-style APIs accept them.
QString LongPathName(const QString& path);

// Keeps a multi-line text on one line as "{#13}" and "{#10}".
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text);

// Joins with the separator style the parts already use: "/" for slash paths, else "\".
QString JoinPath(const QString& folder, const QString& name);

// ASCII letters only: "hELLO wORLD" becomes "Hello World".
QString ProperCase(const QString& text);

// Takes the first field off text and returns it; text keeps the rest.
QString NextField(const QString& separator, QString& text);
// n > 0 counts fields from the left, n < 0 from the right, n = 0 gives the whole text.
QString GetField(const QString& separator, const QString& text, int n);
QString AppendWithSeparator(const QString& text, const QString& separator, const QString& item);
// Adds prefix and suffix unless the text is empty or already wrapped in them.
QString WrapText(const QString& prefix, const QString& text, const QString& suffix);
bool StartsText(const QString& prefix, const QString& text);

// The same text as text.toCaseFolded(); plain ASCII text (most paths) is folded without the
// Unicode tables, and comes back shared when it holds no capital.
QString CaseFolded(const QString& text);
// The same text as text.toLower(), the same way.
QString LowerCased(const QString& text);
// The same answer as a case-insensitive QString::compare giving 0; identical texts answer
// without folding.
bool SameTextIgnoringCase(QStringView a, QStringView b);
