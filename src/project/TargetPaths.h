#pragma once

#include <string>

#include <QString>
#include <QStringView>

// Pieces and order of planned target paths: relative to a destination root, backslash-separated,
// a folder entry ending with a backslash. Pure functions, safe on any thread.

// The folder part with its trailing backslash; "" for an entry in the root.
QString TargetDirOf(const QString& path);
// What follows the last backslash; "" for a folder entry.
QString TargetNameOf(const QString& path);
// The extension with its dot ("" when the name has none).
QString TargetExtOf(const QString& path);
// The k-th component (from 1) of a path, trimmed; "" when there are fewer.
QString TargetComponent(const QString& path, int k);
// Takes the first component off path (trimmed) and returns it; path keeps the rest, and an
// exhausted path gives "".
QString TakeFirstComponent(QString& path);

// The order of the planned-file list: a folder's own entries come before those of its
// subfolders, and names compare with ASCII letters folded to upper case. Folder parts that
// differ only in letter case count as one folder, as they are on the destinations, so that
// the order stays a proper sort order.
int CompareTargetPaths(QStringView A, QStringView B);
// Bytes that, compared in order as std::string compares them, sort paths as CompareTargetPaths
// does. Sorting many paths by their keys spares finding the folder part and folding at every
// comparison.
std::string TargetSortKey(QStringView path);

// The name just before x: the last letter or digit that can step down does (a digit 1-9 or a
// letter B-Z, b-z), and every "0", "A" or "a" after it wraps to "9", "Z" or "z"; other characters
// stay. A name of only wrapping characters ("000") wraps whole ("999") and so sorts after x.
QString DecName(const QString& x);

// Whether the name has an audio or video extension.
bool IsTrackName(QStringView name);

// Whether writing the path stays inside the destination root: no empty, "." or ".." component,
// no leading separator, no drive, no control character. Either slash counts as a separator,
// since both become one on the host. "" (the root itself) is safe; one trailing backslash marks
// a folder entry.
bool IsSafeTargetPath(const QString& path);
