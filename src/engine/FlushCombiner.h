#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include <sys/types.h>

// Flushes that serve whoever asked before they began: jobs writing to one file system at once
// share a flush instead of each waiting for its own after the others' (each would write out the
// same dirty data and commit the same journal again).
class TFlushCombiner {
public:
    // Returns once a flush that began after this call has ended, with its result; runs it on
    // this thread when none is under way.
    int Flush(const std::function<int()>& flush);

    // The combiner of a device, shared by everything in this process that flushes it.
    static TFlushCombiner& ForDevice(dev_t device);

private:
    std::mutex FLock;
    std::condition_variable FEnded;
    std::uint64_t FStarted = 0;
    std::uint64_t FEndedCount = 0;
    bool FRunning = false;
    int FLastResult = 0;
};
