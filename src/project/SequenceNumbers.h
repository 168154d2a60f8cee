#pragma once

#include <QString>

// Sequence numbers that make a player's name order equal the planned order: numbered folder
// paths and file names, removal of an earlier six-digit prefix, counters that wrap after 999.
// Pure functions, safe on any thread.

// How numbers are written: six-digit folder plus file numbers (else three and three), and the
// number in front of the name (else the number alone).
struct TSequenceStyle {
    bool SixDigit = false;
    bool Before = false;
};

// n in decimal, padded on the left with "0" to at least 3 characters ("0-1" for -1).
QString Pad3(int n);
// The next counter value: after 999 comes 0.
int AdvanceSequence(int n);
// pad3(d1), then pad3(d2) when d2 > 0 and pad3(d3) when also d3 > 0 (nothing when d1 <= 0),
// then pad3(n).
QString SequenceDigits(int d1, int d2, int d3, int n);
// Removes a prefix of six digits giving a number above 0 followed by "_"; anything else stays.
QString StripSequencePrefix(const QString& s);
// How many leading components two backslash paths share (components trimmed); one less when
// the first differing component is a smaller integer than before. Identical folders give the
// number of their components.
int FolderChangeLevel(const QString& prev, const QString& cur);
// Numbers the first levels of a folder path (as many as the ids in use: d1, d2, d3 above 0);
// deeper components keep their names.
QString NumberFolderPath(int d1, int d2, int d3, const QString& path, const TSequenceStyle& style);
QString NumberFileName(int d1, int d2, int d3, int n, const QString& name, const TSequenceStyle& style);
