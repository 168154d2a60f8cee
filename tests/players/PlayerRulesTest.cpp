/*
 * Checks that rewrite rule sets come from "dnxcopy_rewrites.ctl" in the program folder, overlaid
 * by "DNXCopy_rewrites-more.ctl" from the shared folder. Sections are found regardless of case. An
 * overlay entry replaces an equal key in its place, and new keys are added at the end. A project
 * naming the set rewrites a path, and message 1904 logs each change; freeing the definitions
 * empties the store.
 */
#include "DefinitionFixture.h"
#include "ProjectRules.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

using PlayerRules = TDefinitionFixture;

// The store drops comment lines, so rules are numbered by their place among the entries.
TEST_F(PlayerRules, RuleSetsComeFromTheRewriteStoreWithItsOverlays) {
    // Message 1904 takes the old path, the new path and the rule number.
    WriteProgram("English.lng", "[Messages]\n1904=%s > %s #%s\n");
    TQelIniFile scratch{QStringList(), QString()};
    SetLanguage("English", scratch);
    WriteProgram("dnxcopy_rewrites.ctl",
                 "[Books]\n; Author - Title\nfirst=one\n(.+)=keep {{1}}\n[Other]\nx=y\n");
    WriteShared("DNXCopy_rewrites-more.ctl", "[Books]\nfirst=changed\nlast=two\n");
    LoadPlayers("[P]\nTitle=P\n");
    EXPECT_EQ(ProjectRules().RewriteRuleLines("books"),
              QStringList({"first=changed", "(.+)=keep {{1}}", "last=two"}));
    EXPECT_TRUE(ProjectRules().RewriteRuleLines("Missing").isEmpty());
    EXPECT_TRUE(ProjectRules().RewriteRuleLines("").isEmpty());

    TVelmoProject project("Rules");
    project.FSourceRewriteRules = "Books";
    project.UpdateRewriteRules();
    QString path = "/m/x.mp3";
    EXPECT_TRUE(project.RewritePath(path));
    // The "(.+)" rule is second among the entries, which gives the "#2" in the logged line, and
    // the rewritten path uses backslashes.
    EXPECT_EQ(path, R"(keep m\x.mp3)");
    EXPECT_EQ(project.FChangeResultList, QStringList{R"(/m/x.mp3 > keep m\x.mp3 #2)"});

    // The rule sets belong to the loaded definitions, so freeing them leaves every set empty.
    FreePlayerDefinitions();
    EXPECT_TRUE(ProjectRules().RewriteRuleLines("Books").isEmpty());
}

} // namespace
