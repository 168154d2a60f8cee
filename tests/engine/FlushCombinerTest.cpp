/*
 * Tests TFlushCombiner::Flush, which runs a given flush function and returns its result. While one
 * flush runs, callers that arrive share a single later flush and all get its result. The first
 * test holds the first flush on a condition variable so that five more callers pile up behind it.
 * The second test hammers the combiner from 8 threads. It stamps every call and flush with a
 * shared counter to check that each call is covered by a flush that began after it.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FlushCombiner.h"

namespace {

// Callers that arrive while a flush runs share the next one, and all get its result.
TEST(FlushCombiner, CallersDuringAFlushShareTheNextOne) {
    TFlushCombiner combiner;
    std::mutex lock;
    std::condition_variable changed;
    bool firstRunning = false;
    bool releaseFirst = false;
    std::atomic<int> flushes = 0;
    const auto flush = [&] {
        // Only the first flush blocks and returns 0; every later flush returns EIO, so a caller's
        // result shows which flush served it.
        if (flushes.fetch_add(1) > 0)
            return EIO;
        std::unique_lock guard(lock);
        firstRunning = true;
        changed.notify_all();
        changed.wait(guard, [&] { return releaseFirst; });
        return 0;
    };

    int firstResult = -1;
    std::thread first([&] { firstResult = combiner.Flush(flush); });
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return firstRunning; });
    }
    constexpr int Later = 5;
    std::vector<int> results(Later, -1);
    std::vector<std::thread> later;
    for (int i = 0; i < Later; ++i)
        later.emplace_back([&, i] { results[size_t(i)] = combiner.Flush(flush); });
    // Gives the later callers the time to reach their wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        const std::lock_guard guard(lock);
        releaseFirst = true;
    }
    changed.notify_all();
    first.join();
    for (std::thread& t : later)
        t.join();

    // Six callers and only two flushes: the held one, plus one shared by all five later callers.
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(results, std::vector<int>(Later, EIO));
}

// Whatever the timing, every caller returns only after a flush that began after it asked.
TEST(FlushCombiner, EveryCallerIsCoveredByAFlushThatBeganAfterIt) {
    TFlushCombiner combiner;
    // Each fetch_add hands out a unique, rising stamp, so the begin and end points of calls and
    // flushes can be ordered.
    std::atomic<int> clock = 0;
    struct TSpan {
        int Begin = 0;
        int End = 0;
    };
    std::mutex lock;
    std::vector<TSpan> flushSpans;
    const auto flush = [&] {
        TSpan span;
        span.Begin = clock.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        span.End = clock.fetch_add(1);
        const std::lock_guard guard(lock);
        flushSpans.push_back(span);
        return 0;
    };
    constexpr int Threads = 8;
    constexpr int Calls = 20;
    std::vector<std::vector<TSpan>> callSpans(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int c = 0; c < Calls; ++c) {
                TSpan span;
                span.Begin = clock.fetch_add(1);
                combiner.Flush(flush);
                span.End = clock.fetch_add(1);
                callSpans[size_t(t)].push_back(span);
            }
        });
    for (std::thread& t : threads)
        t.join();

    for (const auto& spans : callSpans)
        for (const TSpan& call : spans) {
            bool covered = false;
            for (const TSpan& f : flushSpans)
                covered = covered || (call.Begin < f.Begin && f.End < call.End);
            EXPECT_TRUE(covered) << call.Begin << ".." << call.End;
        }
}

} // namespace
