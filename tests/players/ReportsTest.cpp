/*
 * Tests the reports built from a player's checks against a hand-laid copy plan, and the change
 * reports and panel summaries shown beside them. The fixture writes a language file whose numbered
 * messages give each phrase a short, distinct text. It loads player "P" from the keys a test
 * passes, points the project at it and adds source records by target path, and Run then checks the
 * target list and builds the rules status. Expected HTML is built from the same paragraph tag and
 * colours the report uses, so whole strings are compared.
 */
#include "DefinitionFixture.h"
#include "OptionsSummary.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "Reports.h"
#include "VelmoCopyDataMod.h"

namespace {

// Each text is distinct, so an expected string shows which message was used: "count %s" gives
// "count 0", and the object caption before "|" becomes the error dialog caption.
const QByteArray Messages = "[Objects]\n"
                            "ProjectForm.CheckButton=Chec&k Project | Check the content\n"
                            "[Messages]\n"
                            "1501=Player %s\n"
                            "1502=test\n1507=over0\n"
                            "1630=changed\n1631=empty\n1632=unmet\n"
                            "1750=count %s\n1751=file %s\n1752=file %s +%s\n"
                            "1760=%s dupe\n1761=%s dupes\n1762=%s failure\n1763=%s failures\n"
                            "1770=bad\n1771=note\n1772=none\n1773=archived\n1774=untitled\n"
                            "1775=blocked\n1776=Rule: %s\n";

// Every report line starts with this tag, and lines are joined with "\r\n".
const char* const P = "<p style=\"margin:0 0 8px 0\">";

// Red marks failed checks and banners, Orange warnings and notes, and Green passes, each in the
// report's exact markup.
QString Red(const QString& s) {
    return "<font color=\"#a00000\">" + s + "</font>";
}
QString Orange(const QString& s) {
    return "<font color=\"#b05000\">" + s + "</font>";
}
QString Green(const QString& s) {
    return "<font color=\"#008000\">" + s + "</font>";
}

// A player "P" with the checks under test and a project with one file spec whose plan the test
// lays out by hand.
class Reports : public TDefinitionFixture {
protected:
    // Every phrase and caption comes from Messages, so the language must be set before any test
    // builds a report.
    Reports() {
        WriteProgram("English.lng", Messages);
        TQelIniFile scratch{QStringList(), QString()};
        SetLanguage("English", scratch);
    }

    // Resets the project for each loop case. It reloads P from the keys, targets structure 0 and
    // keeps exactly one file spec, so the checks have a plan to judge. It also empties the sources
    // that Files then fills.
    void Checks(const QByteArray& keys, const QByteArray& head = "Title=P\n") {
        LoadPlayers("[P]\n" + head + keys);
        FProject.FTargetPlayer = "P";
        FProject.FTargetStruct = 0;
        FProject.ClearFileSpecList();
        FProject.AddFileSpec("/nowhere/*", "", "");
        FProject.FSourceList.clear();
    }

    // Each path is the target path, which the report shows as "(file b.wav)", and under "/src/" it
    // is also the source path.
    void Files(const QStringList& paths) {
        for (const QString& path : paths)
            FProject.FSourceList.push_back(
                std::make_unique<TSourceRec>(0, "/src/" + path, path, 1, 0, "", false, false));
    }

    TRulesStatus Run() {
        FProject.CheckTargetList();
        return UpdatePlayerRulesStatus(FProject);
    }

