/*
 * Draws a project's target folders onto a sheet canvas, one numbered line per run of consecutive
 * files that share a target folder. Each line shows an indented label and the run's file count.
 * TSheetPrinter converts the print size into dots using the canvas resolution and draws a header
 * on each page. It moves down one line at a time and starts a new page through the canvas when the
 * next line would come too close to the bottom. Parent folders not yet shown get their own
 * unnumbered lines before a run.
 */
#include "ProjectSheet.h"

#include <algorithm>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

const QChar Sep = u'\\';

struct TSheetGeometry {
    // Tenths of a millimetre; a width of 0 takes the page width.
    int Width;
    int Unit;
    int TitlePoints;
    int BodyPoints;
};

TSheetGeometry Geometry(TPrintSize size) {
    switch (size) {
    case printNarrow:
        return {900, 50, 9, 8};
    case printMedium:
        return {1200, 70, 11, 9};
    default:
        return {0, 100, 13, 10};
    }
}

bool IsNumber(const QString& name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
}

// "A\B\" for a target path "A\B\x.mp3"; "" in the root.
QString TargetFolder(const QString& targetPath) {
    return targetPath.left(targetPath.lastIndexOf(Sep) + 1);
}

QString LastFolderName(const QString& folder) {
    const QString trimmed = folder.endsWith(Sep) ? folder.chopped(1) : folder;
    return trimmed.mid(trimmed.lastIndexOf(Sep) + 1);
}

// Backslashes in the path without its trailing one.
int Depth(const QString& folder) {
    return int(folder.count(Sep)) - (folder.endsWith(Sep) ? 1 : 0);
}

QString SourceFolderName(const QString& sourcePath) {
    const QString dir = sourcePath.left(sourcePath.lastIndexOf(u'/'));
    return dir.mid(dir.lastIndexOf(u'/') + 1);
}

// The drawing state of one print job.
class TSheetPrinter {
public:
    TSheetPrinter(const TVelmoProject& project, TPrintSize size, ISheetCanvas& canvas)
        : FProject(project), FCanvas(canvas), FPainter(canvas.Painter()) {
        const TSheetGeometry g = Geometry(size);
        const int ppi = canvas.Resolution();
        // Converts tenths of a millimetre to dots at 254 tenths per inch, truncating; at 600 dots
        // per inch, 900 tenths give 600*900/254 = 2125.
        const auto dots = [ppi](int tenths) { return ppi * tenths / 254; };
        W = g.Width > 0 ? dots(g.Width) : canvas.PageWidth();
        H = canvas.PageHeight();
        m = dots(g.Unit);
        // o is negative and is added to every drawn x and y, so the whole sheet shifts up and left
        // by the same amount.
        o = dots(-30);
        FTitleFont = QFont(QStringLiteral("Arial"), g.TitlePoints, QFont::Bold);
        FBodyFont = QFont(QStringLiteral("Times New Roman"), g.BodyPoints);
    }

    void Print() {
        PageHeader(false);
        UseFont(FBodyFont);
        // Lines are spaced a quarter more than the body text height; for example, th 40 gives lh
        // 50.
        lh = th * 5 / 4;
        Body();
    }

private:
    void UseFont(const QFont& font) {
        FPainter.setFont(font);
        // Measured against the painter's device so that cw and th come out in the canvas's dots.
        const QFontMetrics metrics(font, FPainter.device());
        cw = metrics.horizontalAdvance(u'0');
        th = metrics.height();
    }

    // Text with its top left at (x, y), clipped to the rectangle up to (right, bottom).
    void TextRect(int x, int y, int right, int bottom, const QString& text,
                  Qt::Alignment align = Qt::AlignLeft) {
        // An empty or inverted box draws nothing, for example when deep indentation pushes x past
        // right.
        if (right <= x || bottom <= y)
            return;
        // QRect's bottom-right corner is inclusive, hence the minus one.
        const QRect rect(QPoint(x, y), QPoint(right - 1, bottom - 1));
        // Saving and restoring keeps the clip from reaching later text.
        FPainter.save();
        FPainter.setClipRect(rect);
        FPainter.drawText(rect, int(align | Qt::AlignTop | Qt::TextSingleLine), text);
        FPainter.restore();
    }

    void PageHeader(bool pageBreak) {
        if (pageBreak)
            FCanvas.NewPage();
        ++FPage;
        UseFont(FTitleFont);
        TextRect(2 * m + o, 2 * m + o, W + o - m - cw, 2 * m + th + o, FProject.FProjectTitle);
        UseFont(FBodyFont);
        QFont italic = FBodyFont;
        italic.setItalic(true);
        FPainter.setFont(italic);
        QString left = GetMesg(1805);
        if (FPage > 1)
            left += QStringLiteral(" (") + FormatMesg(1807, {QString::number(FPage)}) + u')';
        TextRect(2 * m + o, 3 * m + o, W + o - m - cw, 3 * m + th + o, left);
        const QString right = GetMesg(1806);
        // The right-hand text is measured in the italic font so that it ends 2*m before the right
        // edge.
        const int rightWidth = QFontMetrics(italic, FPainter.device()).horizontalAdvance(right);
        TextRect(W + o - 2 * m - rightWidth, 3 * m + o, W + o - 2 * m, 3 * m + th + o, right);
        FPainter.setFont(FBodyFont);
        // Resetting the count puts the next line directly under this header.
        FLines = 0;
    }

