#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>

// A failure of the speech engine or of making a clip; the text says what failed.
class ESpeechError : public std::runtime_error {
public:
    explicit ESpeechError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A language a voice speaks: a lower-case tag such as "en-gb", and how well the voice fits it
// (a lower value fits better).
struct TSpeechLanguage {
    QString Tag;
    int Priority = 0;
};

struct TSpeechVoice {
    QString Name;
    QList<TSpeechLanguage> Languages;
};

// The host's text-to-speech engine. Text reaches it as plain data: nothing in it may switch on
// markup, phoneme input or engine commands. Owned by the speech module; GUI thread only.
class ISpeechEngine {
public:
    // The one audio format every clip has.
    static constexpr int SampleRate = 22050;

    virtual ~ISpeechEngine() = default;
    // The installed voices in the engine's own order. Throws ESpeechError when they cannot be
    // listed.
    virtual QList<TSpeechVoice> Voices() = 0;
    // Makes entry index of Voices() the voice of every later call; throws ESpeechError.
    virtual void SelectVoice(int index) = 0;
    // The speech of text as 16-bit little-endian mono samples at SampleRate; throws ESpeechError.
    virtual QByteArray Render(const QString& text) = 0;
    // Speaks text on the default audio device and returns when it has been spoken; throws
    // ESpeechError.
    virtual void Speak(const QString& text) = 0;
};
