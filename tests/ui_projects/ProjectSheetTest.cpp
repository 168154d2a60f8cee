/*
 * Prints project plans to A4 PDF files and reads the words back with pdftotext to check the
 * project sheet. The checks cover the title, the header, one numbered line per folder with its
 * name, label and file count, the indent per folder level, the width for each print size, the
 * header repeated on later pages, and the part the print dialog plays. ReadPdf groups word boxes
 * into lines by their rounded top coordinate. The Sheet fixture lays plans out with File from
 * TPlanTest and skips each test when pdftotext is not installed.
 */
#include <map>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>

#include "PlanFixture.h"
#include "ProjectPrint.h"
#include "QelTranslate.h"
#include "TempDir.h"

namespace {

// One line of a printed page: its words, where each word begins and where the last one ends
// (points).
struct TPrintedLine {
    QString Text;
    std::vector<double> Lefts;
    double Right = 0;
};
using TPrintedPage = std::vector<TPrintedLine>;

// The words of every page of a PDF, read back with pdftotext, grouped into lines by position.
std::vector<TPrintedPage> ReadPdf(const QString& pdf) {
    QProcess tool;
    // -bbox writes every word with its bounding box as HTML to standard output ("-").
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    tool.waitForFinished(-1);
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    // The first alternative matches a page start and leaves all groups empty; the second captures
    // a word's xMin, yMin, xMax and text.
    static const QRegularExpression word(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    std::vector<std::map<int, TPrintedLine>> pages;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An empty xMin group means a page marker, which opens a new page.
        if (m.captured(1).isEmpty()) {
            pages.emplace_back();
            continue;
        }
        // Words whose yMin rounds to the same point share a line, and the map keeps lines ordered
        // from top to bottom.
        TPrintedLine& line = pages.back()[qRound(m.captured(2).toDouble())];
        line.Lefts.push_back(m.captured(1).toDouble());
        // Ligatures such as "fi" come back as one character.
        const QString text = QTextDocumentFragment::fromHtml(m.captured(4))
                                 .toPlainText()
                                 .normalized(QString::NormalizationForm_KC);
        // Words are joined by single spaces, and Right keeps the xMax of the word read last.
        line.Text = line.Text.isEmpty() ? text : line.Text + u' ' + text;
        line.Right = m.captured(3).toDouble();
    }
    std::vector<TPrintedPage> result;
    for (const auto& page : pages) {
        result.emplace_back();
        for (const auto& [y, line] : page)
            result.back().push_back(line);
    }
    return result;
}

QStringList Texts(const TPrintedPage& page) {
    QStringList texts;
    for (const TPrintedLine& line : page)
        texts << line.Text;
    return texts;
}

class Sheet : public TPlanTest {
protected:
    // Without pdftotext nothing could be read back, so the test is skipped before the title is
    // set.
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        FProject.FProjectTitle = "Stories for Anna";
    }

    // Prints high-resolution A4 into a PDF named by the size's number and returns its pages. A
    // failed print is reported, but the file is still read.
    std::vector<TPrintedPage> Print(TPrintSize size) {
        const QString pdf = FTemp.File(QString("sheet%1.pdf").arg(int(size)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_TRUE(PrintProjectPages(FProject, size, printer));
        return ReadPdf(pdf);
    }

    // The first page's header is two messages joined by a space; later pages put their page number
    // in brackets between the same two.
    QString Header() const { return GetMesg(1805) + u' ' + GetMesg(1806); }

    TTempDir FTemp;
};

// Root files print as one line with their count; the duplicate is not counted, so three files give
// 2.
TEST_F(Sheet, RootFilesPrintOneLineWithTheirCount) {
    File("a.mp3");
    File("b.mp3");
    File("c.mp3").Duplicate = true;
    const auto pages = Print(printMedium);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), QStringList({"Stories for Anna", Header(), "1. " + GetMesg(1808) + " 2"}));
}

