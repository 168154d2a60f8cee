#pragma once

#include <QStringList>

#include "ISpeechEngine.h"

// A speech engine for tests. Its voices are whatever a test puts in FVoices. A rendered clip
// holds the UTF-8 bytes of the text (padded to whole samples) followed by a fifth of a second of
// silence, so a clip file shows what was spoken. Records every text rendered (with the voice
// selected then) or spoken and can be told to fail.
class TFakeSpeechEngine : public ISpeechEngine {
public:
    static constexpr int SilenceBytes = SampleRate / 5 * 2;

    QList<TSpeechVoice> Voices() override;
    void SelectVoice(int index) override;
    QByteArray Render(const QString& text) override;
    void Speak(const QString& text) override;

    QList<TSpeechVoice> FVoices;
    bool FFailListing = false;
    int FListings = 0;
    bool FFailRender = false;
    int FSelected = -1;
    QStringList FRendered;
    QList<int> FRenderedVoices;
    QStringList FSpoken;
};
