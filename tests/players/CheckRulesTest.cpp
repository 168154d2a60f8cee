/*
 * Tests how CheckTargetList evaluates player checks over a plan that each test builds by hand.
 * Checks() loads one player's check keys and makes a new project. File() and Dir() add planned
 * entries, and Run() evaluates and hands back the first check's result line. The tests then look
 * at per-entry Failures and FailText, exclusions, the critical flag, the result level and the
 * status list. A last group tests the parsers for kind, type and tone, RegexLiteral and
 * HtmlToPlainText on their own.
 */
#include <set>

#include "CheckDefinitions.h"
#include "CheckStatus.h"
#include "DefinitionFixture.h"
#include "QelIniFiles.h"
#include "QelRegex.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

// Formats that result lines are built from. For example, the first failing file named plus a count
// of further failures reads "file A\1.mp3 +2" when three files fail.
const QByteArray Messages = "[Messages]\n"
                            "1750=count %s\n"
                            "1751=file %s\n"
                            "1752=file %s +%s\n"
                            "1753=folder %s\n"
                            "1754=folder %s +%s\n"
                            "1776=Rule: %s\n"
                            "1912=excluded folder %s\n"
                            "1913=excluded file %s\n";

// A player "P" with the checks under test and a fresh project using it, whose plan the test
// lays out by hand: planned files by final path and size, planned folders by path.
class CheckRules : public TDefinitionFixture {
protected:
    // Writes and selects an English language file so result lines come out in the Messages formats
    // above.
    CheckRules() {
        WriteProgram("English.lng", Messages);
        TQelIniFile scratch{QStringList(), QString()};
        SetLanguage("English", scratch);
    }

    // Each call replaces the player definitions and the project, so every loop case starts clean.
    // The single file spec gives the project a non-empty spec list, which
    // CriticalFailuresNeedFileSpecs shows critical results depend on.
    void Checks(const QByteArray& keys) {
        LoadPlayers("[P]\nTitle=P\n" + keys);
        FProject = std::make_unique<TVelmoProject>("Checks");
        FProject->FTargetPlayer = "P";
        FProject->FTargetStruct = 0;
        FProject->AddFileSpec("/nowhere/*.mp3", "", "");
    }

    // The source path is "/src/" plus the final path. The record sits behind a unique_ptr, so the
    // returned reference outlives later push_backs and lets tests set DerivePath or Duplicate.
    TSourceRec& File(const QString& path, qint64 size = 0) {
        FProject->FSourceList.push_back(
            std::make_unique<TSourceRec>(0, "/src/" + path, path, size, 0, "", false, false));
        return *FProject->FSourceList.back();
    }

    TSourceDirRec& Dir(const QString& dir) {
        FProject->FSourceDirList.push_back(std::make_unique<TSourceDirRec>(dir));
        return *FProject->FSourceDirList.back();
    }

    // The first check's line.
    QString Run() {
        FProject->CheckTargetList();
        // The result list always has 99 slots, one per check number, however many checks are
        // defined.
        EXPECT_EQ(FProject->FCheckResultList.size(), 99);
        return FProject->FCheckResultList.value(0);
    }

    // Indices of planned files that gained at least one failure.
    std::set<int> Flagged() const {
        std::set<int> flagged;
        for (int i = 0; i < int(FProject->FSourceList.size()); ++i)
            if (FProject->SourceItem(i).Failures > 0)
                flagged.insert(i);
        return flagged;
    }

    // Builds keys for check number 1. Check("FILE","ALL","ERROR","x") gives
    // "Check1Kind=FILE\nCheck1Type=ALL\nCheck1Tone=ERROR\nCheck1Rule=x\n", and Check1Test is added
    // only when a test is given.
    static QByteArray Check(const char* kind, const char* type, const char* tone, const char* rule,
                            const char* test = "") {
        QByteArray keys = QByteArray("Check1Kind=") + kind + "\nCheck1Type=" + type + "\nCheck1Tone=" + tone +
                          "\nCheck1Rule=" + rule + "\n";
        if (*test)
            keys += QByteArray("Check1Test=") + test + "\n";
        return keys;
    }

    std::unique_ptr<TVelmoProject> FProject;
};

