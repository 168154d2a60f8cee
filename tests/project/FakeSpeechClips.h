#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "SpeechClips.h"

// Clips for plan tests: a clip file holds the text it speaks, so a test reads what each planned
// clip says. Records the kind of every clip asked for and the voice chosen. Can be told to leave
// no file, as a failed encoder does.
class TFakeSpeechClips : public ISpeechClips {
public:
    explicit TFakeSpeechClips(const QString& tempDir) : FTempDir(tempDir + u'/') {}

    QString TempDir() const override { return FTempDir; }
    void SetVoiceName(const QString& Value) override { FVoice = Value; }
    void MakeWavFromText(const QString& Speech, const QString& WavFileName, bool SpeechIsFile,
                         TDateTime) override {
        Make(QStringLiteral("wav"), Speech, WavFileName, SpeechIsFile);
    }
    void MakeMp3FromText(const QString& Speech, const QString& Mp3FileName, bool SpeechIsFile,
                         TDateTime) override {
        Make(QStringLiteral("mp3"), Speech, Mp3FileName, SpeechIsFile);
    }

    QString FVoice;
    QStringList FKinds;
    bool FLeaveNothing = false;

private:
    void Make(const QString& kind, const QString& speech, const QString& fileName, bool speechIsFile) {
        FKinds << kind;
        if (FLeaveNothing)
            return;
        QByteArray text = speech.toUtf8();
        if (speechIsFile) {
            QFile source(speech);
            text = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        }
        QDir().mkpath(QFileInfo(fileName).path());
        QFile clip(fileName);
        if (clip.open(QIODevice::WriteOnly))
            clip.write(text);
    }

    QString FTempDir;
};
