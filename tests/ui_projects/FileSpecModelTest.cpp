/*
 * Checks TFileSpecModel, a grid model whose last row is an empty entry row. Filling that row
 * appends a new one, and swap, move and remove guard the entry row and out-of-range indexes. The
 * last test stores the rows into a TVelmoProject, refreshes its source list, loads its totals back
 * and reloads a fresh model from it.
 */
#include <gtest/gtest.h>

#include "FileSpecModel.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

// Fills a grid with the specs a, b and c (sources "/a", "/b", "/c", descriptions "A", "B", "C").
void FillThree(TFileSpecModel& model) {
    for (const char* name : {"a", "b", "c"}) {
        // AddFileSpec returns one more than the index of the row it filled, so row - 1 is the new
        // spec.
        const int row = model.AddFileSpec(QStringLiteral("/") + QString::fromLatin1(name));
        model.SetCell(row - 1, TFileSpecModel::fcDescription, QString::fromLatin1(name).toUpper());
    }
}

// The source column, the entry row shown as "".
QStringList SourcesOf(const TFileSpecModel& model) {
    QStringList s;
    // The entry row is included, which is why the expected lists end in "".
    for (int row = 0; row < model.rowCount(); ++row)
        s << model.Cell(row, TFileSpecModel::fcSource);
    return s;
}

class SpecGrid : public ::testing::Test {
protected:
    SpecGrid() { FillThree(FModel); }
    QStringList Sources() const { return SourcesOf(FModel); }
    TFileSpecModel FModel;
};

QStringList List(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* i : items)
        l << QString::fromLatin1(i);
    return l;
}

} // namespace

TEST_F(SpecGrid, AddingFillsTheEntryRowAndAppendsANewOne) {
    EXPECT_EQ(Sources(), List({"/a", "/b", "/c", ""}));
    // Even an empty source fills the entry row and appends another, leaving two empty rows.
    EXPECT_EQ(FModel.AddFileSpec(QString()), 4);
    EXPECT_EQ(Sources(), List({"/a", "/b", "/c", "", ""}));
}

TEST_F(SpecGrid, SwapsOnlyBetweenTwoSpecs) {
    struct TCase {
        int I;
        int J;
        bool Done;
        QStringList After;
    };
    // Swapping needs two filled rows (0–2); a negative index, the entry row 3 or a row past it is
    // refused and leaves the order unchanged.
    const TCase cases[] = {
        {0, 1, true, List({"/b", "/a", "/c", ""})},   {2, 1, true, List({"/a", "/c", "/b", ""})},
        {0, -1, false, List({"/a", "/b", "/c", ""})}, {2, 3, false, List({"/a", "/b", "/c", ""})},
        {3, 4, false, List({"/a", "/b", "/c", ""})},
    };
    for (const TCase& c : cases) {
        TFileSpecModel model;
        FillThree(model);
        EXPECT_EQ(model.SwapFileSpec(c.I, c.J), c.Done) << c.I << "<->" << c.J;
        EXPECT_EQ(SourcesOf(model), c.After) << c.I << "<->" << c.J;
    }
    // Checking the description column shows that the swap moves whole rows, not only the sources.
    FModel.SwapFileSpec(0, 2);
    EXPECT_EQ(FModel.Cell(0, TFileSpecModel::fcDescription), QStringLiteral("C")) << "every cell moves";
}

TEST_F(SpecGrid, MovesARowAndShiftsTheOnesBetween) {
    // Moving row 0 to 2 shifts b and c up one; moving back restores the order. Same-row moves and
    // moves touching the entry row fail.
    EXPECT_TRUE(FModel.MoveFileSpec(0, 2));
    EXPECT_EQ(Sources(), List({"/b", "/c", "/a", ""}));
    EXPECT_TRUE(FModel.MoveFileSpec(2, 0));
    EXPECT_EQ(Sources(), List({"/a", "/b", "/c", ""}));
    EXPECT_FALSE(FModel.MoveFileSpec(1, 1));
    EXPECT_FALSE(FModel.MoveFileSpec(0, 3)) << "onto the entry row";
    EXPECT_FALSE(FModel.MoveFileSpec(3, 0)) << "the entry row itself";
    EXPECT_EQ(Sources(), List({"/a", "/b", "/c", ""}));
}

TEST_F(SpecGrid, RemovingTheEntryRowOnlyClearsIt) {
    FModel.SetCell(3, TFileSpecModel::fcDescription, QStringLiteral("typed"));
    // Removing the entry row succeeds but only clears it, so four rows remain; row 5 does not
    // exist and fails.
    EXPECT_TRUE(FModel.RemoveFileSpec(3));
    EXPECT_EQ(FModel.rowCount(), 4);
    EXPECT_EQ(FModel.Cell(3, TFileSpecModel::fcDescription), QString());
    EXPECT_TRUE(FModel.RemoveFileSpec(1));
    EXPECT_EQ(Sources(), List({"/a", "/c", ""}));
    EXPECT_FALSE(FModel.RemoveFileSpec(5));
}

TEST_F(SpecGrid, TypingIntoTheEntryRowKeepsAnEmptyRowBelow) {
    // Typing a source into the entry row turns it into a spec and appends a new entry row at 4, so
    // the next add fills 4 and returns 5.
    FModel.setData(FModel.index(3, TFileSpecModel::fcSource), QStringLiteral("/typed"), Qt::EditRole);
    EXPECT_EQ(FModel.AddFileSpec(QStringLiteral("/added")), 5);
    EXPECT_EQ(Sources(), List({"/a", "/b", "/c", "/typed", "/added", ""}));
}

TEST_F(SpecGrid, StoresTheRowsWithASourceAndLoadsTheProjectsTotals) {
    TTempDir dir;
    // Two files of five bytes each give the spec a file count of 2.
    dir.Write(QStringLiteral("one/x.mp3"), "12345");
    dir.Write(QStringLiteral("one/y.mp3"), "12345");
    TVelmoProject project(QStringLiteral("*"));
    TFileSpecModel model;
    // Row 0 gets the folder; row 1, the entry row, gets only a description, and StoreIntoProject
    // stores rows with a source, so one spec results.
    model.AddFileSpec(dir.File(QStringLiteral("one")));
    model.SetCell(0, TFileSpecModel::fcTarget, QStringLiteral("Top"));
    model.SetCell(1, TFileSpecModel::fcDescription, QStringLiteral("a description without a source"));
    model.StoreIntoProject(project);
    ASSERT_EQ(project.FFileSpecList.size(), 1u);
    // The stored target carries a trailing backslash.
    EXPECT_EQ(project.FFileSpecList[0]->GetTargetSpec(), QStringLiteral("Top\\"));
    // The source list must be refreshed before LoadTotals to give the count; row 1 has no spec, so
    // its files cell stays empty.
    project.UpdateSourceList();
    model.LoadTotals(project);
    EXPECT_EQ(model.Cell(0, TFileSpecModel::fcFiles), QStringLiteral("2"));
    EXPECT_FALSE(model.Cell(0, TFileSpecModel::fcSize).isEmpty());
    EXPECT_EQ(model.Cell(1, TFileSpecModel::fcFiles), QString());

    TFileSpecModel reloaded;
    // One stored spec plus the entry row gives two rows.
    reloaded.LoadFromProject(project);
    EXPECT_EQ(reloaded.rowCount(), 2);
    EXPECT_EQ(reloaded.Cell(0, TFileSpecModel::fcSource), project.FFileSpecList[0]->GetSourceSpec());
}
