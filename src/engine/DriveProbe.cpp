/*
 * Runs the capacity probe step of a drive job. It refuses when the host lacks raw drive access,
 * and skips when the path is not a whole removable volume apart from the system disk. Otherwise it
 * unmounts the volume and runs ProbeCapacity on the raw device, feeding progress and cancellation
 * back through callbacks. It remounts the volume before judging the result.
 */
#include "DriveThread.h"

#include <QElapsedTimer>

#include "CapacityProbe.h"
#include "DriveUtils.h"
#include "IVolumeServices.h"
#include "OSError.h"
#include "VelmoCopyDataMod.h"

// RunJob and ComputeProgressTotal both read this, so the probe's weight is in the progress total
// exactly when the step runs.
bool TDriveCopyThread::ProbesCapacity() const {
    return FProject && FProject->FProbeCapacity && FDriveStates.Contains(dsCopying);
}

void TDriveCopyThread::ProbeDrive() {
    SetState(dsTesting);
    const QString line = QStringLiteral("Capacity probe of ") + DrivePath;
    if (!FVolumes || !FFormatRunner || !FProbeDevices) {
        Refuse(line + QStringLiteral(" [FAILED] Refused: this host offers no raw access to drives"),
               dsFailed);
        return;
    }
    // Folders and fixed disks hold no counterfeit flash; the system's disk is never written raw.
    if (!IsFormattable(*FVolumes, DrivePath)) {
        LogMain(line + QStringLiteral(" skipped: it is not a whole removable volume apart from the system"),
                -1);
        // A skipped probe still adds its weight, so the bar can reach the total counted for it.
        AdvanceProgress(ProbeProgressWeight);
        return;
    }
    const QString device = FVolumes->Locate(DrivePath)->Volume.Source;
    // The file system must not write while its blocks are borrowed.
    if (const int error = UnmountOwnVolume(device)) {
        LogMain(QStringLiteral("Unmount ") + DrivePath, error);
        Refuse(line + QStringLiteral(" [FAILED] Refused: the volume could not be unmounted"), dsFailed);
        return;
    }
    TProbeResult result;
    QString refusal;
    QElapsedTimer clock;
    clock.start();
    try {
        const std::unique_ptr<IProbeDevice> drive = FProbeDevices->OpenDriveOf(device);
        const qint64 start = ProgressCount;
        result = ProbeCapacity(*drive, {[this, start](qint64 done, qint64 total) {
                                            // Multiplying before dividing keeps integer precision:
                                            // a quarter of the blocks done adds a quarter of
                                            // ProbeProgressWeight to start.
                                            ProgressCount = start + ProbeProgressWeight * done / total;
                                            ReportProgress();
                                        },
                                        [this] { return Terminated(); }});
        // Reached only when ProbeCapacity returns without throwing; this fixes the count at the
        // full weight however far the callbacks got.
        ProgressCount = start + ProbeProgressWeight;
    } catch (const EOSError& e) {
        // The refusal is reported only after the remount below, so a throwing probe never leaves
        // the volume unmounted.
        refusal = QString::fromUtf8(e.what());
    }
    // The remount is tried whatever the probe did, and its failure outranks every verdict below.
    if (!RemountOwnVolume(device)) {
        Refuse(QStringLiteral("Drive ") + DrivePath +
                   QStringLiteral(" [FAILED] The probed volume could not be mounted again"),
               dsFailed);
        return;
    }
    if (!refusal.isEmpty()) {
        Refuse(line + QStringLiteral(" [FAILED] Refused: ") + refusal, dsFailed);
    } else if (result.Error != 0) {
        Refuse(line + QStringLiteral(" [FAILED] ") + result.ErrorText, dsFailed);
    } else if (result.Finished() && !result.Genuine()) {
        Refuse(line + QStringLiteral(" [FAILED] Counterfeit drive: it claims ") +
                   CapacityText(result.Claimed) + QStringLiteral(" but stores only ") +
                   CapacityText(result.Real),
               dsFailed);
        // The row gets both sizes only for a counterfeit verdict. A result that neither finished
        // nor failed logs nothing here.
        SyncRow([&result](IDriveRow& row) { row.CapacityProbed(result.Claimed, result.Real); });
    } else if (result.Finished()) {
        LogMain(
            line + QStringLiteral(": it stores all the ") + CapacityText(result.Claimed) +
                QStringLiteral(" it claims, probed in %1 s").arg(double(clock.elapsed()) / 1000, 0, 'f', 1),
            0);
        ReportProgress();
    }
}
