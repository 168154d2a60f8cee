#pragma once

#include <QByteArray>
#include <QString>

// What a test reads back from a WAV file: the format chunk's fields and the sample data.
struct TWavClip {
    bool Valid = false;
    int Format = 0;
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    QByteArray Samples;

    double Seconds() const;
};

// Walks the RIFF chunks; Valid only with a "fmt " chunk, a "data" chunk and sizes that fit the file.
TWavClip ReadWavClip(const QString& fileName);
