/*
 * Tests the detail file list. TPlanTest builds a plan project with File and Dir, and
 * TDetailFileList renders it as HTML rows, each with an indentation, an arrow or status symbol,
 * and a path. The list's buttons and links decide which folders are expanded. Helper functions
 * parse each row's first cell back out, so expectations read as "indent symbol path". The
 * DetailFrame fixture puts the list in a frame with a text browser, sends links through
 * anchorClicked, and records the URLs the frame asks to open. Tests cover link commands, hints,
 * escaping, accessibility text and keeping the keyboard-focused link away from the view's edges.
 */
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTest>
#include <QTextDocumentFragment>

#include "DetailFileList.h"
#include "DetailFileListFrame.h"
#include "PlanFixture.h"
#include "QelHint.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "TempDir.h"

namespace {

// The first cell of every row under the header as plain text, after its indentation in pixels.
QStringList FirstCells(const QString& html) {
    // Rows are separated by CR. A match captures the padding-left pixels and the first cell's
    // inner HTML, which is turned into plain text and trimmed. Lines that do not begin a row, the
    // header included, are skipped.
    static const QRegularExpression row(R"(^<tr><td style="padding-left:(\d+)px">(.*?)</td>)");
    QStringList cells;
    for (const QString& line : html.split(u'\r')) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            cells << m.captured(1) + u' ' +
                         QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText().trimmed();
    }
    return cells;
}

// Indentation, symbol and path of each row; the root's path is empty.
QStringList Rows(const QString& html) {
    // Field 2 of a cell is the path. For the root it is either the "(n ...)" count or the star, so
    // it becomes empty; for example "0 Down (1 folder) ..." yields "0 Down ".
    QStringList rows;
    for (const QString& cell : FirstCells(html)) {
        const QString path = cell.section(u' ', 2, 2);
        rows << cell.section(u' ', 0, 1) + u' ' +
                    (path.startsWith(u'(') || path == "\u2731" ? QString() : path);
    }
    return rows;
}

// Symbols at the start of a row: Down and Right for expanded and collapsed folders, Tick for a
// file, Cross for a file with failures, and Stop for an omitted file.
const QString Down = QStringLiteral("\u25bc");
const QString Right = QStringLiteral("\u25ba");
const QString Tick = QStringLiteral("\u2714");
const QString Cross = QStringLiteral("\u2716");
const QString Stop = QStringLiteral("\u26d4");

class DetailList : public TPlanTest {
protected:
    // A root file and two folders below "Music".
    void Tree() {
        // SourceItem(n) refers to these files in the order they are added, so x.mp3 is 0 and
        // Music\B\3.mp3 is 3.
        File("x.mp3");
        File("Music\\A\\1.mp3");
        File("Music\\A\\2.mp3");
        File("Music\\B\\3.mp3");
        Dir("", 1, 1);
        Dir("Music", 2, 0);
        Dir("Music\\A", 0, 2);
        Dir("Music\\B", 0, 1);
    }

    QStringList Shown() { return Rows(FList.BuildHtml(FProject)); }

    TDetailFileList FList;
};

