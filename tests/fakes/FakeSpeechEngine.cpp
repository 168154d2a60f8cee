/*
 * Answers each call from fields the test set and records it, so the test can check what was
 * listed, selected, rendered or spoken.
 */
#include "FakeSpeechEngine.h"

QList<TSpeechVoice> TFakeSpeechEngine::Voices() {
    ++FListings;
    if (FFailListing)
        throw ESpeechError(QStringLiteral("no voices today"));
    return FVoices;
}

void TFakeSpeechEngine::SelectVoice(int index) {
    FSelected = index;
}

QByteArray TFakeSpeechEngine::Render(const QString& text) {
    if (FFailRender)
        throw ESpeechError(QStringLiteral("engine failed"));
    FRendered << text;
    FRenderedVoices << FSelected;
    QByteArray samples = text.toUtf8();
    // Pads an odd byte count with one zero so the clip holds whole two-byte samples: "abc" becomes
    // four bytes.
    if (samples.size() % 2)
        samples.append('\0');
    return samples + QByteArray(SilenceBytes, '\0');
}

void TFakeSpeechEngine::Speak(const QString& text) {
    FSpoken << text;
}
