/*
 * Builds the two clip formats the speech code writes and reads back. WavFileBytes wraps raw engine
 * samples in a 44-byte RIFF header. Mp3DurationMs checks a file's opening bytes before letting
 * TagLib measure it. The local helpers write little-endian fields and step over an ID3v2 tag, so
 * the frame check looks at the first audio byte.
 */
#include "ClipFiles.h"

#include <QFile>
#include <QtEndian>

#include <taglib/mpegfile.h>

#include "ISpeechEngine.h"

namespace {

void AppendLE32(QByteArray& bytes, quint32 value) {
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

void AppendLE16(QByteArray& bytes, quint16 value) {
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

// Offset of the first byte after an ID3v2 tag at the start of head, else 0.
qsizetype SkipId3v2(const QByteArray& head) {
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    qsizetype size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (static_cast<unsigned char>(head[i]) & 0x7f);
    const bool footer = static_cast<unsigned char>(head[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

// An MPEG audio frame header: sync, a version other than "reserved", a layer, a bit rate that
// is neither "free" nor "bad", and a known sample rate.
bool IsFrameHeader(const QByteArray& bytes, qsizetype at) {
    if (at + 4 > bytes.size())
        return false;
    const auto b = [&](int i) { return static_cast<unsigned char>(bytes[at + i]); };
    return b(0) == 0xff && (b(1) & 0xe0) == 0xe0 && (b(1) & 0x18) != 0x08 && (b(1) & 0x06) != 0 &&
           (b(2) & 0xf0) != 0 && (b(2) & 0xf0) != 0xf0 && (b(2) & 0x0c) != 0x0c;
}

} // namespace

QByteArray WavFileBytes(const QByteArray& samples) {
    constexpr quint16 channels = 1;
    constexpr quint16 bitsPerSample = 16;
    constexpr quint32 rate = ISpeechEngine::SampleRate;
    constexpr quint16 blockAlign = channels * bitsPerSample / 8;
    QByteArray bytes;
    bytes.reserve(44 + samples.size());
    bytes.append("RIFF");
    // The RIFF size counts everything after its own field, which is 36 header bytes plus the data:
    // 1000 sample bytes give 1036 here and a 1044-byte file.
    AppendLE32(bytes, 36 + samples.size());
    bytes.append("WAVEfmt ");
    AppendLE32(bytes, 16);
    AppendLE16(bytes, 1);
    AppendLE16(bytes, channels);
    AppendLE32(bytes, rate);
    // The byte rate is 22050 samples a second times blockAlign 2, which gives 44100.
    AppendLE32(bytes, rate * blockAlign);
    AppendLE16(bytes, blockAlign);
    AppendLE16(bytes, bitsPerSample);
    bytes.append("data");
    AppendLE32(bytes, samples.size());
    bytes.append(samples);
    return bytes;
}

qint64 Mp3DurationMs(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray head = file.read(10);
    // A file shorter than ten bytes, or one without a tag, starts at 0. A short or wrong read
    // after the seek fails the frame check, so TagLib never opens a file that does not start with
    // an MPEG frame.
    const qsizetype audioStart = SkipId3v2(head);
    if (!file.seek(audioStart))
        return -1;
    head = file.read(4);
    file.close();
    if (!IsFrameHeader(head, 0))
        return -1;
    TagLib::MPEG::File mpeg(QFile::encodeName(fileName).constData(), true, TagLib::AudioProperties::Accurate);
    if (!mpeg.isValid() || !mpeg.audioProperties())
        return -1;
    const int length = mpeg.audioProperties()->lengthInMilliseconds();
    return length > 0 ? length : -1;
}
