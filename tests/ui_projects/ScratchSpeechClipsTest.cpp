/*
 * Checks that TScratchSpeechClips and TScratchSpeechScope keep a scratch plan's speech apart from
 * the program's module. Inside the scope the global SpeechClips uses a folder under the module's
 * own temp folder, a voice set there shows on the module, and a clip made lands only in the
 * scratch folder. Once the scope ends the module is global again with its voice back, and
 * destroying the scratch object removes its folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "FakeSpeechEngine.h"
#include "QtPrinters.h"
#include "ScratchSpeechClips.h"
#include "SpeechModule.h"
#include "TempDir.h"

namespace {

// A module over a fake engine with voices Alpha (en) and Beta (de), a cache folder and en as the
// language, with its voice list loaded.
std::unique_ptr<TSpeechDataModule> ModuleWithVoices(const QString& cache) {
    auto engine = std::make_unique<TFakeSpeechEngine>();
    engine->FVoices = {{QStringLiteral("Alpha"), {{QStringLiteral("en"), 5}}},
                       {QStringLiteral("Beta"), {{QStringLiteral("de"), 5}}}};
    auto module = std::make_unique<TSpeechDataModule>(std::move(engine),
                                                      TSpeechSetup{cache, {QStringLiteral("en")}, {}});
    // As the program does at its start.
    module->LoadVoiceList();
    return module;
}

} // namespace

TEST(ScratchSpeechClips, ClipsAndVoiceOfTheScratchPlanStayApart) {
    TTempDir root;
    const QString cache = root.File(QStringLiteral("cache"));
    auto module = ModuleWithVoices(cache);
    SetSpeechClips(module.get());
    QString scratchDir;
    {
        TScratchSpeechClips scratch(*module);
        {
            // The scope is nested, so its end can be checked before the scratch object itself is
            // destroyed.
            TScratchSpeechScope scope(scratch, module.get());
            scratchDir = SpeechClips().TempDir();
            EXPECT_TRUE(scratchDir.startsWith(module->TempDir()));
            EXPECT_NE(scratchDir, module->TempDir());
            SpeechClips().SetVoiceName(QStringLiteral("Beta"));
            EXPECT_EQ(module->GetVoiceName(), QStringLiteral("Beta"));
            SpeechClips().MakeWavFromText(QStringLiteral("Title"),
                                          scratchDir + QStringLiteral("Project/title.wav"), false, 0);
            EXPECT_TRUE(QFileInfo::exists(scratchDir + QStringLiteral("Project/title.wav")));
        }
        EXPECT_EQ(&SpeechClips(), module.get());
        EXPECT_EQ(module->GetVoiceName(), QStringLiteral("Alpha"));
        EXPECT_FALSE(QFileInfo::exists(module->TempDir() + QStringLiteral("Project/title.wav")));
    }
    EXPECT_FALSE(QFileInfo::exists(scratchDir)) << "the scratch clips go with the editor";
    SetSpeechClips(nullptr);
}
