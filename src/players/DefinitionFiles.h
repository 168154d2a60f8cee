#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class TQelIniFile;

// Reading and merging the ".ctl" definition files. Overlays in the shared data folder can make
// every destination receive any file the operator can read, so an overlay that someone other
// than root or the current user could have written is refused. Start-up only; no state.

// A store filled from the file and bound to no file, so that it is never written back; a missing
// file gives an empty store. byBom: a byte-order mark picks the encoding (UTF-8 without one);
// otherwise the file is UTF-8 with an optional signature.
std::unique_ptr<TQelIniFile> ReadDefinitionFile(const QString& fileName, bool byBom);

// Full paths of the files (not folders) in folder whose names match the wildcard pattern,
// regardless of letter case, sorted without regard to letter case.
QStringList FindDefinitionFiles(const QString& folder, const QString& pattern);

// Why an overlay must not be merged: owned by a user other than root and the current one, or
// writable by group or others. Empty when it may be merged.
QString OverlayRefusal(const QString& fileName);

// Writes every key of every accepted overlay in the shared data folder matching pattern into
// store, in sorted file order, so a later overlay wins. Returns one main-log line per refused
// overlay.
QStringList MergeDefinitionFiles(TQelIniFile& store, const QString& pattern);
