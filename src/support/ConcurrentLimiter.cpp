/*
 * Counts running actions of one kind under a mutex. A caller that gets true from OKToStartAction
 * must call FinishAction once later. The shared FormatLimiter starts with a maximum of one.
 */
#include "ConcurrentLimiter.h"

#include <QMutexLocker>

void TConcurrentLimiter::SetMaxConcurrentActions(int value) {
    const QMutexLocker lock(&CriticalSection);
    fMaxConcurrentActions = value;
}

bool TConcurrentLimiter::OKToStartAction() {
    const QMutexLocker lock(&CriticalSection);
    if (fMaxConcurrentActions != 0 && fNumConcurrentActions >= fMaxConcurrentActions)
        return false;
    fNumConcurrentActions += 1;
    return true;
}

void TConcurrentLimiter::FinishAction() {
    const QMutexLocker lock(&CriticalSection);
    fNumConcurrentActions -= 1;
}

int TConcurrentLimiter::RunningActions() const {
    const QMutexLocker lock(&CriticalSection);
    return fNumConcurrentActions;
}

TConcurrentLimiter& FormatLimiter() {
    // Made on the first call.
    static TConcurrentLimiter limiter;
    return limiter;
}
