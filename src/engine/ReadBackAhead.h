#pragma once

#include <vector>

#include <QString>

#include "DestinationDir.h"

// Asks the medium ahead for the destination files a verify pass is about to read back, so that
// their reads overlap the hashing of the files before them instead of waiting for it. Each file
// is prepared once, in the pass's order: its cached pages are dropped, so what the pass reads
// comes from the medium, and its first bytes are requested. Files are prepared while the ones
// from the pass's own up to them hold less than a window of bytes. Used on the pass's thread.
class TReadBackAhead {
public:
    struct TFile {
        int Index;       // the source item the pass knows it by
        QString Planned; // its planned path below the destination
        qint64 Bytes;    // what the pass reads of it
    };

    // The files come in the pass's order, by rising index.
    TReadBackAhead(const TDestinationDir& dest, std::vector<TFile> files, qint64 windowBytes);

    // The pass is about to read this source item's file: it and those ahead of it are prepared.
    void Reached(int index);
    // How much of the item's file was asked of the medium (all of it: the largest qint64), or -1
    // when it was not prepared. Dropping a prepared file's pages again would discard what the
    // medium already delivered, and asking again for what was asked costs a call for nothing.
    qint64 AskedBytes(int index) const;

private:
    void Prepare(size_t at);

    const TDestinationDir& FDest;
    const std::vector<TFile> FFiles;
    const qint64 FWindowBytes;
    std::vector<bool> FPrepared; // by position in FFiles
    size_t FReached = 0;         // the position of the pass
    size_t FNext = 0;            // the first position not yet prepared
    qint64 FAheadBytes = 0;      // of the prepared files from the pass's position on
    TPlannedFolder FFolder;
};
