/*
 * Fake probe drive that claims more room than it stores. Blocks are addressed modulo the stored
 * size. Unwritten blocks read back a fixed pattern derived from their physical position, and
 * written blocks are kept in a map. The drive's kind chooses what happens past the stored size.
 * TFakeProbeDevices records every device asked for and hands out views onto the one drive.
 */
#include "FakeProbeDrive.h"

#include <cerrno>
#include <cstring>

#include "OSError.h"

namespace {

// The byte depends on the block number and its offset in the block; for example, block 1, byte 2
// gives 31 + 14 = 45.
void OldContent(qint64 physical, char* data) {
    for (qint64 i = 0; i < ProbeBlockSize; ++i)
        data[i] = char((physical / ProbeBlockSize * 31 + i * 7) & 0xff);
}

// Forwards to the one fake drive, which outlives what the job holds.
class TDriveView : public IProbeDevice {
public:
    explicit TDriveView(TFakeProbeDrive& drive) : FDrive(drive) {}
    qint64 ClaimedSize() const override { return FDrive.ClaimedSize(); }
    int Read(qint64 offset, char* data, qint64 size) override { return FDrive.Read(offset, data, size); }
    int Write(qint64 offset, const char* data, qint64 size) override {
        return FDrive.Write(offset, data, size);
    }
    int Sync() override { return FDrive.Sync(); }

private:
    TFakeProbeDrive& FDrive;
};

} // namespace

TFakeProbeDrive::TFakeProbeDrive(qint64 claimed, qint64 stored, TKind kind)
    : FClaimed(claimed), FStored(stored), FKind(kind) {}

int TFakeProbeDrive::Read(qint64 offset, char* data, qint64 size) {
    // The loop steps in whole ProbeBlockSize blocks, so offset and size are taken as block
    // multiples.
    for (qint64 at = 0; at < size; at += ProbeBlockSize) {
        const qint64 logical = offset + at;
        // Past the stored size, kFailsReads fails the whole read with EIO, kLosesWrites reads
        // zeros, and other kinds wrap.
        if (logical >= FStored && FKind == kFailsReads)
            return EIO;
        if (logical >= FStored && FKind == kLosesWrites)
            std::memset(data + at, 0, ProbeBlockSize);
        else
            Block(logical % FStored, data + at);
    }
    return 0;
}

int TFakeProbeDrive::Write(qint64 offset, const char* data, qint64 size) {
    ++Writes;
    // Failing writes are counted too. With FailWritesFrom 2, writes one and two succeed and every
    // later one fails.
    if (FailWritesFrom >= 0 && Writes > FailWritesFrom)
        return EIO;
    for (qint64 at = 0; at < size; at += ProbeBlockSize) {
        const qint64 logical = offset + at;
        // Only kWraps keeps blocks past the stored size, overwriting the wrapped block; other
        // kinds drop them.
        if (logical >= FStored && FKind != kWraps)
            continue;
        FWritten[logical % FStored].assign(data + at, data + at + ProbeBlockSize);
    }
    return 0;
}

// Lists written blocks whose content differs from the initial pattern; a block rewritten with its
// old bytes is not listed.
std::vector<qint64> TFakeProbeDrive::Changed() const {
    std::vector<qint64> changed;
    std::vector<char> old(ProbeBlockSize);
    for (const auto& [physical, block] : FWritten) {
        OldContent(physical, old.data());
        if (block != old)
            changed.push_back(physical);
    }
    return changed;
}

void TFakeProbeDrive::Block(qint64 physical, char* data) const {
    const auto written = FWritten.find(physical);
    if (written == FWritten.end())
        OldContent(physical, data);
    else
        std::memcpy(data, written->second.data(), ProbeBlockSize);
}

std::unique_ptr<IProbeDevice> TFakeProbeDevices::Open(const QString& path) {
    return OpenDriveOf(path);
}

std::unique_ptr<IProbeDevice> TFakeProbeDevices::OpenDriveOf(const QString& device) {
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FOpened << device;
    }
    // The device is recorded before the refusal, so a refused open still shows in Opened.
    if (Refusal != 0)
        throw EOSError(Refusal, device + QStringLiteral(" is refused: ") + SysErrorMessage(Refusal));
    return std::make_unique<TDriveView>(FDrive);
}

QStringList TFakeProbeDevices::Opened() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FOpened;
}