// Each level indents 11 px. CollapseAll leaves only the root open. ShowFolders opens the folders
// but not their files. ExpandAll opens everything. ExpandFolders opens the folders along the path
// down to Music\B\. Once a file has a failure, ShowErrors opens the folders down to it.
TEST_F(DetailList, ButtonsDecideWhichFoldersAndFilesShow) {
    Tree();
    const QString root = "0 " + Down + " ";
    const QString x = "11 " + Tick + " x.mp3";
    const QString a = "33 " + Tick + " Music\\A\\1.mp3";
    const QString a2 = "33 " + Tick + " Music\\A\\2.mp3";
    const QString b = "33 " + Tick + " Music\\B\\3.mp3";
    const auto folder = [](const QString& arrow, const char* path, int depth) {
        return QString::number(depth * 11) + u' ' + arrow + u' ' + path;
    };
    FList.CollapseAll();
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Right, "Music\\", 1)}));
    FList.ShowFolders(FProject);
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Down, "Music\\", 1), folder(Right, "Music\\A\\", 2),
                                    folder(Right, "Music\\B\\", 2)}));
    FList.ExpandAll(FProject);
    const QStringList all = {root, x,  folder(Down, "Music\\", 1),    folder(Down, "Music\\A\\", 2),
                             a,    a2, folder(Down, "Music\\B\\", 2), b};
    EXPECT_EQ(Shown(), all);

    // Collapsing a folder collapses everything below it; expanding it shows its own rows only.
    FList.ToggleFolder("Music\\");
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Right, "Music\\", 1)}));
    FList.ToggleFolder("Music\\");
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Down, "Music\\", 1), folder(Right, "Music\\A\\", 2),
                                    folder(Right, "Music\\B\\", 2)}));
    FList.ExpandFolders(FProject, "Music\\B\\");
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Down, "Music\\", 1), folder(Right, "Music\\A\\", 2),
                                    folder(Down, "Music\\B\\", 2), b}));

    // Without failures or omitted files, Show Errors leaves only the root open.
    FList.ShowErrors(FProject);
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Right, "Music\\", 1)}));
    FProject.SourceItem(3).Failures = 1;
    FList.ShowErrors(FProject);
    EXPECT_EQ(Shown(), QStringList({root, x, folder(Down, "Music\\", 1), folder(Right, "Music\\A\\", 2),
                                    folder(Down, "Music\\B\\", 2), "33 " + Cross + " Music\\B\\3.mp3"}));
}

// The root stays expanded after CollapseAll, so a project with files only in the root still lists
// them all.
TEST_F(DetailList, RootOnlyProjectShowsEveryFileWhateverIsCollapsed) {
    Dir("", 0, 2);
    File("a.mp3");
    File("b.mp3");
    FList.CollapseAll();
    EXPECT_EQ(Shown(), QStringList({"0 " + Down + " ", "11 " + Tick + " a.mp3", "11 " + Tick + " b.mp3"}));
}

TEST_F(DetailList, RowsTellWhatHappenedToEachEntry) {
    // Planning "01" plans the root with one subfolder.
    Dir("01", 0, 3).Failures = 2;
    // The second argument is the destination name, which differs from the source, so each file row
    // carries the renamed mark.
    File("01\\001.mp3", "Book\\one.mp3");
    TSourceRec& dupe = File("01\\one.mp3", "Book\\One.mp3");
    dupe.Duplicate = true;
    TSourceRec& failed = File("01\\003.mp3", "Book\\three.mp3");
    failed.Excluded = true;
    failed.Failures = 2;
    File("01\\Empty\\", "01\\Empty\\", "/src/Book/Empty/");
    FProject.FDuplicateCount = 1;
    FProject.FExcludedCount = 1;
    FList.ExpandAll(FProject);
    const QString html = FList.BuildHtml(FProject);
    // Marks are built from the same message numbers, so the expectations hold whatever those texts
    // are. The root's count uses 1642/1643 and a folder's uses 1640/1641.
    const QString renamed = " [" + GetMesg(1834) + "]";
    const QString failures = " [" + GetCountMesg(2, 1644, 1645) + "]";
    EXPECT_EQ(
        FirstCells(html),
        QStringList({"0 " + Down + " (" + GetCountMesg(1, 1642, 1643) + ") \u2731",
                     "11 " + Down + " 01\\ (" + GetCountMesg(3, 1640, 1641) + ")" + failures + " \u2731",
                     "22 " + Tick + " 01\\001.mp3" + renamed,
                     "22 " + Stop + " 01\\one.mp3" + renamed + " [" + GetMesg(1835) + "]",
                     "22 " + Stop + " 01\\003.mp3" + renamed + " [" + GetMesg(1838) + "]" + failures,
                     "22 " + Right + " 01\\Empty\\ \u2731"}));
    // Omitted files are struck through; the problems turn the stars of their folders red.
    EXPECT_TRUE(html.contains("<s>01\\one.mp3</s>"));
    // The size of an omitted file is struck through as well.
    EXPECT_TRUE(html.contains("<s>" + SizeText(1000) + "</s>"));
    // Two stars are red and one is green; folder path parts are set in italics.
    EXPECT_EQ(html.count("<font color=\"#a00000\">&#x2731;</font>"), 2);
    EXPECT_EQ(html.count("<font color=\"#008000\">&#x2731;</font>"), 1);
    EXPECT_TRUE(html.contains("<i>01</i>\\<i>Empty</i>\\"));
    EXPECT_TRUE(html.contains("<a href=\"$1\"") && html.contains("<a href=\"#2\""));
    EXPECT_TRUE(html.contains(GetMesg(1836).toUpper() + ": "));
}

