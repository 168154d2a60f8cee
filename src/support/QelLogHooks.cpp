#include "QelLogHooks.h"

namespace {
TQelLogHook& MainHook() {
    static TQelLogHook hook;
    return hook;
}
TQelLogHook& ErrorHook() {
    static TQelLogHook hook;
    return hook;
}
TQelLogHook& DebugHook() {
    static TQelLogHook hook;
    return hook;
}
} // namespace

void SetQelMainLogHook(TQelLogHook hook) {
    MainHook() = std::move(hook);
}
void SetQelErrorLogHook(TQelLogHook hook) {
    ErrorHook() = std::move(hook);
}
void SetQelDebugLogHook(TQelLogHook hook) {
    DebugHook() = std::move(hook);
}

void QelMainLog(const QString& text) {
    if (MainHook())
        MainHook()(text);
}

void QelErrorLog(const QString& text) {
    if (ErrorHook())
        ErrorHook()(text);
}

void QelDebugLog(const QString& text) {
    if (DebugHook())
        DebugHook()(text);
}
