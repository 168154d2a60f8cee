#include "CapacityProbe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <QRandomGenerator>

#include "OSError.h"

namespace {

// Samples over the claimed size: their spacing is the smallest power-of-two multiple of a block
// that keeps them this few.
constexpr qint64 TargetSamples = 4096;
// At most this much at the start of the device is written per round for wrapped blocks to land
// on; wraps at a multiple of the spacing land on sample 0 whatever the size.
constexpr qint64 MaxGuardBytes = qint64(16) << 20;
constexpr qint64 MaxRunBytes = qint64(1) << 20;
// A device that answers differently each time must not keep the bisection going.
constexpr int MaxRounds = 64;
constexpr quint64 Magic = 0x45424f5250584e44; // "DNXPROBE"

struct TFreeAligned {
    void operator()(char* p) const { std::free(p); }
};
using TBuffer = std::unique_ptr<char[], TFreeAligned>;

TBuffer Allocate(qint64 size) {
    return TBuffer(static_cast<char*>(std::aligned_alloc(size_t(ProbeBlockSize), size_t(size))));
}

quint64 Mix(quint64 x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The block names the run and its own offset at its start, and the rest follows from both, so
// that no block of another run or another offset, nor what the device held, can pass for it.
void FillBlock(char* block, quint64 key, qint64 offset) {
    quint64 words[ProbeBlockSize / 8];
    words[0] = Magic;
    words[1] = key;
    words[2] = quint64(offset);
    quint64 state = key ^ Mix(quint64(offset));
    for (size_t i = 3; i < std::size(words); ++i)
        words[i] = Mix(state += 0x9e3779b97f4a7c15ULL);
    std::memcpy(block, words, sizeof words);
}

// Blocks next to each other, read and written in one request.
struct TRun {
    qint64 Offset = 0;
    qint64 Size = 0;
    TBuffer Original;
    bool Readable = false;
    bool Written = false;
    bool WriteFailed = false;
};

class TProbe {
public:
    TProbe(IProbeDevice& device, const TProbeCallbacks& callbacks, quint64 key)
        : FDevice(device), FCallbacks(callbacks), FKey(key) {}

    TProbeResult Run() {
        Probe();
        // The estimate gives way to what was done.
        if (FCallbacks.Progress && FDone > 0)
            FCallbacks.Progress(FDone, FDone);
        return FResult;
    }

private:
    void Probe() {
        FResult.Claimed = FDevice.ClaimedSize();
        const qint64 blocks = FResult.Claimed / ProbeBlockSize;
        if (blocks <= 0) {
            FResult.Real = FResult.Claimed;
            return;
        }
        const qint64 end = blocks * ProbeBlockSize;
        qint64 spacing = ProbeBlockSize;
        while (end / spacing > TargetSamples)
            spacing *= 2;
        const qint64 guard = std::min({spacing, MaxGuardBytes, end});
        std::vector<qint64> first;
        for (qint64 offset = 0; offset < end; offset += spacing)
            first.push_back(offset);
        first.push_back(end - ProbeBlockSize);
        for (qint64 offset = 0; offset < guard; offset += ProbeBlockSize)
            first.push_back(offset);
        FTotal = 4 * (qint64(first.size()) + 2 * guard / ProbeBlockSize);
        if (!Round(first))
            return;
        for (int round = 0;; ++round) {
            const auto bad =
                std::find_if(FGood.begin(), FGood.end(), [](const auto& r) { return !r.second; });
            if (bad == FGood.end()) {
                FResult.Real = FResult.Claimed;
                return;
            }
            const qint64 hi = bad->first;
            qint64 lo = -ProbeBlockSize;
            for (auto it = FGood.begin(); it != bad; ++it)
                lo = it->first;
            if (hi - lo <= ProbeBlockSize || round == MaxRounds) {
                FResult.Real = hi;
                return;
            }
            if (!Round(Bisection(lo, hi)))
                return;
        }
    }

    // The middle block between the last good and the first bad one, and every block it would
    // land on if the device wrapped at a size between them.
    static std::vector<qint64> Bisection(qint64 lo, qint64 hi) {
        const qint64 middle = lo + (hi - lo) / ProbeBlockSize / 2 * ProbeBlockSize;
        std::vector<qint64> blocks{middle};
        const qint64 last = middle - lo - ProbeBlockSize;
        const qint64 from = std::max({qint64(0), middle - hi, last - MaxGuardBytes + ProbeBlockSize});
        for (qint64 offset = from; offset <= last; offset += ProbeBlockSize)
            blocks.push_back(offset);
        return blocks;
    }

    std::vector<TRun> Runs(std::vector<qint64> blocks) const {
        std::sort(blocks.begin(), blocks.end());
        blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
        std::vector<TRun> runs;
        for (const qint64 offset : blocks) {
            if (!runs.empty() && runs.back().Offset + runs.back().Size == offset &&
                runs.back().Size < MaxRunBytes)
                runs.back().Size += ProbeBlockSize;
            else
                runs.push_back({offset, ProbeBlockSize, nullptr});
        }
        return runs;
    }

    // Tests the blocks; false when the probe stops.
    bool Round(const std::vector<qint64>& blocks) {
        std::vector<TRun> runs = Runs(blocks);
        for (TRun& run : runs) {
            if (Cancelled())
                return false;
            run.Original = Allocate(run.Size);
            run.Readable = FDevice.Read(run.Offset, run.Original.get(), run.Size) == 0;
            // What cannot be read cannot be put back: it is not written, and counts as bad.
            if (!run.Readable)
                Mark(run, false);
            Step(run);
        }
        const TBuffer scratch = Allocate(MaxRunBytes);
        bool stopped = false;
        for (auto run = runs.rbegin(); run != runs.rend() && !stopped; ++run) {
            if (!run->Readable)
                continue;
            for (qint64 at = 0; at < run->Size; at += ProbeBlockSize)
                FillBlock(scratch.get() + at, FKey, run->Offset + at);
            run->Written = true;
            run->WriteFailed = FDevice.Write(run->Offset, scratch.get(), run->Size) != 0;
            Step(*run);
            stopped = Cancelled();
        }
        if (!stopped) {
            if (const int error = FDevice.Sync())
                stopped = Fail(error, QStringLiteral("cannot write out and drop the device's caches"));
        }
        if (!stopped)
            for (TRun& run : runs)
                if (run.Written)
                    ReadBack(run, scratch.get());
        return Restore(runs) && !stopped;
    }

    void ReadBack(TRun& run, char* data) {
        if (run.WriteFailed || FDevice.Read(run.Offset, data, run.Size) != 0) {
            Mark(run, false);
        } else {
            char expected[ProbeBlockSize];
            for (qint64 at = 0; at < run.Size; at += ProbeBlockSize) {
                FillBlock(expected, FKey, run.Offset + at);
                FGood[run.Offset + at] = std::memcmp(expected, data + at, ProbeBlockSize) == 0;
            }
        }
        Step(run);
    }

    // Written back in the order the patterns went, so that a block that wraps onto another ends
    // with the content both share.
    bool Restore(const std::vector<TRun>& runs) {
        bool restored = true;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            if (!run->Written)
                continue;
            if (const int error = FDevice.Write(run->Offset, run->Original.get(), run->Size))
                restored = Fail(error, QStringLiteral("cannot put back the %1 bytes at offset %2")
                                           .arg(run->Size)
                                           .arg(run->Offset));
            Step(*run);
        }
        if (const int error = FDevice.Sync(); error && restored)
            restored = Fail(error, QStringLiteral("cannot write out what was put back"));
        return restored;
    }

    void Mark(const TRun& run, bool good) {
        for (qint64 at = 0; at < run.Size; at += ProbeBlockSize)
            FGood[run.Offset + at] = good;
    }

    bool Fail(int error, const QString& text) {
        if (FResult.Error == 0) {
            FResult.Error = error;
            FResult.ErrorText = text + QStringLiteral(": ") + SysErrorMessage(error);
        }
        return false;
    }

    bool Cancelled() {
        if (!FResult.Cancelled && FCallbacks.Cancelled && FCallbacks.Cancelled())
            FResult.Cancelled = true;
        return FResult.Cancelled;
    }

    void Step(const TRun& run) {
        FDone += run.Size / ProbeBlockSize;
        FTotal = std::max(FTotal, FDone);
        if (FCallbacks.Progress)
            FCallbacks.Progress(FDone, FTotal);
    }

    IProbeDevice& FDevice;
    const TProbeCallbacks& FCallbacks;
    const quint64 FKey;
    TProbeResult FResult;
    // Every block tested so far: whether it read back as written.
    std::map<qint64, bool> FGood;
    qint64 FDone = 0;
    qint64 FTotal = 0;
};

} // namespace

TProbeResult ProbeCapacity(IProbeDevice& device, const TProbeCallbacks& callbacks) {
    return ProbeCapacity(device, callbacks, QRandomGenerator::system()->generate64());
}

TProbeResult ProbeCapacity(IProbeDevice& device, const TProbeCallbacks& callbacks, quint64 runKey) {
    return TProbe(device, callbacks, runKey).Run();
}

QString CapacityText(qint64 bytes) {
    return QStringLiteral("%1 bytes (%2 GB)").arg(bytes).arg(double(bytes) / 1e9, 0, 'f', 2);
}