TEST_F(CheckRules, EachTypeDecidesOverTheEntriesItSelects) {
    // Over files 0..2 (1.mp3 at 10, 2.mp3 at 500, x.txt at 5): ALL and EVERY fail what the Rule
    // misses. ANY wants one match, so none gives "count 0". ONE wants exactly one, so two gives
    // "count 2". FIRST judges only entry 0. NONE fails matches, or with a Test fails matches whose
    // Test holds. TEST fails matches whose Test does not hold, as "nonsense" shows. An unknown
    // type acts as ALL, and matching ignores letter case.
    const struct {
        const char* type;
        const char* rule;
        const char* test;
        const char* line;
        std::set<int> flagged;
    } cases[] = {
        {"ALL", R"(\.mp3$)", "", R"(file B\x.txt)", {2}},
        // Over a list that is not empty, entries the Rule misses fail one by one.
        {"ALL", R"(\.wma$)", "", R"(file A\1.mp3 +2)", {0, 1, 2}},
        {"EVERY", R"(\.)", "", "", {}},
        {"EVERY", R"(\.mp3$)", "", R"(file B\x.txt)", {2}},
        {"ANY", R"(\.TXT$)", "", "", {}},
        {"ANY", R"(\.wma$)", "", "count 0", {}},
        {"ONE", R"(\.mp3$)", "", "count 2", {}},
        {"ONE", R"(\.txt$)", "", "", {}},
        {"FIRST", R"(^a\\)", "", "", {}},
        {"FIRST", R"(^B\\)", "", R"(file A\1.mp3)", {0}},
        {"NONE", R"(\.txt$)", "", R"(file B\x.txt)", {2}},
        {"NONE", R"(\.mp3$)", "{{FileSize}} > 100", R"(file A\2.mp3)", {1}},
        {"TEST", R"(\.mp3$)", "{{FileSize}} < 100", R"(file A\2.mp3)", {1}},
        {"TEST", R"(\.mp3$)", "{{FileSize}} < 1", R"(file A\1.mp3 +1)", {0, 1}},
        {"TEST", R"((\d)\.mp3$)", "{{1}} = 2", R"(file A\1.mp3)", {0}},
        {"TEST", R"(\.mp3$)", "nonsense", R"(file A\1.mp3 +1)", {0, 1}},
        {"EXCEPT", ".", "", "", {}},
        {"INFO", ".", "", "", {}},
        {"ALERT", ".", "", "", {}},
        {"whatever", R"(\.mp3$)", "", R"(file B\x.txt)", {2}},
    };
    for (const auto& c : cases) {
        Checks(Check("FILE", c.type, "ERROR", c.rule, c.test));
        File(R"(A\1.mp3)", 10);
        File(R"(A\2.mp3)", 500);
        File(R"(B\x.txt)", 5);
        EXPECT_EQ(Run(), c.line) << c.type << " " << c.rule;
        EXPECT_EQ(Flagged(), c.flagged) << c.type << " " << c.rule;
    }
}

// An empty list fails ALL with "count 0" but leaves EVERY silent.
TEST_F(CheckRules, EmptyListsAndUnusableChecks) {
    Checks(Check("FILE", "ALL", "ERROR", "x"));
    EXPECT_EQ(Run(), "count 0");
    Checks(Check("FILE", "EVERY", "ERROR", "x"));
    EXPECT_EQ(Run(), "");
    // No Rule, or a check the player does not have: nothing is examined.
    Checks("Check1Type=ANY\nCheck1Text=Only a note\nCheck2Type=ANY\nCheck2Tone=ERROR\n");
    File("a.mp3");
    EXPECT_EQ(Run(), "");
    // Not one of the 99 slots gets a line.
    EXPECT_EQ(FProject->FCheckResultList, QStringList(99, QString()));
}

