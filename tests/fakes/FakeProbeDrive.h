#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include <QStringList>

#include "CapacityProbe.h"

// A drive in memory that claims Claimed bytes and stores Stored: an address past what it stores
// wraps onto an earlier block, or its write is lost and it reads as zeros, or its read fails.
// Blocks hold made-up old content until written, so that what the probe leaves behind can be
// compared. Stored is a multiple of ProbeBlockSize: the fake keeps whole blocks. One thread at a
// time.
class TFakeProbeDrive : public IProbeDevice {
public:
    enum TKind { kWraps, kLosesWrites, kFailsReads };

    TFakeProbeDrive(qint64 claimed, qint64 stored, TKind kind = kWraps);

    qint64 ClaimedSize() const override { return FClaimed; }
    int Read(qint64 offset, char* data, qint64 size) override;
    int Write(qint64 offset, const char* data, qint64 size) override;
    int Sync() override { return SyncError; }

    // The blocks whose content is not what the drive held before.
    std::vector<qint64> Changed() const;

    // Writes after this many fail; -1: none.
    qint64 FailWritesFrom = -1;
    int SyncError = 0;
    qint64 Writes = 0;

private:
    void Block(qint64 physical, char* data) const;

    qint64 FClaimed;
    qint64 FStored;
    TKind FKind;
    std::unordered_map<qint64, std::vector<char>> FWritten;
};

// Hands out one fake drive for every device, or refuses with an error. Any thread.
class TFakeProbeDevices : public IProbeDevices {
public:
    explicit TFakeProbeDevices(TFakeProbeDrive& drive) : FDrive(drive) {}
    // Set: every open is refused with this errno.
    int Refusal = 0;
    std::unique_ptr<IProbeDevice> Open(const QString& path) override;
    std::unique_ptr<IProbeDevice> OpenDriveOf(const QString& device) override;
    // The devices asked for.
    QStringList Opened() const;

private:
    TFakeProbeDrive& FDrive;
    mutable std::mutex FLock;
    QStringList FOpened;
};
