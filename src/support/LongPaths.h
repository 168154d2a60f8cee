#pragma once

#include <QString>

// Opens a host path of any length, as open(2) would: a path longer than the system's limit is
// walked from its start in pieces below the limit, each opened beneath the folder before it.
// Returns the descriptor (close-on-exec), or -1 with errno set. Safe on any thread.
int OpenHostPath(const QString& path, int flags);
// Whether the path names a folder (links followed), however long it is.
bool IsHostFolder(const QString& path);
