/*
 * Test fixture that builds a project with neutral options over a source tree in a temporary "src"
 * folder, rebuilds its plan and reads the plan back from the CSV export. SetUp opens the English
 * texts, creates the project, clears every extension filter and switch that could hide files,
 * applies the default layout and creates "src". A case then calls MakeFiles, SetLayout and
 * AddSpec, then Build, which runs UpdateSourceList and returns export column 3. TearDown drops the
 * project before closing the language file.
 */
#include "PlanFixture.h"

#include <QDir>
#include <QFile>

#include "QelTranslate.h"

namespace {
// Fields of one export line; quoted fields hold no quote of their own in these cases.
QStringList SplitExportLine(const QString& line) {
    QStringList fields;
    qsizetype i = 0;
    // The loop runs while i equals the length too, so a line ending in a comma still yields an
    // empty last field: "a," gives "a" at i=0, then i=2 finds no comma and adds "" before i
    // becomes 3.
    while (i <= line.size()) {
        if (i < line.size() && line[i] == u'"') {
            const qsizetype close = line.indexOf(QStringLiteral("\","), i + 1);
            // With no closing quote-comma, the field is taken to end with a quote as the line's
            // last character: "\"ab\"" gives end=3, field "ab", and i=5 ends the loop without
            // adding an empty field.
            const qsizetype end = close < 0 ? line.size() - 1 : close;
            fields << line.mid(i + 1, end - i - 1);
            i = end + 2;
        } else {
            qsizetype comma = line.indexOf(u',', i);
            if (comma < 0)
                comma = line.size();
            fields << line.mid(i, comma - i);
            i = comma + 1;
        }
    }
    return fields;
}
} // namespace

void TPlanTest::SetUp() {
    OpenLanguageFile(FindLanguageFile(QStringLiteral("English")), QString());
    Settings().Debug = 0;
    FProject = std::make_unique<TVelmoProject>(QStringLiteral("Plan Test"));
    FProject->FOnlyExts.clear();
    FProject->FReportExts.clear();
    FProject->FOnlyExtsNotRoot = false;
    FProject->FIncludeHiddenFiles = false;
    FProject->FIncludeEmptyDirs = false;
    // An empty TLayout applies its defaults, 4 folder levels and every switch off.
    SetLayout({});
    QDir().mkpath(Src());
}

void TPlanTest::TearDown() {
    FProject.reset();
    OpenLanguageFile(QString(), QString());
}

QString TPlanTest::Src(const QString& name) const {
    // An empty name gives the "src" folder itself.
    return name.isEmpty() ? FDir.File(QStringLiteral("src")) : FDir.File(QStringLiteral("src/") + name);
}

void TPlanTest::MakeFiles(const QStringList& names, qint64 size) const {
    for (const QString& name : names) {
        // A trailing "/" creates a folder; any other name becomes a file of size 'x' bytes.
        if (name.endsWith(u'/'))
            QDir().mkpath(Src(name));
        else
            FDir.Write(QStringLiteral("src/") + name, QByteArray(size, 'x'));
    }
}

void TPlanTest::SetLayout(const TLayout& layout) {
    FProject->FMultiLevelFolders = layout.Levels;
    FProject->FSequenceFileNames = layout.Sequence;
    FProject->FSixDigitSequence = layout.SixDigit;
    FProject->FSequenceBefore = layout.Before;
    FProject->FAllInOneFolder = layout.AllInOne;
    FProject->FProjectAsTopFolder = layout.ProjectAsTop;
}

void TPlanTest::AddSpec(const QString& source, const QString& target) {
    FProject->AddFileSpec(Src(source), target, QString());
}

QStringList TPlanTest::Build() {
    FProject->UpdateSourceList();
    return ExportColumn(3);
}

QStringList TPlanTest::ExportColumn(int column) const {
    const QByteArray bytes = FProject->SourceListCsv();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The first three bytes are the byte-order mark checked above; lines are split on CRLF.
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Every line ends with CRLF, so splitting leaves one empty element at the end.
    EXPECT_EQ(lines.takeLast(), QString());
    // Drops the header row so only plan entries remain.
    lines.removeFirst();
    QStringList values;
    for (const QString& line : lines)
        values << SplitExportLine(line).value(column);
    return values;
}

bool TPlanTest::Reported(const QString& text) const {
    // Matches a whole entry of the change result list, not part of one.
    return FProject->FChangeResultList.contains(text);
}