TEST_F(Sheet, FoldersAreNumberedNamedCountedAndIndented) {
    // Folder 02 prints the label of the spec added here, because c.mp3 is planned under file spec
    // 1. Folder 01 prints Jungle, the name of its source folder, and 03, whose source folder has
    // its own name, prints no second name.
    FProject.AddFileSpec("/src/b/*", "", "Second part");
    File("Books\\01\\a.mp3", "", "/src/Jungle/a.mp3");
    File("Books\\01\\b.mp3", "", "/src/Jungle/b.mp3");
    File("Books\\02\\c.mp3", "", "/src/b/c.mp3", 1);
    File("Books\\03\\d.mp3", "", "/src/03/d.mp3");
    File("Music\\x.mp3");
    File("Music\\Live\\y.mp3");
    File("Root.mp3");
    const auto pages = Print(printFull);
    ASSERT_EQ(pages.size(), 1u);
    const TPrintedPage& p = pages[0];
    EXPECT_EQ(Texts(p), QStringList({"Stories for Anna", Header(), "Books", "1. 01 Jungle 2",
                                     "2. 02 Second part 1", "3. 03 1", "4. Music 1", "5. Live 1"}));
    // Numbers begin below the title; labels after the number cell, further in by folder level.
    EXPECT_NEAR(p[3].Lefts[0], p[0].Lefts[0], 0.5);
    EXPECT_GT(p[2].Lefts[0], p[3].Lefts[0]);
    // level is how far a child's name sits further in than its parent's: Music lines up with
    // Books, and Live with the folders under Books.
    const double level = p[3].Lefts[1] - p[2].Lefts[0];
    EXPECT_GT(level, 2.0);
    EXPECT_NEAR(p[6].Lefts[1], p[2].Lefts[0], 0.5);
    EXPECT_NEAR(p[7].Lefts[1], p[3].Lefts[1], 0.5);
}

// Ninety chapter folders fill more than one page at every size.
TEST_F(Sheet, SizeSetsTheWidthAndLongPlansRepeatTheHeader) {
    for (int i = 1; i <= 90; ++i)
        File(QString("Chapter %1\\a.mp3").arg(i));
    std::vector<double> rightEdges;
    for (TPrintSize size : {printNarrow, printMedium, printFull}) {
        const auto pages = Print(size);
        ASSERT_GE(pages.size(), 2u);
        const TPrintedLine& first = pages[0][2];
        EXPECT_EQ(first.Text, "1. Chapter 1 1");
        rightEdges.push_back(first.Right);
        for (std::size_t n = 1; n < pages.size(); ++n) {
            EXPECT_EQ(pages[n][0].Text, "Stories for Anna");
            // Every later page repeats the title, and its header carries the page number n + 1.
            EXPECT_EQ(pages[n][1].Text, GetMesg(1805) + " (" + FormatMesg(1807, {QString::number(n + 1)}) +
                                            ") " + GetMesg(1806));
        }
        EXPECT_EQ(Texts(pages.back()).last(), "90. Chapter 90 1");
    }
    // The counts end 2 units and 3 mm inside the width: 77 mm narrow, 103 mm medium, the page
    // width less 23 mm full.
    EXPECT_NEAR(rightEdges[1] - rightEdges[0], (103 - 77) / 25.4 * 72, 3.0);
    // Full width ends more than 100 points right of medium.
    EXPECT_GT(rightEdges[2], rightEdges[1] + 100);
}

// A print dialog that the test answers.
class TAnsweringHost : public IPrinterHost {
public:
    TAnsweringHost(bool hasPrinter, bool accept, QString pdf)
        : FHasPrinter(hasPrinter), FAccept(accept), FPdf(std::move(pdf)) {}
    bool HasPrinter() const override { return FHasPrinter; }
    bool ExecPrintDialog(QPrinter& printer, QWidget*) override {
        ++Asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FPdf);
        return FAccept;
    }
    int Asked = 0;

private:
    bool FHasPrinter;
    bool FAccept;
    QString FPdf;
};

// With no printer, printing fails without asking. A refused dialog fails and leaves no PDF, and an
// accepted one prints the sheet into the file the dialog set.
TEST_F(Sheet, PrintingNeedsAPrinterAndTheDialogsConsent) {
    File("a.mp3");
    const QString pdf = FTemp.File("dialog.pdf");
    TAnsweringHost none(false, true, pdf);
    EXPECT_FALSE(PrintProject(FProject, printNarrow, none));
    EXPECT_EQ(none.Asked, 0);
    TAnsweringHost cancelled(true, false, pdf);
    EXPECT_FALSE(PrintProject(FProject, printNarrow, cancelled));
    EXPECT_FALSE(QFile::exists(pdf));
    TAnsweringHost accepted(true, true, pdf);
    EXPECT_TRUE(PrintProject(FProject, printNarrow, accepted));
    EXPECT_EQ(Texts(ReadPdf(pdf).at(0)).first(), "Stories for Anna");
}

} // namespace