    TVelmoProject FProject{"Reports"};
};

// An ERROR check, a WARN check, an INFO note in orange and an alert, on plans that pass, warn and
// fail. Failures and alerts come first, each group in check order.
const QByteArray MixedChecks = "Check1Type=ANY\nCheck1Rule=\\.mp3$\nCheck1Text=Audio present\n"
                               "Check2Type=NONE\nCheck2Tone=WARN\nCheck2Rule=\\.wav$\nCheck2Text=No WAV\n"
                               "Check3Type=INFO\nCheck3Tone=WARN\nCheck3Text=Mind the order\n"
                               "Check4Type=ALERT\nCheck4Text=Read me\n";

TEST_F(Reports, RulesStatusOfPassingWarningAndFailingPlans) {
    const QString alert = P + QString("&#x2794; Read me");
    const QString note = P + Orange("&#x2731; Mind the order");
    const QString audio = P + Green("&#x2714; Audio present");
    const QString warned = P + Orange("&#x2731; No WAV<br><small>(file b.wav)</small>");
    const QString failed = P + Red("&#x2716; Audio present<br><small>(count 0)</small>");
    // With only a.mp3 every check passes, and the passing WARN check adds no line. Adding b.wav
    // fails the WARN check, which leads as one orange failure and turns the summary orange. With
    // only b.wav the ERROR check fails too, giving two failures and a red summary, and the INFO
    // note still comes last.
    const struct {
        QStringList files;
        QString html;
        QString ruleText;
        QString summary;
    } cases[] = {
        {{"a.mp3"}, alert + "\r\n" + audio + "\r\n" + note, "", ""},
        {{"a.mp3", "b.wav"},
         warned + "\r\n" + alert + "\r\n" + audio + "\r\n" + note,
         "1 failure:\r\n\r\nfile b.wav: No WAV",
         Orange("<b>unmet</b>")},
        {{"b.wav"},
         failed + "\r\n" + warned + "\r\n" + alert + "\r\n" + note,
         "2 failures:\r\n\r\ncount 0: Audio present\r\n\r\nfile b.wav: No WAV",
         Red("<b>unmet</b>")},
    };
    for (const auto& c : cases) {
        Checks(MixedChecks);
        Files(c.files);
        const TRulesStatus status = Run();
        EXPECT_EQ(status.Html, c.html) << c.files.join(' ').toStdString();
        EXPECT_EQ(FProject.RuleCheckText, c.ruleText);
        EXPECT_EQ(status.ErrorMessage, c.ruleText);
        EXPECT_FALSE(FProject.CriticalError);
        EXPECT_EQ(CheckResultSummary(FProject, true), c.summary);
        // FChecksFailed is set only where the ERROR check failed; a failed WARN check alone leaves
        // it false.
        EXPECT_EQ(FProject.FChecksFailed, c.files == QStringList{"b.wav"});
    }
}

TEST_F(Reports, WithoutFileSpecsNothingFailsAndPassesAreArrows) {
    Checks(MixedChecks);
    // Without a spec there is nothing to judge. The ANY check shows the plain arrow instead of a
    // tick, the WARN check shows nothing and nothing fails. The summary says "empty", red and bold
    // only in the HTML form.
    FProject.ClearFileSpecList();
    const TRulesStatus status = Run();
    EXPECT_EQ(status.Html, P + QString("&#x2794; Read me\r\n") + P + "&#x2794; Audio present\r\n" + P +
                               Orange("&#x2731; Mind the order"));
    EXPECT_EQ(status.FailureCount, 0);
    EXPECT_TRUE(status.ErrorMessage.isEmpty());
    EXPECT_EQ(CheckResultSummary(FProject, true), Red("<b>empty</b>"));
    EXPECT_EQ(CheckResultSummary(FProject, false), "empty");
}

TEST_F(Reports, CriticalFailuresBlockTheProjectAndReachTheErrorDialog) {
    // Debug=1 lets the DEBUG-tone checks into the report, in one colour when they pass and another
    // when they fail.
    Settings().Debug = 1;
    // The CRITICAL check fails on b.wav and gets a double cross and "blocked". The EXCLUDE check
    // fails with its own symbol. Rule "(" does not compile and is struck through with "bad". A
    // check with only a text is an arrow with "note".
    Checks("Check1Type=ANY\nCheck1Tone=CRITICAL\nCheck1Rule=\\.mp3$\nCheck1Text=Audio <i>present</i>\n"
           "Check2Type=ANY\nCheck2Tone=EXCLUDE\nCheck2Rule=\\.ogg$\nCheck2Text=Ogg\n"
           "Check3Rule=(\nCheck3Text=Broken\n"
           "Check4Text=Just a note\n"
           "Check5Type=ANY\nCheck5Tone=DEBUG\nCheck5Rule=\\.wav$\nCheck5Text=Wav seen\n"
           "Check6Type=ANY\nCheck6Tone=DEBUG\nCheck6Rule=\\.aac$\nCheck6Text=Aac seen\n");
    Files({"b.wav"});
    FProject.FDuplicateCount = 2;
    const TRulesStatus status = Run();
    EXPECT_EQ(status.Html,
              P + Red("&#x2716;&#x2716; Audio <i>present</i><br><small>(count 0)</small><br><b>blocked</b>") +
                  "\r\n" + P + Red("&#x26d4; Ogg<br><small>(count 0)</small>") + "\r\n" + P +
                  "&#x2716; <s>Broken</s><br><small>(bad)</small>\r\n" + P +
                  "&#x2794; Just a note<br><small>(note)</small>\r\n" + P +
                  "<font color=\"#008080\">&#x2714; Wav seen</font>\r\n" + P +
                  "<font color=\"#a00080\">&#x2716; Aac seen</font>");
    EXPECT_TRUE(status.CriticalError);
    EXPECT_TRUE(FProject.CriticalError);
    EXPECT_EQ(FProject.DupeCheckText, "2 dupes");
    EXPECT_EQ(FProject.RuleCheckText, "2 failures:\r\n\r\ncount 0: Audio <i>present</i>\r\n\r\ncount 0: Ogg");
    // The caption is the CheckButton text with its "&" and the hint after "|" removed.
    EXPECT_EQ(RulesErrorCaption(), "Check Project");
    // The dialog message puts the dupes text first and drops the markup that RuleCheckText keeps,
    // so "Audio <i>present</i>" reads "Audio present".
    EXPECT_EQ(status.ErrorMessage,
              "2 dupes\r\n\r\n2 failures:\r\n\r\ncount 0: Audio present\r\n\r\ncount 0: Ogg");
}

TEST_F(Reports, PlayerWithoutChecksShowsOnlyTheNoneMessageAndBanners) {
    const struct {
        QByteArray head;
        QString html;
    } cases[] = {
        {"Title=P\n", P + QString("none")},
        {"Title=P\nDeprecated=1\n", P + Red("archived") + "\r\n" + P + "none"},
        {"Deprecated=1\n", P + Red("untitled") + "\r\n" + P + Red("archived") + "\r\n" + P + "none"},
    };
    for (const auto& c : cases) {
        // The only check has no Text, so the report shows just "none". Deprecated adds the red
        // "archived" banner, and a missing Title puts the red "untitled" banner before it.
        Checks("Check1Type=ANY\nCheck1Tone=WARN\nCheck1Rule=.\n", c.head);
        Files({"a.mp3"});
        EXPECT_EQ(Run().Html, c.html) << c.head.toStdString();
    }
}

TEST_F(Reports, OutsideTextsAreEscaped) {
    // The check text is escaped except for <b> and <br>, which are lower-cased and lose the slash.
    // {{FirstDir}} becomes the file's first folder, "<img src=x>", which is escaped as well. The
    // NONE rule "x" matches the file, so the check fails in red.
    Checks("Check1Type=NONE\nCheck1Rule=x\n"
           "Check1Text=<a href=\"file:///etc\">Files</a> & <B>{{FirstDir}}</B><br/>next\n");
    Files({"<img src=x>\\x<script>.mp3"});
    const TRulesStatus status = Run();
    EXPECT_EQ(status.Html, P + Red("&#x2716; &lt;a href=&quot;file:///etc&quot;&gt;Files&lt;/a&gt; &amp; "
                                   "<b>&lt;img src=x&gt;</b><br>next<br><small>(file "
                                   "&lt;img src=x&gt;\\x&lt;script&gt;.mp3)</small>"));

    // Change lines are escaped, even <i>, but <br> survives, quotes become &quot; and the arrow
    // entity missing its semicolon is completed.
    FProject.FChangeResultList =
        QStringList{"Added a&b<i>.mp3", "first<br>second <s>", "\"<a>\" &#x2794 \"b\""};
    EXPECT_EQ(ChangeReportHtml(FProject), "<p style=\"margin:0 0 4px 0\">Added a&amp;b&lt;i&gt;.mp3\r\n"
                                          "<p style=\"margin:0 0 4px 0\">first<br>second &lt;s&gt;\r\n"
                                          "<p style=\"margin:0 0 4px 0\">&quot;&lt;a&gt;&quot; &#x2794; "
                                          "&quot;b&quot;");
}

// Plain text for logs and the command line: the report's breaks and arrow, the rest as it stands.
TEST_F(Reports, ChangeReportAsPlainLines) {
    // In plain lines <br> splits an entry in two and the arrow entity becomes the character
    // itself; &#65; and &amp; are left as written.
    FProject.FChangeResultList = QStringList{"Added a&b<i>.mp3", "first<br>second <s>",
                                             "\"<a>\" &#x2794 \"b\"", "Added &#65;&amp;.mp3"};
    EXPECT_EQ(ChangeReportLines(FProject), QStringList({"Added a&b<i>.mp3", "first", "second <s>",
                                                        "\"<a>\" \u2794 \"b\"", "Added &#65;&amp;.mp3"}));
}

TEST_F(Reports, SummariesFollowTheProjectPanelOrder) {
    Checks(MixedChecks);
    Files({"b.wav"});
    Run();
    EXPECT_EQ(ChangeResultSummary(FProject, true), "");
    FProject.FChangeResultList = QStringList{"Added x"};
    FProject.Modified = true;
    // After the options come "changed" for a non-empty change list, "unmet" for failed checks and
    // "*" for unsaved edits. {true, false} gives the HTML form, which adds orange, red and bold.
    const QString plain = ProjectOptionsSummaryWithReports(FProject, {});
    EXPECT_EQ(plain, "Player P; test; over0; changed; unmet *");
    EXPECT_EQ(ProjectOptionsSummaryWithReports(FProject, {true, false}),
              "Player P; test; over0; " + Orange("<b>changed</b>") + "; " + Red("<b>unmet</b>") +
                  " <b>*</b>");
    EXPECT_TRUE(FProject.FChecksFailed);
    FProject.Modified = false;
    FProject.FChangeResultList.clear();
    FProject.FSourceList.clear();
    Files({"a.mp3"});
    Run();
    EXPECT_EQ(ProjectOptionsSummaryWithReports(FProject, {}), "Player P; test; over0");
    EXPECT_FALSE(FProject.FChecksFailed);
}

// A source the plan could not read is an error the panel shows first.
TEST_F(Reports, SourceErrorsLeadTheSummaryInRed) {
    Files({"a.mp3"});
    Run();
    // Each source error comes before the options, joined by "; ", and in HTML each is escaped,
    // bold and red.
    FProject.FSourceErrorList = QStringList{"Source not found: /m/<a&b>", "Source not found: /n"};
    const QString options = ProjectOptionsSummary(FProject, {});
    EXPECT_TRUE(ProjectOptionsSummaryWithReports(FProject, {})
                    .startsWith("Source not found: /m/<a&b>; Source not found: /n; " + options));
    EXPECT_TRUE(ProjectOptionsSummaryWithReports(FProject, {true, false})
                    .startsWith(Red("<b>Source not found: /m/&lt;a&amp;b&gt;</b>") + "; " +
                                Red("<b>Source not found: /n</b>") + "; " + options.left(6)));
}

TEST(ReportTexts, EscapingKeepsOnlyPlainEmphasis) {
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"<b>bold</b> <I>it</I> <small>s</small>", "<b>bold</b> <i>it</i> <small>s</small>"},
        {"a<br>b<BR />c", "a<br>b<br>c"},
        {"<b onclick=\"x\">b</b>", "&lt;b onclick=&quot;x&quot;&gt;b</b>"},
        {"<font color=red>x</font> &#x2716", "&lt;font color=red&gt;x&lt;/font&gt; &amp;#x2716"},
        {"R&D <bold>", "R&amp;D &lt;bold&gt;"},
    };
    // Only <b>, <i>, <small> and <br> pass, lower-cased, with <br /> reduced to <br>. A tag with
    // attributes, <font> and unknown tags are escaped, and so is an entity's ampersand.
    for (const auto& c : cases)
        EXPECT_EQ(EscapeReportText(c.text), c.html) << c.text;
    // Colour and bold are added only when the flag is set; otherwise the text is returned
    // unchanged.
    EXPECT_EQ(WrapInColour("x", ReportGreen, true), "<font color=\"#008000\"><b>x</b></font>");
    EXPECT_EQ(WrapInColour("x", ReportGreen, false), "x");
}

} // namespace