    void NextLine() {
        // With FLines at 0 this is the first slot under the header; each later line sits lh lower.
        y = 2 * th + 3 * m + lh * FLines + o;
        // Keeps m plus three text heights free at the bottom. When the check fails, the header
        // goes on a new page and this line takes the first slot.
        if (y + m + 3 * th >= H) {
            PageHeader(true);
            y = 2 * th + 3 * m + o;
        }
        ++FLines;
    }

    // Five character widths leave room for the number, and each folder level indents two more; for
    // example, "A\B\" at depth 1 starts 7*cw past the margin.
    int LabelX(const QString& folder) const { return 2 * m + o + 5 * cw + Depth(folder) * 2 * cw; }

    QString Label(const QString& folder, const TSourceRec& first, bool lastRun) const {
        const QString name = LastFolderName(folder);
        const int spec = first.FileSpecId;
        const QString description = spec >= 0 && spec < int(FProject.FFileSpecList.size())
                                        ? FProject.FFileSpecList[spec]->Description
                                        : QString();
        // A run in the root gets the fixed message only when it is the last run, nothing is on the
        // page yet, and it has no description. Otherwise its empty name makes PrintRun skip it.
        if (folder.isEmpty() && FLines == 0 && lastRun && description.isEmpty())
            return GetMesg(1808);
        // A numeric name such as "03" gets the first file's description, or else its source
        // folder: "/m/Blue/a.mp3" gives "03 Blue", while a source folder "03" or "7" leaves "03".
        if (!IsNumber(name))
            return name;
        if (!description.isEmpty())
            return name + u' ' + description;
        const QString source = SourceFolderName(first.SourcePath);
        return source != name && !IsNumber(source) ? name + u' ' + source : name;
    }

    void PrintRun(const QString& folder, const TSourceRec& first, int count, bool lastRun) {
        const QString label = Label(folder, first, lastRun);
        if (label.isEmpty())
            return;
        const QStringList names = folder.split(Sep, Qt::SkipEmptyParts);
        QString parent;
        // Each ancestor, such as "A\" and "A\B\" for "A\B\C\", gets its own line unless the last
        // printed folder already starts with it, ignoring case.
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            parent += names[i] + Sep;
            if (FPrintedLast.startsWith(parent, Qt::CaseInsensitive))
                continue;
            NextLine();
            TextRect(LabelX(parent), y, W + o - 2 * m - 4 * cw, y + lh, parent.chopped(1));
        }
        FPrintedLast = folder;
        ++FFolderNumber;
        NextLine();
        TextRect(2 * m + o, y, 2 * m + o + 5 * cw, y + lh, QString::number(FFolderNumber) + u'.');
        TextRect(LabelX(folder), y, W + o - 2 * m - 4 * cw, y + lh, label);
        // The count is right-aligned to the full width on the same line, and the label stops 4*cw
        // short of the edge to leave room for it.
        TextRect(2 * m + o, y, W + o - 2 * m, y + lh, QString::number(count), Qt::AlignRight);
    }

    void Body() {
        std::vector<const TSourceRec*> files;
        // Omitted records and folder entries are dropped, so runs and counts cover files only.
        for (const auto& rec : FProject.FSourceList)
            if (!rec->Omitted() && !rec->IsFolderEntry())
                files.push_back(rec.get());
        std::size_t start = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const QString folder = TargetFolder(files[i]->TargetPath);
            const bool runEnds =
                i + 1 == files.size() ||
                TargetFolder(files[i + 1]->TargetPath).compare(folder, Qt::CaseInsensitive) != 0;
            if (!runEnds)
                continue;
            PrintRun(folder, *files[start], int(i + 1 - start), i + 1 == files.size());
            start = i + 1;
        }
    }

    const TVelmoProject& FProject;
    ISheetCanvas& FCanvas;
    QPainter& FPainter;
    QFont FTitleFont;
    QFont FBodyFont;
    int W = 0;
    int H = 0;
    int m = 0;
    int o = 0;
    int cw = 0;
    int th = 0;
    int lh = 0;
    int y = 0;
    int FPage = 0;
    int FLines = 0;
    int FFolderNumber = 0;
    QString FPrintedLast;
};

} // namespace

void PrintProjectSheet(const TVelmoProject& project, TPrintSize size, ISheetCanvas& canvas) {
    TSheetPrinter(project, size, canvas).Print();
}
