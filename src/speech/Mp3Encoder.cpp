/*
 * Runs the outside MP3 encoder on a WAV file and decides whether it worked. FindProgram finds the
 * path that the caller passes to the constructor. Encode starts the program with a fixed argument
 * list and waits up to two minutes. It turns every way the run can fail into EMp3EncoderError, and
 * last of all it measures the output with Mp3DurationMs.
 */
#include "Mp3Encoder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ClipFiles.h"
#include "QelApplication.h"
#include "QelTranslate.h"

namespace {

const QString EncoderName = QStringLiteral("lame");
// A spoken clip takes the encoder well under a second; a hung encoder must not hold the
// program for good.
constexpr int EncoderTimeoutMs = 120000;

} // namespace

TMp3Encoder::TMp3Encoder(const QString& program) : FProgram(program) {}

QString TMp3Encoder::FindProgram() {
    const QString beside = ProgFilesDir().isEmpty() ? QString() : ProgFilesDir() + u'/' + EncoderName;
    // The copy beside the program wins only when it is an executable regular file. Otherwise the
    // PATH search answers, and it gives an empty string when nothing is found.
    if (!beside.isEmpty() && QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile())
        return beside;
    return QStandardPaths::findExecutable(EncoderName);
}

void TMp3Encoder::Encode(const QString& wavFile, const QString& mp3File, const QString& clipName) const {
    if (FProgram.isEmpty())
        throw EMp3EncoderError(FormatMesg(1711, {clipName}));
    QProcess process;
    process.setProgram(FProgram);
    // High quality, variable bit rate at quality 9 with the newer routine, mixed down to mono.
    process.setArguments({QStringLiteral("-h"), QStringLiteral("-V"), QStringLiteral("9"),
                          QStringLiteral("--vbr-new"), QStringLiteral("-a"), wavFile, mp3File});
    // All three streams go to the null device, so the encoder never waits for input and its output
    // never fills a pipe that nobody reads.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        throw EMp3EncoderError(FormatMesg(1713, {clipName, FProgram, process.errorString()}));
    if (!process.waitForFinished(EncoderTimeoutMs)) {
        // The reason is taken before kill, which changes the process's error state. The second
        // wait lets the killed process finish before the throw.
        const QString reason = process.errorString();
        process.kill();
        process.waitForFinished();
        throw EMp3EncoderError(FormatMesg(1713, {clipName, FProgram, reason}));
    }
    if (process.exitStatus() != QProcess::NormalExit)
        throw EMp3EncoderError(FormatMesg(1713, {clipName, FProgram, process.errorString()}));
    if (process.exitCode() != 0)
        throw EMp3EncoderError(FormatMesg(1712, {clipName, FProgram, process.exitCode()}));
    if (Mp3DurationMs(mp3File) <= 0)
        throw EMp3EncoderError(FormatMesg(1714, {clipName, FProgram}));
}
