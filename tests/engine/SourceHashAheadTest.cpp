#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include "FileHash.h"
#include "SourceHashAhead.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

constexpr qint64 FileBytes = 1000;

// Six planned sources of FileBytes each, hashed whole, with a count of the hashes begun per source.
class SourceHashAheadTest : public testing::Test {
protected:
    SourceHashAheadTest() : FBegun(Files) {
        FProject.FVerifyFileHash = 3;
        FProject.FHashMethod = 3;
        for (int i = 0; i < Files; ++i) {
            const QString name = QStringLiteral("%1.mp3").arg(i);
            const QString path = FDir.Write(name, QByteArray(FileBytes, char('a' + i)));
            FProject.FSourceList.push_back(
                std::make_unique<TSourceRec>(0, path, name, FileBytes, 0, "", false, false));
        }
        FProject.FOnHashSource = [this](int index) {
            const std::lock_guard lock(FLock);
            ++FBegun[size_t(index)];
            ++FTotal;
            if (index > FPassAt)
                FMostAhead = std::max(FMostAhead, (index - FPassAt) * FileBytes);
            FCounted.notify_all();
        };
    }

    static std::vector<int> AllIndexes() { return {0, 1, 2, 3, 4, 5}; }

    bool WaitForTotal(int total) {
        std::unique_lock lock(FLock);
        return FCounted.wait_for(lock, std::chrono::seconds(10), [&] { return FTotal >= total; });
    }

    static constexpr int Files = 6;
    TTempDir FDir;
    TVelmoProject FProject{"Ahead"};
    std::mutex FLock;
    std::condition_variable FCounted;
    std::vector<int> FBegun;
    int FTotal = 0;
    // Where the test's pass is, and the most bytes a hash was begun ahead of it.
    int FPassAt = 0;
    qint64 FMostAhead = 0;
};

// The pass and the thread share one hash per source, the thread begins none beyond its window,
// and a source that cannot be read is left for the pass to report.
TEST_F(SourceHashAheadTest, EachSourceIsHashedOnceWithinTheWindow) {
    for (const qint64 window : {qint64(0), FileBytes * 2, qint64(1) << 30}) {
        SCOPED_TRACE(window);
        for (const auto& item : FProject.FSourceList)
            item->FileHash.clear();
        std::fill(FBegun.begin(), FBegun.end(), 0);
        FPassAt = 0;
        FMostAhead = 0;
        const QString missing = FProject.SourceItem(2).SourcePath + ".gone";
        QFile::rename(FProject.SourceItem(2).SourcePath, missing);
        {
            TSourceHashAhead ahead(FProject, AllIndexes(), window);
            for (int i = 0; i < Files; ++i) {
                {
                    const std::lock_guard lock(FLock);
                    FPassAt = i;
                }
                ahead.Reached(i);
                if (i == 2) {
                    EXPECT_THROW(FProject.GetSourceFileHash(i), std::system_error);
                    continue;
                }
                EXPECT_EQ(FProject.GetSourceFileHash(i),
                          HashFileContent(FProject.SourceItem(i).SourcePath, -1, 3));
            }
        }
        QFile::rename(missing, FProject.SourceItem(2).SourcePath);
        for (int i = 0; i < Files; ++i) {
            if (i != 2) {
                EXPECT_EQ(FBegun[size_t(i)], 1) << i;
            }
        }
        // A source is begun once the ones from the pass's up to it fit the window.
        EXPECT_LE(FMostAhead, window + FileBytes);
    }
}

// Waiting at its window, the thread moves on as the pass does, and stops when dropped.
TEST_F(SourceHashAheadTest, WaitsAtItsWindowAndStopsWhenDropped) {
    std::optional<TSourceHashAhead> ahead(std::in_place, FProject, AllIndexes(), FileBytes * 3 / 2);
    // Each wait gives a thread that ignored its window the time to show it.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    ASSERT_TRUE(WaitForTotal(2));
    settle();
    ahead->Reached(1);
    ASSERT_TRUE(WaitForTotal(3));
    settle();
    ahead.reset();
    EXPECT_EQ(FBegun, (std::vector<int>{1, 1, 1, 0, 0, 0}));
}

} // namespace
