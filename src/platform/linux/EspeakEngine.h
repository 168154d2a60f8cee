#pragma once

#include <QByteArrayList>

#include "ISpeechEngine.h"

// The host's speech engine: the eSpeak NG library, whose voices speak at 22050 Hz. Text is
// handed to it as plain UTF-8 without markup or phoneme input, and control characters (which
// the library would read as commands) are spoken as spaces. The library has one global state,
// initialized once per process, so only one engine may exist at a time. GUI thread only.
class TEspeakEngine : public ISpeechEngine {
public:
    // Loads the library's data on first use; a failure is kept and thrown by every call.
    TEspeakEngine();
    ~TEspeakEngine() override;
    TEspeakEngine(const TEspeakEngine&) = delete;
    TEspeakEngine& operator=(const TEspeakEngine&) = delete;

    QList<TSpeechVoice> Voices() override;
    void SelectVoice(int index) override;
    QByteArray Render(const QString& text) override;
    void Speak(const QString& text) override;

private:
    void CheckReady() const;

    int FStatus = 0;
    QByteArrayList FIdentifiers;
};
