#pragma once

#include <utility>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "QelDateTime.h"
#include "VelmoCopyDataMod.h"

// Reading source folders the way projects describe them. Patterns use "*" (any run of
// characters) and "?" (one character) and ignore letter case; a trailing ".*" may also match
// nothing, so "*.*" matches every name. A name without wildcards names one entry exactly, as
// paths do on this host. Safe on any thread.

bool HasWildcard(const QString& text);
bool MatchesNamePattern(const QString& name, const QString& pattern);

// A file time (seconds since 1970 UTC) as the plan keeps it: local time, seconds rounded down to
// an even number.
TDateTime DosFileTime(qint64 secondsSinceEpoch);

// One entry of a folder as a scan sees it.
struct TDirEntry {
    QString Name;
    bool IsDir = false;
    qint64 Size = 0;
    TDateTime Time = 0;
};

// What a listing met but could not list: names that are not valid UTF-8 (they have no text
// that opens them again: their text would be that of another name, its U+FFFD twin), shown with
// their invalid bytes escaped ("\xFF"), and entries the system would not let it read, with the
// system's error (an empty name: the folder itself).
struct TListTrouble {
    QStringList NotUtf8;
    QList<std::pair<QString, int>> Unreadable;
};

// The files and folders of folder whose names match pattern, in the order the file system gives
// them. Hidden entries (names starting with a dot) only with includeHidden; FIFOs, sockets,
// devices and broken links never; a link to a folder never either, so that a scan cannot run
// in a circle. The folder's path may be of any length. With trouble given, what it met and could
// not list goes there, a file it may not read included.
QList<TDirEntry> ListFolder(const QString& folder, const QString& pattern, bool includeHidden,
                            TListTrouble* trouble = nullptr);

// Appends a record for every file matching Path (or Path joined with FileName when FileName is
// not empty), hidden files included, ordered by name within each folder; with Recurse, the
// matching subfolders too. List is never cleared here.
void LoadFileRecList(TFileRecList& List, const QString& Path, const QString& FileName, bool Recurse);
