/*
 * Tests the capacity probe on a fake drive that claims one size but stores another. Past what it
 * stores, the drive wraps around, loses writes or fails reads. For each parameter case, the probe
 * must report the claimed and real sizes, put back every block it changed, and give progress that
 * never decreases and ends at its total. Separate tests cover a cancel, a failed sync, failed
 * writes while restoring, and the decimal GB text.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "CapacityProbe.h"
#include "FakeProbeDrive.h"

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

// One drive: the size it claims, the bytes it really stores and how it misbehaves past them.
struct TProbeCase {
    const char* Name;
    qint64 Claimed;
    qint64 Stored;
    TFakeProbeDrive::TKind Kind;
};

class CapacityProbeTest : public testing::TestWithParam<TProbeCase> {};

TEST_P(CapacityProbeTest, FindsWhatTheDriveStoresAndLeavesItAsItWas) {
    const TProbeCase& c = GetParam();
    TFakeProbeDrive drive(c.Claimed, c.Stored, c.Kind);
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    const TProbeResult result = ProbeCapacity(drive, {[&](qint64 done, qint64 total) {
                                                          // Progress must never go back, and the last values
                                                          // are kept to check that the final call reports done
                                                          // equal to total.
                                                          EXPECT_GE(done, lastDone);
                                                          lastDone = done;
                                                          lastTotal = total;
                                                      },
                                                      {}});
    ASSERT_TRUE(result.Finished()) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Claimed, c.Claimed);
    // A wrap or a lost write is found at the exact block where storage ends.
    EXPECT_EQ(result.Real, std::min(c.Stored, c.Claimed));
    // Genuine holds exactly when the drive stores at least what it claims. Real is the smaller of
    // the two sizes, for example 48 MiB for a 512 MiB drive that wraps at 48 MiB.
    EXPECT_EQ(result.Genuine(), c.Stored >= c.Claimed);
    // Changed() lists the blocks whose content differs from before the probe, so an empty list
    // means every block written was restored.
    EXPECT_TRUE(drive.Changed().empty());
    EXPECT_EQ(lastDone, lastTotal);
}

// The sizes that are three probe blocks off a round boundary check that the end of storage is
// found exactly. 64000000000 is a decimal 64 GB claim against 8 GiB stored.
INSTANTIATE_TEST_SUITE_P(
    Drives, CapacityProbeTest,
    testing::Values(TProbeCase{"Honest", 512 * MiB, 512 * MiB, TFakeProbeDrive::kWraps},
                    TProbeCase{"HonestOddSize", 256 * MiB + 3 * ProbeBlockSize,
                               256 * MiB + 3 * ProbeBlockSize, TFakeProbeDrive::kWraps},
                    TProbeCase{"WrapsAt48MiB", 512 * MiB, 48 * MiB, TFakeProbeDrive::kWraps},
                    // Between two samples: only the blocks at the start show the wrap.
                    TProbeCase{"WrapsOffTheSampleGrid", 512 * MiB, 48 * MiB + 3 * ProbeBlockSize,
                               TFakeProbeDrive::kWraps},
                    TProbeCase{"Claims64GBHolds8GiB", 64'000'000'000, 8 * GiB, TFakeProbeDrive::kWraps},
                    TProbeCase{"HoldsLittle", 1 * GiB, 3 * MiB, TFakeProbeDrive::kWraps},
                    TProbeCase{"LosesWrites", 1 * GiB, 100 * MiB, TFakeProbeDrive::kLosesWrites},
                    TProbeCase{"FailsReadsPastItsEnd", 1 * GiB, 300 * MiB + 5 * ProbeBlockSize,
                               TFakeProbeDrive::kFailsReads}),
    [](const testing::TestParamInfo<TProbeCase>& info) { return std::string(info.param.Name); });

TEST(CapacityProbe, ACancelledProbePutsBackWhatItWrote) {
    TFakeProbeDrive drive(512 * MiB, 48 * MiB);
    int polls = 0;
    // The cancel check answers yes from its 5001st call on. By then the probe has written blocks,
    // which must still be put back.
    const TProbeResult result = ProbeCapacity(drive, {{}, [&polls] { return ++polls > 5000; }});
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Genuine());
    EXPECT_GT(drive.Writes, 0);
    EXPECT_TRUE(drive.Changed().empty());
}

TEST(CapacityProbe, FailuresEndTheProbeWithTheirReason) {
    {
        TFakeProbeDrive drive(64 * MiB, 64 * MiB);
        drive.SyncError = EIO;
        // A failing sync ends the probe with EIO, and the error text speaks of caches.
        const TProbeResult result = ProbeCapacity(drive);
        EXPECT_EQ(result.Error, EIO);
        EXPECT_FALSE(result.Genuine());
        EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("caches")));
    }
    {
        // The patterns go on; putting back the old content fails.
        TFakeProbeDrive drive(64 * MiB, 64 * MiB);
        // From the 1000th write on, every write fails. The probe ends with EIO, and the error text
        // says that putting back failed.
        drive.FailWritesFrom = 1000;
        const TProbeResult result = ProbeCapacity(drive);
        EXPECT_EQ(result.Error, EIO);
        EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("put back"))) << result.ErrorText.toStdString();
    }
}

TEST(CapacityProbe, CapacityTextCountsAsDriveMakersDo) {
    // Drive makers count decimal gigabytes: 536870912 / 10^9 = 0.5369, shown as 0.54, and
    // 64000000000 gives 64.00.
    EXPECT_EQ(CapacityText(536870912), QStringLiteral("536870912 bytes (0.54 GB)"));
    EXPECT_EQ(CapacityText(64'000'000'000), QStringLiteral("64000000000 bytes (64.00 GB)"));
}

} // namespace