// Every line case uses the same two files and an ALL check for ".mp3$", so only x.txt can fail.
// The tone decides the prefix and whether x.txt is flagged: WARN adds '?', INFO adds '!' and flags
// nothing, and unknown tones act as ERROR. A first word "Critical" raises CriticalError. DEBUG
// yields a line only when Settings().Debug is set, and never flags. EXCLUDE flags, excludes and
// logs the entry.
TEST_F(CheckRules, TonesPrefixFlagAndExclude) {
    const struct {
        const char* tone;
        int debug;
        const char* line;
        bool flagged;
    } cases[] = {
        {"WARN", 0, R"(?file B\x.txt)", true},
        {"INFO", 0, R"(!file B\x.txt)", false},
        {"ERROR", 0, R"(file B\x.txt)", true},
        {"Critical now", 0, R"(file B\x.txt)", true},
        {"DEBUG", 0, "", false},
        {"DEBUG", 1, R"(file B\x.txt)", false},
        {"loud", 0, R"(file B\x.txt)", true},
        {"EXCLUDE", 0, R"(file B\x.txt)", true},
    };
    for (const auto& c : cases) {
        Settings().Debug = c.debug;
        Checks(Check("FILE", "ALL", c.tone, R"(\.mp3$)") + "Check1Text=Only <b>audio</b> in {{FirstDir}}\n");
        File(R"(A\1.mp3)", 10);
        File(R"(B\x.txt)", 5);
        EXPECT_EQ(Run(), c.line) << c.tone;
        const TSourceRec& txt = FProject->SourceItem(1);
        EXPECT_EQ(txt.Failures, c.flagged ? 1 : 0) << c.tone;
        // FailText is a bullet (U+25CF) and a space before the check's Text, with the tags
        // stripped and {{FirstDir}} expanded.
        EXPECT_EQ(txt.FailText, c.flagged ? "\u25CF Only audio in A" : "") << c.tone;
        EXPECT_EQ(FProject->CriticalError, QString(c.tone).startsWith("Critical")) << c.tone;
        const bool excluded = QString(c.tone) == "EXCLUDE";
        EXPECT_EQ(txt.Excluded, excluded) << c.tone;
        EXPECT_EQ(FProject->FExcludedCount, excluded ? 1 : 0) << c.tone;
        EXPECT_EQ(FProject->FExcludedSize, excluded ? 5 : 0) << c.tone;
        EXPECT_EQ(FProject->FChangeResultList,
                  excluded ? QStringList{R"(excluded file B\x.txt)"} : QStringList())
            << c.tone;
        EXPECT_FALSE(FProject->SourceItem(0).Excluded);
    }
}

// x.txt fails both NONE checks: "x" matches it and "\.TXT" matches without regard to case. Its
// texts are joined by CRLF, <p> turns into a pair of CRLFs, and the second check, having no Text,
// shows its Rule. y.mp3 matches neither.
TEST_F(CheckRules, FailuresAddUpPerEntry) {
    Checks(Check("FILE", "NONE", "ERROR", "x") + "Check1Text=<p>first</p>\n" +
           "Check2Kind=FILE\nCheck2Type=NONE\nCheck2Tone=WARN\nCheck2Rule=\\.TXT\n");
    File("x.txt");
    File("y.mp3");
    Run();
    EXPECT_EQ(FProject->SourceItem(0).Failures, 2);
    EXPECT_EQ(FProject->SourceItem(0).FailText, "\u25CF \r\n\r\nfirst\r\n\r\n\r\n\u25CF \\.TXT");
    EXPECT_EQ(FProject->SourceItem(1).Failures, 0);
    EXPECT_EQ(FProject->FCheckResultList.mid(0, 2), QStringList({"file x.txt", "?file x.txt"}));
}

// {{FileName}} comes from the source name: "01" matches and "Intro" does not. The line still names
// the failing entry by its final DerivePath.
TEST_F(CheckRules, CompMatchesTheExpandedTemplateInsteadOfThePath) {
    Checks(Check("FILE", "ALL", "ERROR", R"(^\d+\.mp3$)") + "Check1Comp={{FileName}}\n");
    File(R"(Book\01.mp3)").DerivePath = R"(001_Book\001.mp3)";
    File(R"(Book\Intro.mp3)").DerivePath = R"(001_Book\002.mp3)";
    EXPECT_EQ(Run(), R"(file 001_Book\002.mp3)");
}

TEST_F(CheckRules, FolderChecksSeeFoldersWithTheirBackslash) {
    Checks(Check("FOLDER", "NONE", "ERROR", R"(^([^\\]*\\){3})") +
           "Check2Kind=FOLDER\nCheck2Type=TEST\n"
           "Check2Rule=.\nCheck2Test={{FileCount}} <= 1\n");
    Dir("");
    Dir("A");
    Dir(R"(A\B)").FileCount = 2;
    Dir(R"(A\B\C)");
    EXPECT_EQ(Run(), R"(folder A\B\C\)");
    EXPECT_EQ(FProject->FCheckResultList[1], R"(folder A\B\)");
    // The root is matched as "" and shown as a lone backslash.
    Checks(Check("FOLDER", "ALL", "ERROR", "."));
    Dir("");
    Dir("A");
    EXPECT_EQ(Run(), R"(folder \)");
}

