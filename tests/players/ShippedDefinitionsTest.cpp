/*
 * Loads the definition set from the source tree's data folder and checks that it hangs together.
 * It covers the offered players, their pictures and their redirects. For each player and structure
 * it also checks that named rule sets and files exist, rule patterns compile and allowed
 * extensions are track names, and that options left to the operator are not also fixed by the
 * player.
 */
#include <QFileInfo>

#include "DefinitionFixture.h"
#include "PlayerList.h"
#include "QelApplication.h"
#include "QelIniFiles.h"
#include "QelRegex.h"
#include "TargetPaths.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

// A pattern is valid when it builds a caseless regex without throwing; the empty pattern read for
// an absent key must pass too.
bool Compiles(const QString& pattern) {
    try {
        TQelRegex regex(pattern, roCaseless);
        return true;
    } catch (const EQelRegexError&) {
        return false;
    }
}

// The definition set installed beside the programs, loaded from the source tree.
class ShippedDefinitions : public TDefinitionFixture {
protected:
    void SetUp() override {
        // The variable points the program folder at the source tree, so Load reads the shipped
        // definition files.
        qputenv("DNXCOPY_PROGRAM_DIR", QByteArray(DNX_SOURCE_DIR "/data"));
        Load();
        LoadPlayerList(QString());
    }

    static QStringList Structures(const QString& code) {
        // "-1" comes ahead of each structure index, so values read with -1 are checked as well as
        // each structure's own.
        QStringList indexes{"-1"};
        for (int n = 0; n < PlayerStructures(code).size(); ++n)
            indexes << QString::number(n);
        return indexes;
    }
};

TEST_F(ShippedDefinitions, OfferPlayersWithPicturesAndRedirectsToOfferedPlayers) {
    EXPECT_TRUE(PlayerDefinitionNotes().isEmpty());
    EXPECT_EQ(PlayerList(), QStringList({"Custom", "PEBBLE2", "TALESBOX", "VOXREADER"}));
    for (const QString& code : PlayerList())
        EXPECT_TRUE(QFileInfo(PlayerImageFile(code)).isFile()) << code.toStdString();
    EXPECT_TRUE(QFileInfo(ProgramPlayersFolder() + "Default.jpg").isFile());

    const TQelIniFile& store = PlayerDefinitions();
    for (const QString& key : store.ReadSection("Common")) {
        if (!key.startsWith("RedirectPlayer:"))
            continue;
        const QString target = store.ReadString("Common", key, "");
        EXPECT_TRUE(PlayerList().contains(target)) << key.toStdString();
        TVelmoProject project("P");
        // The code after "RedirectPlayer:" is set as the target, and the project must end up on
        // the player the redirect names.
        project.SetTargetPlayer(key.mid(QStringLiteral("RedirectPlayer:").size()), -1);
        EXPECT_EQ(project.FTargetPlayer, target);
    }
}

TEST_F(ShippedDefinitions, NamedFilesRuleSetsAndExpressionsExist) {
    for (const QString& code : PlayerList()) {
        for (const QString& structure : Structures(code)) {
            const int s = structure.toInt();
            const std::string where = code.toStdString() + "#" + structure.toStdString();
            for (const char* key : {"SourceRewriteRules", "TargetRewriteRules"}) {
                const QString set = ReadPlayerString(code, key, s, "");
                EXPECT_TRUE(set.isEmpty() || RewriteDefinitions().SectionExists(set)) << where << " " << key;
            }
            // AutoCopy1, AutoCopy2 and so on are read until the first missing number. Once
            // {{ProgFiles}} is replaced, the file named before "|" must exist.
            for (int n = 1; PlayerValueExists(code, "AutoCopy" + QString::number(n), s); ++n) {
                QString value = ReadPlayerString(code, "AutoCopy" + QString::number(n), s, "");
                value.replace("{{ProgFiles}}", ProgFilesDir());
                EXPECT_TRUE(QFileInfo(value.section(u'|', 0, 0).trimmed()).isFile()) << where << " " << n;
            }
            // All 99 check numbers are read, and absent ones give an empty rule.
            for (int i = 1; i <= 99; ++i) {
                const QString rule = ReadPlayerString(code, QStringLiteral("Check%1Rule").arg(i), s, "");
                EXPECT_TRUE(Compiles(rule)) << where << " check " << i;
            }
            // USBModel is read at structure 0 only.
            EXPECT_TRUE(Compiles(ReadPlayerString(code, "USBModel", 0, ""))) << where;
            // What a player plays is numbered, counted and ordered as its tracks.
            for (const QString& ext :
                 ReadPlayerString(code, "OnlyExts", s, "").split(u';', Qt::SkipEmptyParts))
                EXPECT_TRUE(IsTrackName(QStringLiteral("x.") + ext)) << where << " " << ext.toStdString();
            // An option the operator may change must not be fixed by the player.
            const QString enabled = ReadPlayerString(code, "EnabledOptions", s, "0");
            // An empty value or "0" is skipped as naming no options.
            if (!enabled.isEmpty() && enabled != "0") {
                for (const QString& option : enabled.split(u';'))
                    EXPECT_FALSE(PlayerValueExists(code, option, s)) << where << " " << option.toStdString();
            }
        }
    }
    // Every key of every rewrite section is a pattern and must compile.
    for (const QString& set : RewriteDefinitions().ReadSections())
        for (const QString& pattern : RewriteDefinitions().ReadSection(set))
            EXPECT_TRUE(Compiles(pattern)) << set.toStdString();
}

} // namespace
