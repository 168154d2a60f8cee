#pragma once

#include <QString>

#include "QelDateTime.h"

// Text and time helpers that look at the file system. Safe on any thread.

// The system's text for an errno value.
QString SysErrorMessage(int code);
// The file's modification time, or 0 when there is no such file.
TDateTime FileAgeOrZero(const QString& fileName);
// Gives target the modification time of source; false when either cannot be reached.
bool CopyFileDate(const QString& source, const QString& target);
// A short name for a source spec: "Album\Track01.mp3" for a file, "Album\" for
// "…\Album\*.mp3", "Tale" for a folder. "/" and "\" both separate.
QString PathDisplayName(const QString& path);
