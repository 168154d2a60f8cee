/*
 * Stores one optional callback each for error and debug lines; a line is passed on only while its
 * hook is set.
 */
#include "QelLogHooks.h"

namespace {
TQelLogHook& ErrorHook() {
    static TQelLogHook hook;
    return hook;
}
TQelLogHook& DebugHook() {
    static TQelLogHook hook;
    return hook;
}
} // namespace

void SetQelErrorLogHook(TQelLogHook hook) {
    ErrorHook() = std::move(hook);
}
void SetQelDebugLogHook(TQelLogHook hook) {
    DebugHook() = std::move(hook);
}

void QelErrorLog(const QString& text) {
    // An empty std::function tests false, so lines sent before a hook is set are dropped.
    if (ErrorHook())
        ErrorHook()(text);
}

void QelDebugLog(const QString& text) {
    if (DebugHook())
        DebugHook()(text);
}