TEST_F(CheckRules, RelatedEntriesDecideTheRelationalTypes) {
    // Over a.mp3 (10), b.txt (20) and c.mp3 (30), each entry the Rule picks is judged by the other
    // entries that match Also. PREV and NEXT look at one neighbour, NEAR at either neighbour, ALSO
    // at any entry, and the NOT forms invert the result. For example, NOTSO fails both mp3 files
    // because each sees the other, giving "file a.mp3 +1". ALSO with {{AFileSize}} > {{FileSize}}
    // fails c.mp3 since b.txt's 20 is not above 30.
    const struct {
        const char* type;
        const char* rule;
        const char* also;
        const char* test;
        const char* line;
    } cases[] = {
        {"PREV", R"(\.txt$)", R"(\.mp3$)", "", ""},
        // The first entry has no previous one and the last no next one.
        {"PREV", R"(\.mp3$)", ".", "", "file a.mp3"},
        {"NOTPREV", R"(\.mp3$)", ".", "", "file c.mp3"},
        {"NEXT", R"(\.mp3$)", R"(\.txt$)", "", "file c.mp3"},
        {"NOTNEXT", R"(\.mp3$)", R"(\.txt$)", "", "file a.mp3"},
        {"NEAR", R"(\.mp3$)", R"(\.txt$)", "", ""},
        {"NOTNEAR", R"(\.txt$)", R"(\.mp3$)", "", "file b.txt"},
        // The entry itself is never its own relation.
        {"ALSO", R"(^b)", R"(^b)", "", "file b.txt"},
        {"NOTSO", R"(\.mp3$)", R"(\.mp3$)", "", "file a.mp3 +1"},
        {"ALSO", R"(\.mp3$)", R"(\.txt$)", "{{AFileSize}} > {{FileSize}}", "file c.mp3"},
        // Groups of the Rule go into Also, groups of Also into the Test as {{An}}.
        {"ALSO", R"(^(\w)\.mp3$)", R"(^{{1}}\.mp3$)", "", "file a.mp3 +1"},
        {"ALSO", R"(^(\w)\.mp3$)", R"(^(\w)\.)", "'{{a1}}' <> '{{1}}'", ""},
        {"ALSO", R"(^a)", R"(^(\w)\.)", "'{{A1}}' = 'z'", "file a.mp3"},
    };
    // With ^{{1}}\.mp3$, a.mp3 can only find itself and so fails, and c.mp3 likewise. {{a1}} acts
    // as {{A1}}, so b's group "b" differs from "a" and a.mp3 passes.
    for (const auto& c : cases) {
        Checks(Check("FILE", c.type, "ERROR", c.rule, c.test) + "Check1Also=" + c.also + "\n");
        File("a.mp3", 10);
        File("b.txt", 20);
        File("c.mp3", 30);
        EXPECT_EQ(Run(), c.line) << c.type << " " << c.rule << " " << c.also;
    }
}

// Group texts go into Also as literals: brackets, dots and backslashes of a name stay themselves.
TEST_F(CheckRules, GroupTextsAreLiteralInAlsoAndAcrossKinds) {
    Checks(
        Check("FILE", "ALSO", "ERROR", R"(^(.*)\.mp3$)") + "Check1Also=^{{1}}\\.txt$\n" +
        "Check2Kind=FOLDER\nCheck2Type=ALSO\nCheck2Akin=FILE\nCheck2Rule=^.+$\nCheck2Also=^{{0}}[^\\\\]+$\n" +
        "Check3Kind=FILE\nCheck3Type=ALSO\nCheck3Akin=FOLDER\nCheck3Rule=\\.txt$\nCheck3Also=^B$\n"
        "Check3ACom={{APath}}\nCheck3Test='{{APath}}{{A0}}' = 'BB'\n");
    File(R"(A\02 Two (live).mp3)");
    File(R"(A\02 Two (live).txt)");
    File(R"(A\02 Two [x].mp3)");
    File(R"(A\02 Two x.txt)");
    Dir("");
    Dir("A");
    Dir("B");
    Dir(R"(A\Sub)");
    EXPECT_EQ(Run(), R"(file A\02 Two [x].mp3)");
    EXPECT_EQ(FProject->FCheckResultList[1], R"(folder B\ +1)");
    EXPECT_EQ(FProject->FCheckResultList[2], "");
}

