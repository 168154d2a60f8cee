/*
 * Checks path rewrite rules: source rules act through RewritePath on FSourceRewriteList, target
 * rules through RewriteTargetList on FTargetRewriteList, and UpdateRewriteRules loads both lists
 * by set name from the registered IProjectRules. The fixture writes a language file whose message
 * texts give reports a known wording and registers TRuleSets as the rule store. Cases cover group
 * placeholders, rule numbering, refusal of results that leave the destination, faulty patterns
 * that throw ERewriteRuleError, and an empty target result that excludes an entry.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "EnvironmentGuard.h"
#include "PlanFixture.h"
#include "ProjectRules.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "QtPrinters.h"
#include "RewriteRules.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

// Rule sets by name, as a definition store would give them; no checks.
class TRuleSets : public IProjectRules {
public:
    QHash<QString, QStringList> Sets;
    // An unknown set name gives an empty list, as QHash::value does.
    QStringList RewriteRuleLines(const QString& ruleSet) const override { return Sets.value(ruleSet); }
    void CheckTargetExceptions(TVelmoProject&) override {}
    void CheckTargetRules(TVelmoProject& project) override {
        project.FCheckResultList = QStringList(99, QString());
    }
};

class RewriteRules : public ::testing::Test {
protected:
    RewriteRules() {
        // The %s fields are filled in order, so reports read e.g. "src <old> > <new> #<rule
        // number>".
        FProgram.Write("English.lng", "[Messages]\n1904=src %s > %s #%s\n1910=dst %s > %s #%s\n"
                                      "1917=kept %s > %s #%s\n1918=rule %s (%s): %s\n");
        TQelIniFile scratch{QStringList(), QString()};
        SetLanguage("English", scratch);
        // Registered only after the language is loaded; the destructor undoes both so other tests
        // see neither.
        SetProjectRules(&FRules);
    }
    ~RewriteRules() override {
        SetProjectRules(nullptr);
        OpenLanguageFile(QString(), QString());
    }

    TSourceRec& Planned(const QString& path) {
        // The unique_ptr keeps the record at one address, so the returned reference survives later
        // push_back calls.
        FProject.FSourceList.push_back(std::make_unique<TSourceRec>(0, "/s/x", path, 1, 0, "", false, false));
        return *FProject.FSourceList.back();
    }

    TTempDir FProgram;
    // Members are built before the constructor body, so the variable points at the written folder
    // when SetLanguage runs.
    TEnvironmentGuard FProgramDir{"DNXCOPY_PROGRAM_DIR", FProgram.Path().toUtf8()};
    TRuleSets FRules;
    TVelmoProject FProject{"Rules"};
};

TEST_F(RewriteRules, SourceRulesReplaceTheWholePathWithARelativeOne) {
    const struct {
        QStringList rules;
        const char* path;
        const char* result; // nullptr: unchanged
        const char* report;
    } cases[] = {
        {{R"(Audio.(.+)$={{1}})"},
         "/C/Audio/Smith/Book.mp3",
         R"(Smith\Book.mp3)",
         R"(src /C/Audio/Smith/Book.mp3 > Smith\Book.mp3 #1)"},
        {{R"(Audio.(.+)$=Read {{1}})"}, "/C/Audio/Smith/Book.mp3", R"(Read Smith\Book.mp3)", nullptr},
        {{R"(  Audio.(.+)$ =  {{1}} )"}, "/C/Audio/Smith/Book.mp3", R"(Smith\Book.mp3)", nullptr},
        // Group texts lose a drive and one leading backslash.
        {{R"(^.*$={{0}})"}, R"(C:\Audio\x.mp3)", R"(Audio\x.mp3)", nullptr},
        {{R"(^.*$={{0}})"}, "/Audio/x.mp3", R"(Audio\x.mp3)", nullptr},
        {{R"(audio\\(.+)$={{1}})"}, "/MEDIA/AUDIO/A.MP3", "A.MP3", nullptr},
        // Numbers count every line of the list; comment lines and lines without "=" never apply.
        {{"; note", "no rule here", "x=one", "x=two"}, "/x", "one", "src /x > one #3"},
        // Placeholders above the highest group that took part stay as they are.
        {{R"(x(y)?=a{{1}}b{{0}})"}, "/x", "a{{1}}bx", nullptr},
        {{"^zzz={{0}}"}, "/x", nullptr, nullptr},
        // A rule that gives back its input changes nothing.
        {{"(.*)={{1}}"}, R"(rel\x.mp3)", nullptr, nullptr},
        {{}, "/x", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        TVelmoProject project("Source");
        project.FSourceRewriteList = c.rules;
        QString path = c.path;
        // RewritePath returns true only when the path changed.
        EXPECT_EQ(project.RewritePath(path), c.result != nullptr)
            << c.path << " " << c.rules.join('|').toStdString();
        EXPECT_EQ(path, c.result ? c.result : c.path) << c.rules.join('|').toStdString();
        if (c.report) {
            EXPECT_EQ(project.FChangeResultList, QStringList{c.report});
        }
        // Each change adds exactly one report line; no change adds none.
        EXPECT_EQ(project.FChangeResultList.size(), c.result ? 1 : 0) << c.rules.join('|').toStdString();
    }
}

// Rules come from data files: a result may never leave the destination, and the first matching
// rule decides even then.
TEST_F(RewriteRules, ResultsLeavingTheDestinationAreRefused) {
    // Each result starts with a backslash, a slash or a drive, climbs above the root through "..",
    // or is "..".
    for (const char* rule : {R"((x.+)=\{{1}})", "(.+)=/{{1}}", "(.+)=C:{{1}}", R"((.+)=a\..\..\{{1}})",
                             "(.+)=../{{1}}", "(.+)=.."}) {
        TVelmoProject project("Refused");
        // The later "safe" rule would match, but the first matching rule decides, so the path is
        // kept and reported as kept.
        project.FSourceRewriteList = {rule, "(.+)=safe"};
        QString path = "/m/x.mp3";
        EXPECT_FALSE(project.RewritePath(path)) << rule;
        EXPECT_EQ(path, "/m/x.mp3");
        ASSERT_EQ(project.FChangeResultList.size(), 1) << rule;
        EXPECT_TRUE(project.FChangeResultList[0].startsWith("kept /m/x.mp3 > ")) << rule;

        project.FTargetRewriteList = {rule};
        TSourceRec& rec = *project.FSourceList.emplace_back(
            std::make_unique<TSourceRec>(0, "/m/x.mp3", "x.mp3", 1, 0, "", false, false));
        project.RewriteTargetList();
        // As a target rule the same result leaves DerivePath at the destination path.
        EXPECT_EQ(rec.DerivePath, "x.mp3") << rule;
    }
    // Only whole ".." segments leave the root; dots inside names do not.
    EXPECT_FALSE(LeavesDestinationRoot(R"(a..b\..c\x..)"));
}

TEST_F(RewriteRules, FaultyPatternsEndTheRebuildWhenReached) {
    FProject.FSourceRewriteList = {"x=ok", "(=bad"};
    QString path = "/x";
    // Rule 1 matches first, so the broken rule 2 is never reached.
    EXPECT_TRUE(FProject.RewritePath(path));
    path = "/y";
    try {
        FProject.RewritePath(path);
        ADD_FAILURE() << "no error";
    } catch (const ERewriteRuleError& e) {
        // The message quotes the rule number and its pattern in brackets.
        EXPECT_TRUE(QString(e.what()).startsWith("rule 2 ((): ")) << e.what();
    }
    // A valid pattern that backtracks heavily on this input also ends with ERewriteRuleError.
    FProject.FSourceRewriteList = {"(a+)+$=x"};
    path = "/" + QString(40, u'a') + "!";
    EXPECT_THROW(FProject.RewritePath(path), ERewriteRuleError);
    // A changed list takes effect at once.
    FProject.FSourceRewriteList = {"y=fine"};
    path = "/y";
    EXPECT_TRUE(FProject.RewritePath(path));
    EXPECT_EQ(path, "fine");
}

TEST_F(RewriteRules, TargetRulesRewriteFinalPathsFromTheNamedSet) {
    FRules.Sets["NoDiscs"] = {"; folders of the discs go",
                              R"(^(.*)\\(cd|disc|disk) ?[0-9]+\\(.*)$={{1}}\{{3}})", R"((\\.*)$=a{{1}})"};
    FProject.FTargetRewriteRules = "NoDiscs";
    FProject.UpdateRewriteRules();
    // All three lines are loaded, the comment line included, so rules are numbered from it.
    EXPECT_EQ(FProject.FTargetRewriteList.size(), 3);
    TSourceRec& first = Planned(R"(Book\Disc 1\01.mp3)");
    TSourceRec& second = Planned(R"(Book\DISC2\01.mp3)");
    TSourceRec& folder = Planned(R"(Book\CD 3\)");
    TSourceRec& plain = Planned(R"(Book\Intro.mp3)");
    FProject.RewriteTargetList();
    // Two entries may end on one path; neither becomes a duplicate.
    EXPECT_EQ(first.DerivePath, R"(Book\01.mp3)");
    EXPECT_EQ(second.DerivePath, R"(Book\01.mp3)");
    EXPECT_FALSE(second.Duplicate);
    // The folder entry has an empty group 3, leaving Book\.
    EXPECT_EQ(folder.DerivePath, R"(Book\)");
    // Target rules keep a group's leading backslash.
    EXPECT_EQ(plain.DerivePath, R"(a\Intro.mp3)");
    EXPECT_EQ(FProject.FChangeResultList,
              QStringList({R"(dst Book\Disc 1\01.mp3 > Book\01.mp3 #2)",
                           R"(dst Book\DISC2\01.mp3 > Book\01.mp3 #2)", R"(dst Book\CD 3\ > Book\ #2)",
                           R"(dst Book\Intro.mp3 > a\Intro.mp3 #3)"}));
}

TEST_F(RewriteRules, NamesWithoutRuleSetsRewriteNothing) {
    FRules.Sets["Set"] = {"(.*)=x{{1}}"};
    FProject.FSourceRewriteRules = "Missing";
    FProject.FTargetRewriteRules = "";
    FProject.UpdateRewriteRules();
    // Both a set name without a set and an empty name give an empty list.
    EXPECT_TRUE(FProject.FSourceRewriteList.isEmpty());
    EXPECT_TRUE(FProject.FTargetRewriteList.isEmpty());
    QString path = "/a";
    EXPECT_FALSE(FProject.RewritePath(path));
    Planned("a");
    FProject.RewriteTargetList();
    EXPECT_EQ(FProject.SourceItem(0).DerivePath, "a");
    EXPECT_TRUE(FProject.FChangeResultList.isEmpty());
    FProject.FSourceRewriteRules = "Set";
    FProject.UpdateRewriteRules();
    // Naming an existing set later loads its lines.
    EXPECT_EQ(FProject.FSourceRewriteList, QStringList{"(.*)=x{{1}}"});
}

// A whole rebuild with a target rule that leaves some entries no path at all.
class RewriteRebuild : public TPlanTest {
protected:
    void SetUp() override {
        // Registered after the base setup and removed before the base teardown, mirroring each
        // other.
        TPlanTest::SetUp();
        SetProjectRules(&FRules);
    }
    void TearDown() override {
        SetProjectRules(nullptr);
        TPlanTest::TearDown();
    }
    TRuleSets FRules;
};

TEST_F(RewriteRebuild, AnEmptyResultLeavesTheEntryOutAndSaysWhy) {
    MakeFiles({"Book/notes.txt", "Book/one.mp3"}, 10);
    FRules.Sets["Drop"] = {"; notes go nowhere", R"(\.txt$=)"};
    FProject->FTargetRewriteRules = "Drop";
    AddSpec("Book", "Book");
    // The excluded entry comes back with an empty path.
    EXPECT_EQ(Build(), QStringList({"", R"(Book\one.mp3)"}));
    EXPECT_TRUE(FProject->SourceItem(0).Excluded);
    EXPECT_FALSE(FProject->SourceItem(1).Omitted());
    EXPECT_EQ(FProject->FExcludedCount, 1);
    // Its 10 bytes go to FExcludedSize and it leaves TargetFileCount.
    EXPECT_EQ(FProject->FExcludedSize, 10);
    EXPECT_EQ(FProject->TargetFileCount(), 1);
    // The report names rule 2 because the comment line is rule 1.
    EXPECT_TRUE(Reported("Left out " + Src("Book/notes.txt") +
                         R"(: rule 2 turns its destination path )"
                         R"(Book\notes.txt into an empty one)"))
        << FProject->FChangeResultList.join('\n').toStdString();
}

} // namespace
