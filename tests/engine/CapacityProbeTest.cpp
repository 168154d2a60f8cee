#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "CapacityProbe.h"

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

// A drive in memory that claims Claimed bytes and stores Stored: an address past what it stores
// wraps onto an earlier block, or its write is lost and it reads as zeros (or fails). Blocks hold
// made-up old content until written, so that what the probe leaves behind can be compared.
class TFakeDrive : public IProbeDevice {
public:
    enum TKind { kWraps, kLosesWrites, kFailsReads };

    TFakeDrive(qint64 claimed, qint64 stored, TKind kind = kWraps)
        : FClaimed(claimed), FStored(stored), FKind(kind) {}

    qint64 ClaimedSize() const override { return FClaimed; }
    int Read(qint64 offset, char* data, qint64 size) override {
        for (qint64 at = 0; at < size; at += ProbeBlockSize) {
            const qint64 logical = offset + at;
            if (logical >= FStored && FKind == kFailsReads)
                return EIO;
            if (logical >= FStored && FKind == kLosesWrites)
                std::memset(data + at, 0, ProbeBlockSize);
            else
                Block(logical % FStored, data + at);
        }
        return 0;
    }
    int Write(qint64 offset, const char* data, qint64 size) override {
        ++Writes;
        if (FailWritesFrom >= 0 && Writes > FailWritesFrom)
            return EIO;
        for (qint64 at = 0; at < size; at += ProbeBlockSize) {
            const qint64 logical = offset + at;
            if (logical >= FStored && FKind != kWraps)
                continue;
            std::vector<char>& block = FWritten[logical % FStored];
            block.assign(data + at, data + at + ProbeBlockSize);
        }
        return 0;
    }
    int Sync() override { return SyncError; }

    // The blocks whose content is not what the drive held before.
    std::vector<qint64> Changed() const {
        std::vector<qint64> changed;
        std::vector<char> old(ProbeBlockSize);
        for (const auto& [physical, block] : FWritten) {
            OldContent(physical, old.data());
            if (block != old)
                changed.push_back(physical);
        }
        return changed;
    }

    qint64 FailWritesFrom = -1;
    int SyncError = 0;
    qint64 Writes = 0;

private:
    static void OldContent(qint64 physical, char* data) {
        for (qint64 i = 0; i < ProbeBlockSize; ++i)
            data[i] = char((physical / ProbeBlockSize * 31 + i * 7) & 0xff);
    }
    void Block(qint64 physical, char* data) const {
        const auto written = FWritten.find(physical);
        if (written == FWritten.end())
            OldContent(physical, data);
        else
            std::memcpy(data, written->second.data(), ProbeBlockSize);
    }

    qint64 FClaimed;
    qint64 FStored;
    TKind FKind;
    std::unordered_map<qint64, std::vector<char>> FWritten;
};

struct TProbeCase {
    const char* Name;
    qint64 Claimed;
    qint64 Stored;
    TFakeDrive::TKind Kind;
};

class CapacityProbeTest : public testing::TestWithParam<TProbeCase> {};

TEST_P(CapacityProbeTest, FindsWhatTheDriveStoresAndLeavesItAsItWas) {
    const TProbeCase& c = GetParam();
    TFakeDrive drive(c.Claimed, c.Stored, c.Kind);
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    const TProbeResult result = ProbeCapacity(drive, {[&](qint64 done, qint64 total) {
                                                          EXPECT_GE(done, lastDone);
                                                          lastDone = done;
                                                          lastTotal = total;
                                                      },
                                                      {}});
    ASSERT_TRUE(result.Finished()) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Claimed, c.Claimed);
    // A wrap or a lost write is found at the exact block where storage ends.
    EXPECT_EQ(result.Real, std::min(c.Stored, c.Claimed));
    EXPECT_EQ(result.Genuine(), c.Stored >= c.Claimed);
    EXPECT_TRUE(drive.Changed().empty());
    EXPECT_EQ(lastDone, lastTotal);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, CapacityProbeTest,
    testing::Values(
        TProbeCase{"Honest", 512 * MiB, 512 * MiB, TFakeDrive::kWraps},
        TProbeCase{"HonestOddSize", 256 * MiB + 3 * ProbeBlockSize, 256 * MiB + 3 * ProbeBlockSize,
                   TFakeDrive::kWraps},
        TProbeCase{"WrapsAt48MiB", 512 * MiB, 48 * MiB, TFakeDrive::kWraps},
        // Between two samples: only the blocks at the start show the wrap.
        TProbeCase{"WrapsOffTheSampleGrid", 512 * MiB, 48 * MiB + 3 * ProbeBlockSize, TFakeDrive::kWraps},
        TProbeCase{"Claims64GBHolds8GiB", 64'000'000'000, 8 * GiB, TFakeDrive::kWraps},
        TProbeCase{"HoldsLittle", 1 * GiB, 3 * MiB, TFakeDrive::kWraps},
        TProbeCase{"LosesWrites", 1 * GiB, 100 * MiB, TFakeDrive::kLosesWrites},
        TProbeCase{"FailsReadsPastItsEnd", 1 * GiB, 300 * MiB + 5 * ProbeBlockSize, TFakeDrive::kFailsReads}),
    [](const testing::TestParamInfo<TProbeCase>& info) { return std::string(info.param.Name); });

TEST(CapacityProbe, ACancelledProbePutsBackWhatItWrote) {
    TFakeDrive drive(512 * MiB, 48 * MiB);
    int polls = 0;
    const TProbeResult result = ProbeCapacity(drive, {{}, [&polls] { return ++polls > 5000; }});
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Genuine());
    EXPECT_GT(drive.Writes, 0);
    EXPECT_TRUE(drive.Changed().empty());
}

TEST(CapacityProbe, FailuresEndTheProbeWithTheirReason) {
    {
        TFakeDrive drive(64 * MiB, 64 * MiB);
        drive.SyncError = EIO;
        const TProbeResult result = ProbeCapacity(drive);
        EXPECT_EQ(result.Error, EIO);
        EXPECT_FALSE(result.Genuine());
        EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("caches")));
    }
    {
        // The patterns go on; putting back the old content fails.
        TFakeDrive drive(64 * MiB, 64 * MiB);
        drive.FailWritesFrom = 1000;
        const TProbeResult result = ProbeCapacity(drive);
        EXPECT_EQ(result.Error, EIO);
        EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("put back"))) << result.ErrorText.toStdString();
    }
}

TEST(CapacityProbe, CapacityTextCountsAsDriveMakersDo) {
    EXPECT_EQ(CapacityText(536870912), QStringLiteral("536870912 bytes (0.54 GB)"));
    EXPECT_EQ(CapacityText(64'000'000'000), QStringLiteral("64000000000 bytes (64.00 GB)"));
}

} // namespace