TEST_F(CheckRules, DuplicatesTakeNoPart) {
    Checks(Check("FILE", "FIRST", "ERROR", "^b") +
           "Check2Kind=FILE\nCheck2Type=NEXT\nCheck2Rule=^a\n"
           "Check2Also=^b\nCheck3Kind=FILE\nCheck3Type=EXCEPT\nCheck3Rule=^b\n");
    // The duplicate first a.mp3 keeps FIRST from looking at anything. The plain a.mp3 fails NEXT
    // because the b.mp3 that follows it is a duplicate. b.mp3 is never excepted.
    File("a.mp3").Duplicate = true;
    File("a.mp3");
    File("b.mp3").Duplicate = true;
    Run();
    // FIRST examines nothing when the first file is a duplicate; NEXT finds only a duplicate.
    EXPECT_EQ(FProject->FCheckResultList.mid(0, 2), QStringList({"", "file a.mp3"}));
    EXPECT_FALSE(FProject->SourceItem(2).Excepted);
    EXPECT_EQ(FProject->SourceItem(0).Failures, 0);
    EXPECT_EQ(FProject->SourceItem(1).Failures, 1);
}

TEST_F(CheckRules, ExceptedEntriesNeverFailButStillPass) {
    Checks(Check("FILE", "EXCEPT", "", R"(^SYSTEM\\)") +
           "Check2Kind=FILE\nCheck2Type=ALL\nCheck2Rule=\\.mp3$\n"
           "Check3Kind=FILE\nCheck3Type=ONE\nCheck3Rule=\\.ini$\n"
           "Check4Kind=FOLDER\nCheck4Type=EXCEPT\nCheck4Tone=DEBUG\nCheck4Rule=.\n"
           "Check5Kind=FOLDER\nCheck5Type=EXCEPT\nCheck5Rule=(\n"
           "Check6Kind=FOLDER\nCheck6Type=EXCEPT\nCheck6Rule=^Extra\\\\\n"
           "Check7Kind=FOLDER\nCheck7Type=NONE\nCheck7Rule=.\n");
    File(R"(SYSTEM\LIB.INI)");
    File(R"(A\1.mp3)");
    Dir("Extra");
    Dir("Extras");
    Run();
    EXPECT_TRUE(FProject->SourceItem(0).Excepted);
    EXPECT_FALSE(FProject->SourceItem(1).Excepted);
    EXPECT_EQ(FProject->FCheckResultList.mid(0, 7),
              QStringList({"", "", "", "", "", "", R"(folder Extras\)"}));
    EXPECT_TRUE(FProject->SourceDirItem(0).Excepted);
    EXPECT_FALSE(FProject->SourceDirItem(1).Excepted);
    EXPECT_EQ(FProject->SourceDirItem(0).Failures, 0);
}

// The prefix follows the tone, and a faulty pattern never flags an entry. The expected
// CheckResultLevel values are 1 for ERROR and INFO and 2 for WARN.
TEST_F(CheckRules, FaultyPatternsGiveBadRegexWithTheTonePrefix) {
    const struct {
        const char* keys;
        const char* line;
        int level;
    } cases[] = {
        {"Check1Type=ALL\nCheck1Tone=ERROR\nCheck1Rule=(\n", "[badregex]", 1},
        {"Check1Type=ALL\nCheck1Tone=WARN\nCheck1Rule=[a-\n", "?[badregex]", 2},
        {"Check1Type=ALL\nCheck1Tone=INFO\nCheck1Rule=(\n", "![badregex]", 1},
        {"Check1Type=ALSO\nCheck1Rule=mp3\nCheck1Also=(\n", "[badregex]", 1},
        // An Also that no matching entry reaches is never compiled.
        {"Check1Type=ALSO\nCheck1Rule=wma\nCheck1Also=(\n", "", 1},
        // A pattern that backtracks without end is stopped and counts as faulty.
        {"Check1Type=NONE\nCheck1Rule=^(\\w+\\s?)*$\n", "[badregex]", 1},
    };
    for (const auto& c : cases) {
        Checks(c.keys);
        File("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!.mp3");
        EXPECT_EQ(Run(), c.line) << c.keys;
        EXPECT_EQ(FProject->CheckResultLevel(), c.level) << c.keys;
        EXPECT_EQ(FProject->SourceItem(0).Failures, 0) << c.keys;
    }
}