// Names are escaped in the HTML, and every href is one of ?*$#@ followed by digits, so no name
// reaches a link. For the links in this list, LinkDescription gives 1820 for ?0, 1822 for *3 with
// a folder path, 1823 with a folder name or a file name, and 1824 for @0. Out-of-range numbers,
// -1, a bare letter or a missing number give empty.
TEST_F(DetailList, NamesAreEscapedAndLinksCarryOnlyIndexes) {
    Tree();
    File("Music\\<b>R&B</b> \"x\".mp3", "", "/src/<b>R&B</b> \"x\".mp3");
    FList.ExpandAll(FProject);
    const QString html = FList.BuildHtml(FProject);
    EXPECT_FALSE(html.contains("<b>R&B"));
    EXPECT_TRUE(html.contains("&lt;b&gt;R&amp;B&lt;/b&gt; &quot;x&quot;.mp3"));
    static const QRegularExpression href(R"re(href="([^"]*)")re");
    for (auto it = href.globalMatch(html); it.hasNext();)
        EXPECT_TRUE(QRegularExpression(R"(^[?*$#@]\d+$)").match(it.next().captured(1)).hasMatch());
    const QStringList links = {"?0", "*3", "$2", "#4", "@0", "$99", "#99", "@-1", "x", "?"};
    QStringList descriptions;
    for (const QString& link : links)
        descriptions << FList.LinkDescription(FProject, link);
    EXPECT_EQ(descriptions, QStringList({FormatMesg(1820, {""}), FormatMesg(1822, {"Music\\B\\"}),
                                         FormatMesg(1823, {"A"}), FormatMesg(1823, {"<b>R&B</b> \"x\".mp3"}),
                                         FormatMesg(1824, {"x.mp3"}), "", "", "", "", ""}));
}

// The frame over a plan whose first file exists on disk.
class DetailFrame : public DetailList {
protected:
    // The callback stands in for opening a URL and only records it. Tree() must run before
    // SetProject so the frame sees the full plan.
    DetailFrame() : FFrame(nullptr, [this](const QUrl& url) { FOpened << url; }) {
        Tree();
        // Only file 1 gets a source path that exists on disk.
        FExisting = FTemp.Write("1.mp3", "x");
        FProject.SourceItem(1).SourcePath = FExisting;
        FProject.SourceItem(3).Failures = 1;
        FProject.SourceItem(3).FailText = "too long";
        FFrame.SetProject(&FProject);
    }
    // Emits anchorClicked directly, as a user's click on that link would.
    void Click(const QString& link) { emit FFrame.DetailInfo->anchorClicked(QUrl(link)); }

    TTempDir FTemp;
    QString FExisting;
    TQelHintModule FHints;
    QList<QUrl> FOpened;
    TDetailFileListFrame FFrame;
};

TEST_F(DetailFrame, LinksActOnTheTableTheHintsAndExistingFilesOnly) {
    FFrame.DetailsSheetShow();
    EXPECT_FALSE(FFrame.ProjectHasChanged);
    EXPECT_EQ(FFrame.List().ShownFolders(), QStringList{"Music\\"});
    // Row 2 is "Music\": collapsing it rebuilds the view.
    Click("?2");
    EXPECT_TRUE(FFrame.List().ShownFolders().isEmpty());
    EXPECT_FALSE(FFrame.DetailInfo->toPlainText().contains("Music\\A\\"));
    // "Music\" is row 1 now that its subfolders are hidden.
    Click("*1");
    EXPECT_TRUE(FFrame.DetailInfo->toPlainText().contains("Music\\B\\3.mp3"));

    Click("#3");
    EXPECT_TRUE(FHints.HintShowing("3.mp3", "too long"));
    Click("#3");
    EXPECT_FALSE(FHints.HintShowing());
    Click("#77");
    Click("$77");
    EXPECT_FALSE(FHints.HintShowing());

    Click("@1");
    Click("@2");
    Click("@99");
    Click("file:///etc/passwd");
    EXPECT_EQ(FOpened, QList<QUrl>{QUrl::fromLocalFile(FExisting)});

    // The link the keyboard moves to is what a screen reader announces.
    QTextCursor start(FFrame.DetailInfo->document());
    // Starting from the top, Tab moves through at most 20 links until the one selected has href
    // @1. Position selectionStart + 1 lies inside the link, so its format carries the href. The
    // browser's accessible name must then match that link's description.
    FFrame.DetailInfo->setTextCursor(start);
    QString focused;
    for (int tab = 0; tab < 20 && focused != "@1"; ++tab) {
        QTest::keyClick(FFrame.DetailInfo, Qt::Key_Tab);
        QTextCursor first(FFrame.DetailInfo->document());
        first.setPosition(FFrame.DetailInfo->textCursor().selectionStart() + 1);
        focused = first.charFormat().anchorHref();
    }
    ASSERT_EQ(focused, "@1");
    EXPECT_EQ(FFrame.DetailInfo->accessibleName(), FormatMesg(1824, {"1.mp3"}));
}

} // namespace

namespace {

TEST_F(DetailFrame, FocusedLinkStaysClearOfTheViewsEdges) {
    // Sixty more files make the list long enough to scroll in a frame 200 px high.
    for (int i = 0; i < 60; ++i)
        File(QString("Music\\B\\%1.mp3").arg(i, 3, 10, QChar(u'0')));
    FFrame.resize(500, 200);
    FFrame.show();
    FFrame.List().ExpandAll(FProject);
    FFrame.LoadProjectFileDetailList();
    QTextBrowser* view = FFrame.DetailInfo;
    const int height = view->viewport()->height();
    // The first link from block n on, selected as the keyboard selects it.
    const auto linkAt = [&](int block) {
        // Searches from the given block onward and returns a cursor selecting the first anchor
        // fragment and its URL, or an empty pair when there is none.
        for (QTextBlock b = view->document()->findBlockByNumber(block); b.isValid(); b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f)
                if (f.fragment().charFormat().isAnchor()) {
                    QTextCursor cursor(view->document());
                    cursor.setPosition(f.fragment().position());
                    cursor.setPosition(f.fragment().position() + f.fragment().length(),
                                       QTextCursor::KeepAnchor);
                    return std::make_pair(cursor, QUrl(f.fragment().charFormat().anchorHref()));
                }
        return std::make_pair(QTextCursor(), QUrl());
    };
    // From that link, the keyboard moves on to the next link (Tab) or back to the one before.
    const auto focusFrom = [&](int block, bool next) {
        // Tabs forward, or back with Shift, from the link at that block; the selection must move.
        // It returns the newly focused link's rectangle in viewport coordinates.
        const QTextCursor link = linkAt(block).first;
        view->setTextCursor(link);
        QTest::keyClick(view, Qt::Key_Tab, next ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_NE(view->textCursor().selectionStart(), link.selectionStart());
        return view->cursorRect(view->textCursor());
    };
    // Tabbing forward from the middle scrolls so the link's bottom sits 30 to 31 px above the
    // viewport's bottom. Shift+Tab from a quarter of the way down leaves the link's top 15 to 16
    // px below the viewport's top.
    const QRect low = focusFrom(view->document()->blockCount() / 2, true);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    EXPECT_LE(low.bottom(), height - 30);
    EXPECT_GE(low.bottom(), height - 31);
    const QRect high = focusFrom(view->document()->blockCount() / 4, false);
    EXPECT_GE(high.top(), 15);
    EXPECT_LE(high.top(), 16);

    // The mouse passing over links moves nothing, whether or not a link has the keyboard focus.
    const int scrolled = view->verticalScrollBar()->value();
    // Emitting highlighted stands in for the mouse moving over a link. The scroll position must
    // not change, first with a link selected and then with the cursor back at the start.
    emit view->highlighted(linkAt(view->document()->blockCount() / 4 + 3).second);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    view->setTextCursor(QTextCursor(view->document()));
    view->verticalScrollBar()->setValue(scrolled);
    emit view->highlighted(linkAt(view->document()->blockCount() / 4 + 3).second);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
}

} // namespace
