/*
 * Tests the host's eSpeak NG engine and the speech module built on it. Voices must have names and
 * lower-case language tags, and rendered speech must have a plausible length and loudness. Control
 * characters must not be read as engine commands, and WAV and MP3 clips of the same text must
 * agree in length. The fixture skips every test when the voice data is missing, and the MP3 tests
 * also skip when the lame encoder is not installed.
 */
#include <algorithm>
#include <memory>

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include "ClipFiles.h"
#include "EspeakEngine.h"
#include "QelLogHooks.h"
#include "QtPrinters.h"
#include "SpeechModule.h"
#include "TempDir.h"
#include "WavClip.h"

namespace {

// Gives the length of 16-bit mono samples in seconds, two bytes per sample divided by the sample
// rate; for example, 2 × SampleRate bytes make one second.
double Seconds(const QByteArray& samples) {
    return samples.size() / 2.0 / ISpeechEngine::SampleRate;
}

// Returns the largest absolute value among the little-endian 16-bit samples; the i + 1 bound
// leaves out a trailing odd byte.
int Peak(const QByteArray& samples) {
    int peak = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(samples.constData() + i))));
    return peak;
}

// The host's engine with the voice data installed; the tests are skipped without it.
class Espeak : public ::testing::Test {
protected:
    void SetUp() override {
        FEngine = std::make_unique<TEspeakEngine>();
        try {
            FVoices = FEngine->Voices();
        } catch (const ESpeechError& error) {
            // A skip in SetUp also skips the test body; a listing that throws ESpeechError is
            // treated as missing voice data.
            GTEST_SKIP() << "eSpeak NG voice data is missing: " << error.what();
        }
        if (FVoices.isEmpty())
            GTEST_SKIP() << "eSpeak NG lists no voices";
        // This is the index of the voice for the first of these tags that any voice speaks; the
        // listing test asserts that a voice was found.
        FEnglish = DefaultVoiceIndex(FVoices, {"en-gb", "en"});
    }

    std::unique_ptr<TEspeakEngine> FEngine;
    QList<TSpeechVoice> FVoices;
    int FEnglish = -1;
};

TEST_F(Espeak, ListsNamedVoicesWithTheirLanguages) {
    ASSERT_GE(FEnglish, 0);
    EXPECT_TRUE(FVoices[FEnglish].Name.contains("English")) << FVoices[FEnglish].Name.toStdString();
    for (const TSpeechVoice& voice : FVoices) {
        EXPECT_FALSE(voice.Name.isEmpty());
        ASSERT_FALSE(voice.Languages.isEmpty()) << voice.Name.toStdString();
        // The first language tag of each voice must be all lower case.
        EXPECT_EQ(voice.Languages[0].Tag, voice.Languages[0].Tag.toLower());
    }
}

TEST_F(Espeak, RendersSpeechOfAPlausibleLength) {
    FEngine->SelectVoice(FEnglish);
    const QByteArray word = FEngine->Render("Hello");
    const QByteArray sentence = FEngine->Render("Hello, this is the first chapter of a rather long story.");
    EXPECT_EQ(word.size() % 2, 0);
    EXPECT_GT(Seconds(word), 0.2);
    EXPECT_LT(Seconds(word), 2.0);
    // The sentence must be more than twice as long as the word, which shows that the text decides
    // the clip length.
    EXPECT_GT(Seconds(sentence), 2 * Seconds(word));
    EXPECT_LT(Seconds(sentence), 10.0);
    EXPECT_GT(Peak(sentence), 1000) << "the clip is not silence";
}

TEST_F(Espeak, ControlCharactersAreNotReadAsEngineCommands) {
    FEngine->SelectVoice(FEnglish);
    // For the library, control-A followed by a number and a letter changes the speed or the voice;
    // at speed 80 this text would take half as long again. Successive renders differ slightly.
    const double commanded = Seconds(FEngine->Render(QString("Hello \x01"
                                                             "80S world and more")));
    const double plain = Seconds(FEngine->Render("Hello  80S world and more"));
    // The plain text has the control character replaced by a space, so the two renders must be
    // within 5 percent of each other.
    EXPECT_NEAR(commanded, plain, plain * 0.05);
}

TEST_F(Espeak, MakesWavAndMp3ClipsOfTheSameSpeech) {
    TTempDir cache;
    const QString lame = QStandardPaths::findExecutable("lame");
    QStringList errors;
    SetQelErrorLogHook([&errors](const QString& line) { errors << line; });
    // The module takes over the engine; its setup gives the cache folder, the languages and the
    // encoder path.
    TSpeechDataModule module(std::move(FEngine), {cache.Path(), {"en"}, lame});
    const QString text = "Chapter 01 - The Beginning";

    // false means the text is the words themselves, not a file name, and 0 is the voice change
    // time.
    module.MakeWavFromText(text, cache.File("Book/Chapter 00~n.wav"), false, 0);
    const TWavClip wav = ReadWavClip(cache.File("Book/Chapter 00~n.wav"));
    ASSERT_TRUE(wav.Valid);
    EXPECT_EQ(wav.Format, 1);
    EXPECT_EQ(wav.Channels, 1);
    EXPECT_EQ(wav.SampleRate, 22050);
    EXPECT_EQ(wav.BitsPerSample, 16);
    EXPECT_GT(wav.Seconds(), 0.8);
    EXPECT_LT(wav.Seconds(), 6.0);

    if (lame.isEmpty()) {
        // The hook captures the local error list, so it is removed before the test is skipped.
        SetQelErrorLogHook({});
        GTEST_SKIP() << "the MP3 encoder \"lame\" is not installed";
    }
    const QString mp3 = cache.File("Book/Chapter 00~n.mp3");
    module.MakeMp3FromText(text, mp3, false, 0);
    SetQelErrorLogHook({});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(2);
    ASSERT_EQ(head.size(), 2);
    EXPECT_EQ(uchar(head[0]), 0xFF);
    EXPECT_EQ(uchar(head[1]) & 0xE0, 0xE0) << "an MPEG audio frame starts the file";
    const qint64 ms = Mp3DurationMs(mp3);
    // The MP3 must last between 80 and 130 percent of the WAV; a 2-second WAV allows 1.6 to 2.6
    // seconds.
    EXPECT_GT(ms, wav.Seconds() * 1000 * 0.8);
    EXPECT_LT(ms, wav.Seconds() * 1000 * 1.3);
}

TEST_F(Espeak, EmptyTextGivesAClipOfSilence) {
    TTempDir cache;
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty())
        GTEST_SKIP() << "the MP3 encoder \"lame\" is not installed";
    QStringList errors;
    SetQelErrorLogHook([&errors](const QString& line) { errors << line; });
    TSpeechDataModule module(std::move(FEngine), {cache.Path(), {"en"}, lame});
    module.MakeWavFromText("", cache.File("empty.wav"), false, 0);
    module.MakeMp3FromText("", cache.File("empty.mp3"), false, 0);
    SetQelErrorLogHook({});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const TWavClip wav = ReadWavClip(cache.File("empty.wav"));
    ASSERT_TRUE(wav.Valid);
    // Silence here means a peak below 1000, not necessarily all-zero samples.
    EXPECT_LT(Peak(wav.Samples), 1000);
    // Even empty text gives an MP3 with a positive duration.
    EXPECT_GT(Mp3DurationMs(cache.File("empty.mp3")), 0);
}

} // namespace
