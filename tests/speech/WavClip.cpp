/*
 * Reads a WAV file into a TWavClip and works out its length. ReadWavClip fills the format fields
 * and the sample bytes, and Seconds turns the byte count into time using those fields.
 */
#include "WavClip.h"

#include <QFile>
#include <QtEndian>

// With 16000 Hz, 1 channel and 16 bits there are 32000 bytes per second, so 64000 sample bytes
// give 2.0 seconds. An unread format gives 0 instead of dividing by zero.
double TWavClip::Seconds() const {
    const int bytesPerSecond = SampleRate * Channels * BitsPerSample / 8;
    return bytesPerSecond > 0 ? double(Samples.size()) / bytesPerSecond : 0;
}

TWavClip ReadWavClip(const QString& fileName) {
    TWavClip clip;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return clip;
    const QByteArray bytes = file.readAll();
    // The RIFF size field must equal the file size less its 8-byte header, so trailing or
    // truncated bytes reject the file.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE" ||
        qFromLittleEndian<quint32>(bytes.constData() + 4) != quint32(bytes.size() - 8))
        return clip;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            return clip;
        if (id == "fmt " && size >= 16) {
            const char* f = bytes.constData() + body;
            clip.Format = qFromLittleEndian<quint16>(f);
            clip.Channels = qFromLittleEndian<quint16>(f + 2);
            clip.SampleRate = int(qFromLittleEndian<quint32>(f + 4));
            clip.BitsPerSample = qFromLittleEndian<quint16>(f + 14);
            haveFormat = true;
        } else if (id == "data") {
            clip.Samples = bytes.mid(body, size);
            // A data chunk that comes before any "fmt " chunk leaves the clip invalid.
            clip.Valid = haveFormat;
            return clip;
        }
        // A chunk body of odd size is followed by one pad byte.
        at = body + size + (size % 2);
    }
    return clip;
}
