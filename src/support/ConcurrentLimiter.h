#pragma once

#include <QMutex>

// How many actions of one kind may run at once across the application. Any thread may ask for a
// slot, release it, or change the maximum; every operation holds the lock for its whole
// read-modify-write. There is no queue: a refused caller asks again later.
class TConcurrentLimiter {
public:
    // 0 means no limit.
    void SetMaxConcurrentActions(int value);
    // Takes a slot and returns true unless the maximum is reached.
    bool OKToStartAction();
    // Releases a slot taken by OKToStartAction.
    void FinishAction();
    int RunningActions() const;

private:
    mutable QMutex CriticalSection;
    int fMaxConcurrentActions = 1;
    int fNumConcurrentActions = 0;
};

// The application's limit on formats running at once; lives from start-up to exit.
TConcurrentLimiter& FormatLimiter();