// Excluding a folder takes the files below it, and only those: "Extra" is not "Extras".
TEST_F(CheckRules, ExcludedFolderTakesItsSubtree) {
    // Extra\a.mp3 (10) and Extra\Sub\b.mp3 (40) go with the folder, even though no Sub folder
    // entry exists, and so does the empty folder entry Extra\Empty\. Extras\a.mp3 (20) stays. The
    // 3 files and 70 bytes thus become 1 file and 70 - 10 - 40 = 20 bytes, and the change line
    // names the folder without its backslash.
    Checks(Check("FOLDER", "NONE", "EXCLUDE", R"(^Extra\\$)"));
    Dir("");
    Dir("Extra");
    Dir("Extras");
    File(R"(Extra\a.mp3)", 10);
    File(R"(Extras\a.mp3)", 20);
    File(R"(Extra\Sub\b.mp3)", 40);
    TSourceRec& empty = File(R"(Extra\Empty\)");
    empty.SourcePath = "/src/Extra/Empty/";
    FProject->FSourceFileCount = 3;
    FProject->FSourceFileSize = 70;
    EXPECT_EQ(Run(), R"(folder Extra\)");
    EXPECT_TRUE(FProject->SourceDirItem(1).Excluded);
    EXPECT_FALSE(FProject->SourceDirItem(2).Excluded);
    EXPECT_EQ(FProject->SourceDirItem(1).Failures, 1);
    EXPECT_TRUE(FProject->SourceItem(0).Excluded);
    EXPECT_FALSE(FProject->SourceItem(1).Excluded);
    EXPECT_TRUE(FProject->SourceItem(2).Excluded);
    EXPECT_TRUE(empty.Excluded);
    EXPECT_EQ(FProject->TargetFileCount(), 1);
    EXPECT_EQ(FProject->TargetFileSize(), 20);
    EXPECT_EQ(FProject->FChangeResultList, QStringList{"excluded folder Extra"});
}

TEST_F(CheckRules, CriticalFailuresNeedFileSpecs) {
    // No entry contains "x", so ANY fails at CRITICAL tone and the level is 3. After the file
    // specs are cleared, the same run raises neither CriticalError nor a level.
    Checks(Check("FILE", "ANY", "CRITICAL", "x") + "Check2Type=ANY\nCheck2Tone=CRITICAL\nCheck2Rule=(\n");
    File("a.mp3");
    Run();
    EXPECT_TRUE(FProject->CriticalError);
    EXPECT_EQ(FProject->CheckResultLevel(), 3);
    FProject->ClearFileSpecList();
    Run();
    EXPECT_FALSE(FProject->CriticalError);
    EXPECT_EQ(FProject->CheckResultLevel(), 0);
}

TEST_F(CheckRules, StatusListShowsWhatTheRulesStatusShows) {
    // Each shown entry is number, state, description and result. A Text has its template expanded
    // but keeps its tags, and without a Text the description is "Rule: " plus the pattern. Checks
    // 2, 7 and 10 are absent from the expected list.
    Checks(Check("FILE", "ANY", "ERROR", R"(\.mp3$)") + "Check1Text=Audio on <b>{{FirstDir}}</b>\n" +
           "Check2Type=ANY\nCheck2Tone=WARN\nCheck2Rule=.\n"
           "Check3Type=NONE\nCheck3Tone=WARN\nCheck3Rule=.\n"
           "Check4Type=NONE\nCheck4Rule=.\n"
           "Check5Type=ALL\nCheck5Rule=(\n"
           "Check6Text=Just a note\n"
           "Check7Type=EXCEPT\nCheck7Rule=^zzz\n"
           "Check8Type=INFO\nCheck8Rule=.\nCheck8Text=Information\n"
           "Check9Type=NONE\nCheck9Tone=INFO\nCheck9Rule=.\n"
           "Check10Type=NONE\nCheck10Tone=DEBUG\nCheck10Rule=.\n");
    File(R"(A\a.mp3)");
    Run();
    QStringList shown;
    for (const TCheckStatus& s : CheckStatusList(*FProject))
        shown << QStringLiteral("%1 %2 %3 %4").arg(s.Number).arg(int(s.State)).arg(s.Description, s.Result);
    EXPECT_EQ(shown, QStringList({"1 3 Audio on <b>A</b> ", "3 4 Rule: . file A\\a.mp3",
                                  "4 4 Rule: . file A\\a.mp3", "5 2 Rule: ( [badregex]", "6 1 Just a note ",
                                  "8 0 Information ", "9 0 Rule: . file A\\a.mp3"}));
}

