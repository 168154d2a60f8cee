#pragma once

#include <functional>

#include <QString>

// Where the support library sends log lines. The main window installs both hooks at start-up:
// the error hook writes to the main log, the debug hook to the main log in debugging mode only.
// Without a hook the lines are dropped. Set the hooks on the GUI thread before workers start;
// the hooks themselves are called on the GUI thread.
using TQelLogHook = std::function<void(const QString&)>;

void SetQelErrorLogHook(TQelLogHook hook);
void SetQelDebugLogHook(TQelLogHook hook);

void QelErrorLog(const QString& text);
void QelDebugLog(const QString& text);
