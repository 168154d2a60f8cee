/*
 * Checks the grid's static helpers: the starting column widths for a client width, refitting after
 * one column is resized, and tooltips for long cells.
 */
#include <gtest/gtest.h>

#include "FileSpecGrid.h"
#include "QtPrinters.h"

TEST(FileSpecGridColumns, StartFromTheClientWidth) {
    EXPECT_EQ(TFileSpecGrid::InitialColumnWidths(1000), (QList<int>{870, 850, 80, 90, 110}));
}

TEST(FileSpecGridColumns, TheResizedColumnKeepsItsWidthAndTheOthersShareTheRest) {
    struct TCase {
        QList<int> Widths;
        int Kept;
        int Client;
        QList<int> Expected;
    };
    // Per the cases, a kept index of -1 is handled like index 4. In the last case, the columns
    // squeezed below their room end at 8 while column 1 shrinks to 11.
    const TCase cases[] = {
        {{300, 200, 50, 50, 100}, 1, 1000, {478, 200, 80, 80, 158}},
        {{300, 200, 50, 50, 100}, -1, 703, {300, 200, 50, 50, 99}},
        {{300, 200, 50, 50, 100}, 4, 703, {300, 200, 50, 50, 99}},
        {{300, 200, 2, 2, 100}, 0, 320, {300, 11, 8, 8, 8}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TFileSpecGrid::FittedColumnWidths(c.Widths, c.Kept, c.Client), c.Expected)
            << "kept " << c.Kept << " client " << c.Client;
}

TEST(FileSpecGridColumns, LongCellsAreHintedInLinesOfAHundred) {
    const QString text = QString(100, u'a') + QString(30, u'b');
    // The hint breaks after each hundred characters; an empty cell gives an empty hint.
    EXPECT_EQ(TFileSpecGrid::CellHint(text), QString(100, u'a') + u'\n' + QString(30, u'b'));
    EXPECT_EQ(TFileSpecGrid::CellHint(QString()), QString());
}
