/*
 * Drives the process-wide eSpeak NG library for TEspeakEngine. LibraryStatus initializes the
 * library once, and each engine keeps the resulting status, so every public method first rethrows
 * a failed start through CheckReady. Voices fills FIdentifiers in listing order, and SelectVoice
 * maps an index back to one of them. Render and Speak each set the output mode they need before
 * synthesizing. Render collects the library's samples through the CollectSamples callback into the
 * buffer that TSampleSink points it at, while Speak leaves the library to play them.
 */
#include "EspeakEngine.h"

#include <atomic>
#include <cstring>

#include <QtEndian>

#include <espeak-ng/espeak_ng.h>

namespace {

// Set by an engine's constructor and cleared by its destructor; exchange makes the test and the
// set one step.
std::atomic_bool EngineExists = false;
// Where the synthesis callback puts the samples of the Render call in progress.
QByteArray* RenderedSamples = nullptr;

// Points the callback at one Render call's samples for as long as the call lasts.
class TSampleSink {
public:
    explicit TSampleSink(QByteArray& samples) { RenderedSamples = &samples; }
    // Clearing the pointer even when Synthesize throws keeps the callback from writing into a
    // buffer that no longer exists; outside Render the pointer is null and samples are dropped.
    ~TSampleSink() { RenderedSamples = nullptr; }
    TSampleSink(const TSampleSink&) = delete;
    TSampleSink& operator=(const TSampleSink&) = delete;
};

QString StatusText(espeak_ng_STATUS status) {
    // Zeroed, so the result is empty if the library writes no message.
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

void Check(espeak_ng_STATUS status) {
    if (status != ENS_OK)
        throw ESpeechError(StatusText(status));
}

int CollectSamples(short* samples, int count, espeak_EVENT*) {
    if (samples && RenderedSamples) {
        for (int i = 0; i < count; ++i) {
            char le[2];
            // Each 16-bit sample is appended as two little-endian bytes, so 100 samples add 200
            // bytes; returning 0 lets synthesis go on.
            qToLittleEndian<qint16>(samples[i], le);
            RenderedSamples->append(le, 2);
        }
    }
    return 0;
}

// Each language is a priority byte, then the tag and its terminating zero; a zero byte ends the list.
QList<TSpeechLanguage> ParseLanguages(const char* languages) {
    QList<TSpeechLanguage> result;
    // The step skips the priority byte, the tag and its zero: for priority 5 and the tag "en" it
    // moves 4 bytes.
    for (const char* p = languages; p && *p; p += std::strlen(p + 1) + 2)
        result.append({QString::fromUtf8(p + 1).toLower(), static_cast<unsigned char>(*p)});
    return result;
}

QByteArray PlainText(const QString& text) {
    QString plain = text;
    for (QChar& c : plain) {
        // Only code units below 0x20 are replaced; tab, newline and carriage return pass through.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = u' ';
    }
    return plain.toUtf8();
}

// The library hangs when it is terminated after a second initialization, so it is initialized
// once, on first use, and left for the end of the process to clean up.
espeak_ng_STATUS LibraryStatus() {
    // A static local is initialized once even across threads, so later engines reuse the first
    // result, a failure included.
    static const espeak_ng_STATUS status = [] {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_STATUS result = espeak_ng_Initialize(nullptr);
        if (result == ENS_OK)
            result = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (result == ENS_OK)
            espeak_SetSynthCallback(CollectSamples);
        return result;
    }();
    return status;
}

void Synthesize(const QString& text) {
    const QByteArray utf8 = PlainText(text);
    // The size counts the terminating zero of the UTF-8 data; position 0 by character starts at
    // the beginning of the text.
    Check(espeak_ng_Synthesize(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                               nullptr, nullptr));
}

} // namespace

TEspeakEngine::TEspeakEngine() {
    // exchange returns the earlier value, so a second engine throws while the first one keeps the
    // flag set.
    if (EngineExists.exchange(true))
        throw ESpeechError(QStringLiteral("Only one eSpeak NG engine can exist at a time."));
    FStatus = LibraryStatus();
}

TEspeakEngine::~TEspeakEngine() {
    EngineExists = false;
}

void TEspeakEngine::CheckReady() const {
    Check(static_cast<espeak_ng_STATUS>(FStatus));
}

QList<TSpeechVoice> TEspeakEngine::Voices() {
    CheckReady();
    QList<TSpeechVoice> voices;
    // Rebuilt in the order of the returned list, so an index into that list names the same voice
    // in SelectVoice.
    FIdentifiers.clear();
    const espeak_VOICE** listed = espeak_ListVoices(nullptr);
    for (int i = 0; listed && listed[i]; ++i) {
        voices.append({QString::fromUtf8(listed[i]->name), ParseLanguages(listed[i]->languages)});
        FIdentifiers.append(listed[i]->identifier);
    }
    return voices;
}

void TEspeakEngine::SelectVoice(int index) {
    CheckReady();
    if (FIdentifiers.isEmpty())
        Voices();
    if (index < 0 || index >= FIdentifiers.size())
        throw ESpeechError(QStringLiteral("No eSpeak NG voice %1.").arg(index));
    Check(espeak_ng_SetVoiceByName(FIdentifiers[index].constData()));
}

QByteArray TEspeakEngine::Render(const QString& text) {
    CheckReady();
    // Sets plain synchronous output again, since Speak may have left the library playing audio.
    Check(espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr));
    if (espeak_ng_GetSampleRate() != SampleRate)
        throw ESpeechError(QStringLiteral("The eSpeak NG voice speaks at %1 Hz, not %2 Hz.")
                               .arg(espeak_ng_GetSampleRate())
                               .arg(SampleRate));
    QByteArray samples;
    const TSampleSink sink(samples);
    Synthesize(text);
    return samples;
}

void TEspeakEngine::Speak(const QString& text) {
    CheckReady();
    Check(espeak_ng_InitializeOutput(
        static_cast<espeak_ng_OUTPUT_MODE>(ENOUTPUT_MODE_SYNCHRONOUS | ENOUTPUT_MODE_SPEAK_AUDIO), 0,
        nullptr));
    Synthesize(text);
}
