#pragma once

#include <QByteArray>
#include <QString>

// The two clip formats: a WAV file of 22050 Hz, 16-bit, mono samples, and an MPEG audio file.
// Safe on any thread.

// A complete WAV file holding samples (16-bit little-endian mono at 22050 Hz).
QByteArray WavFileBytes(const QByteArray& samples);
// The playing time in milliseconds of an MP3 file that starts with an MPEG audio frame (after an
// optional ID3v2 tag); -1 when the file is missing or is not such a file.
qint64 Mp3DurationMs(const QString& fileName);
