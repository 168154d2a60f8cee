/*
 * Runs a worker thread that hashes the source items of a verify pass ahead of it. The pass reports
 * its position through Reached, which wakes the worker. The worker walks the index list, subtracts
 * the bytes of items the pass has gone past, and waits while more than a window lies ahead. Items
 * the pass has already reached are skipped. The destructor sets the stop flag under the lock,
 * wakes the worker and joins it, so the thread ends before the object is gone.
 */
#include "SourceHashAhead.h"

#include <exception>

#include "VelmoCopyDataMod.h"

// FThread is the last member, so the thread starts only after every field that Run reads has been
// set.
TSourceHashAhead::TSourceHashAhead(const TVelmoProject& project, std::vector<int> indexes, qint64 windowBytes)
    : FProject(project), FIndexes(std::move(indexes)), FWindowBytes(windowBytes), FThread([this] { Run(); }) {
}

TSourceHashAhead::~TSourceHashAhead() {
    {
        const std::lock_guard lock(FLock);
        FStop = true;
    }
    FMoved.notify_all();
    FThread.join();
}

void TSourceHashAhead::Reached(int index) {
    {
        const std::lock_guard lock(FLock);
        FReached = index;
    }
    FMoved.notify_all();
}

qint64 TSourceHashAhead::HashedBytes(int index) const {
    const qint64 count = FProject.BytesToCompare(index);
    return count < 0 ? FProject.SourceItem(index).FileSize : count;
}

void TSourceHashAhead::Run() {
    // Bytes of the items from the one the pass is at up to the one to hash next.
    std::size_t unpassed = 0;
    qint64 ahead = 0;
    for (std::size_t next = 0; next < FIndexes.size(); ++next) {
        {
            std::unique_lock lock(FLock);
            for (;;) {
                if (FStop)
                    return;
                while (unpassed < next && FIndexes[unpassed] < FReached)
                    ahead -= HashedBytes(FIndexes[unpassed++]);
                if (ahead <= FWindowBytes)
                    break;
                FMoved.wait(lock);
            }
            if (FIndexes[next] < FReached) {
                unpassed = next + 1;
                continue;
            }
        }
        ahead += HashedBytes(FIndexes[next]);
        try {
            FProject.GetSourceFileHash(FIndexes[next]);
        } catch (const std::exception&) {
            // The pass hashes it again itself and reports what fails.
        }
    }
}
