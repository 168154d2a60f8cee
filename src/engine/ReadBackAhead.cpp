/*
 * Prepares destination files ahead of a verify pass's read-back. Reached moves the pass's position
 * through the index-sorted list and takes away the window share of files left behind. It then
 * prepares further files until those ahead fill a window. AskedBytes later tells the pass how much
 * of a prepared file was already requested from the medium.
 */
#include "ReadBackAhead.h"

#include <algorithm>
#include <limits>

#include <fcntl.h>

TReadBackAhead::TReadBackAhead(const TDestinationDir& dest, std::vector<TFile> files, qint64 windowBytes)
    : FDest(dest), FFiles(std::move(files)), FWindowBytes(windowBytes), FPrepared(FFiles.size()) {}

void TReadBackAhead::Reached(int index) {
    while (FReached < FFiles.size() && FFiles[FReached].Index < index) {
        // Only files already prepared had their bytes added to FAheadBytes, so only they are taken
        // away.
        if (FReached < FNext)
            FAheadBytes -= std::min(FFiles[FReached].Bytes, FWindowBytes);
        ++FReached;
    }
    FNext = std::max(FNext, FReached);
    // The file at the pass's own position is always prepared, even when the window is full. Each
    // file counts at most one window, so a single huge file cannot keep the others from being
    // prepared.
    while (FNext < FFiles.size() && (FNext == FReached || FAheadBytes < FWindowBytes)) {
        Prepare(FNext);
        FAheadBytes += std::min(FFiles[FNext].Bytes, FWindowBytes);
        ++FNext;
    }
}

qint64 TReadBackAhead::AskedBytes(int index) const {
    const auto at = std::lower_bound(FFiles.begin(), FFiles.end(), index,
                                     [](const TFile& file, int wanted) { return file.Index < wanted; });
    if (at == FFiles.end() || at->Index != index || !FPrepared[size_t(at - FFiles.begin())])
        return -1;
    // With an 8 MiB window, a 5 MiB file gives the largest qint64 (all of it was asked) and a 20
    // MiB file gives 8 MiB.
    return at->Bytes <= FWindowBytes ? std::numeric_limits<qint64>::max() : FWindowBytes;
}

// A file that cannot be reached is left to the pass, which reports it.
void TReadBackAhead::Prepare(size_t at) {
    const TFile& file = FFiles[at];
    int folder = -1;
    QString name;
    TFd fd;
    if (FFolder.Open(FDest, file.Planned, folder, name) != 0 || FDest.OpenFileForRead(folder, name, fd) != 0)
        return;
    ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(fd.Get(), 0, std::min(file.Bytes, FWindowBytes), POSIX_FADV_WILLNEED);
    FPrepared[at] = true;
}