TEST(CheckDefinitions, KeywordsAreTheFirstWordInAnyCase) {
    // Only the first word counts, in any case. An unknown word such as "Files", or an empty value,
    // returns the fallback passed in.
    EXPECT_EQ(ParseCheckKind("  folder  files", checkFile), checkFolder);
    EXPECT_EQ(ParseCheckKind("Files", checkFolder), checkFolder);
    EXPECT_EQ(ParseCheckKind("", checkFile), checkFile);
    const struct {
        const char* value;
        TCheckType type;
    } types[] = {
        {"all", checkAll},     {" notnear now", checkNotNear}, {"Also", checkAlso},    {"INFO", CheckInfo},
        {"alert", CheckAlert}, {"except", checkExcept},        {"NOT PREV", checkAll}, {"", checkAll}};
    for (const auto& t : types)
        EXPECT_EQ(ParseCheckType(t.value), t.type) << t.value;
    // Without a known tone, INFO and ALERT checks fall back to ctInfo and EXCEPT to ctError.
    EXPECT_EQ(ParseCheckTone("exclude all", checkAll), ctExclude);
    EXPECT_EQ(ParseCheckTone("", CheckInfo), ctInfo);
    EXPECT_EQ(ParseCheckTone("x", CheckAlert), ctInfo);
    EXPECT_EQ(ParseCheckTone("", checkExcept), ctError);
}

TEST(CheckDefinitions, RegexLiterals) {
    // Regex metacharacters gain a backslash. A CR LF pair and NUL become escapes, while a lone CR
    // or LF stays as it is.
    EXPECT_EQ(RegexLiteral(R"(A\02 (x).[y]{z}*+?^$|)"), R"(A\\02 \(x\)\.\[y\]\{z\}\*\+\?\^\$\|)");
    EXPECT_EQ(RegexLiteral(QString("a\r\nb\rc\n") + QChar(0)), "a\\r\\nb\rc\n\\0");
    EXPECT_EQ(RegexLiteral("plain - text"), "plain - text");
    // Whatever the text, its literal matches exactly that text.
    for (const QString& text :
         {QString("a\\b (c) [d] {2} $^.*+?|"), QString(QChar(0)) + "12", QString("\r\n\\Q\\E")}) {
        const QString literal = RegexLiteral(text);
        EXPECT_EQ(TQelRegex("^" + literal + "$", roNone).Match(text).Group(0), text) << literal.toStdString();
    }
}

// Only lower-case tags with the exact names listed are dropped: <B> and <bx> stay. <p> and <br>
// become CRLF pairs and CRLFs in any case, and <small> is kept.
TEST(CheckDefinitions, HtmlToPlainText) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<b>bold</b> and <i>it</i>", "bold and it"},
        {"<font color=\"#a00000\">red</font>", "red"},
        {"<i><b>x</b></i>", "x"},
        // Tags go in a fixed order, so an outer tag earlier in it stays.
        {"<b><i>x</i></b>", "<b>x</b>"},
        {"<B>x</B> <bx>y</bx>", "<B>x</B> <bx>y</bx>"},
        {"<small>a<br>b</small>", "<small>a\r\nb</small>"},
        {"<P>x</p>y<BR>", "\r\n\r\nx\r\n\r\ny\r\n"},
        {"<u>a</u><s>b</s><big>c</big><sub>d</sub><sup>e</sup>", "abcde"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToPlainText(c.html), c.text) << c.html;
}

} // namespace
