#pragma once

#include <QString>
#include <QStringList>

class TVelmoProject;

// Checks made before a job deletes or formats anything on a destination. Paths are compared in
// their canonical form (links resolved, no "." or ".."), so no spelling of a path hides it.
// Stateless; any thread.

// The canonical form of a path with a trailing "/"; a path that does not exist keeps its cleaned
// absolute form.
QString CanonicalFolder(const QString& path);

// The first source of the project that the destination holds or lies inside: a source folder of
// its file specs, or the folder of a planned source file. Empty when there is none.
QString OverlappingSource(const TVelmoProject& project, const QString& destination);

// The home folders of the accounts of this host and of the running user.
QStringList HomeFolders();

// Why a destination must never be emptied or formatted: it is the root file system, or it is or
// holds one of the home folders. Empty when neither.
QString ProtectedFolderReason(const QString& destination, const QStringList& homeFolders);
