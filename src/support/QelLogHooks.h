#pragma once

#include <functional>

#include <QString>

// Where the lower layers send log lines. The main window installs the hooks at start-up: the
// main-log hook and the error hook write to the main log, the debug hook to the main log in
// debugging mode only.
// Without a hook the lines are dropped. Set the hooks on the GUI thread before workers start;
// the hooks themselves are called on the GUI thread.
using TQelLogHook = std::function<void(const QString&)>;

void SetQelMainLogHook(TQelLogHook hook);
void SetQelErrorLogHook(TQelLogHook hook);
void SetQelDebugLogHook(TQelLogHook hook);

void QelMainLog(const QString& text);
void QelErrorLog(const QString& text);
void QelDebugLog(const QString& text);
