#pragma once

#include <QString>

#include "ISpeechEngine.h"

// The encoder is missing, could not run, failed, or left no valid MP3 file.
class EMp3EncoderError : public ESpeechError {
public:
    using ESpeechError::ESpeechError;
};

// The outside MP3 encoder "lame", run with an argument list (never through a shell) and
// waited for. GUI thread only.
class TMp3Encoder {
public:
    // program: full path of the encoder; empty when there is none.
    explicit TMp3Encoder(const QString& program);

    // "lame" beside the running program, else on the PATH; empty when neither has it.
    static QString FindProgram();

    QString Program() const { return FProgram; }
    bool Available() const { return !FProgram.isEmpty(); }
    // Encodes the WAV file wavFile into mp3File (both absolute paths). Throws EMp3EncoderError,
    // with a text naming clipName; the exit code alone is not taken as proof of success.
    void Encode(const QString& wavFile, const QString& mp3File, const QString& clipName) const;

private:
    QString FProgram;
};
