/*
 * Lets concurrent callers share flushes: each caller either runs a flush itself or waits until a
 * flush that started after its arrival has ended, and then returns that flush's result. ForDevice
 * keeps one combiner per device for the whole process.
 */
#include "FlushCombiner.h"

#include <map>
#include <memory>

int TFlushCombiner::Flush(const std::function<int()>& flush) {
    std::unique_lock lock(FLock);
    // A flush under way may have begun before this caller wrote: only the next one covers it.
    const std::uint64_t needed = FStarted + 1;
    while (FEndedCount < needed) {
        if (FRunning) {
            FEnded.wait(lock);
            continue;
        }
        FRunning = true;
        const std::uint64_t mine = ++FStarted;
        // Released during the flush so that later callers can register and wait.
        lock.unlock();
        const int result = flush();
        lock.lock();
        FRunning = false;
        FEndedCount = mine;
        FLastResult = result;
        FEnded.notify_all();
    }
    return FLastResult;
}

TFlushCombiner& TFlushCombiner::ForDevice(dev_t device) {
    static std::mutex lock;
    static std::map<dev_t, std::unique_ptr<TFlushCombiner>> combiners;
    const std::lock_guard guard(lock);
    std::unique_ptr<TFlushCombiner>& combiner = combiners[device];
    if (!combiner)
        combiner = std::make_unique<TFlushCombiner>();
    return *combiner;
}
