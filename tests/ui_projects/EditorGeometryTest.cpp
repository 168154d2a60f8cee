/*
 * Checks the pure layout helpers: stored window rectangles clamped onto the desktop, splitter
 * sizes held between fractions of their total, and the mapping from a print dialog's result to a
 * print size.
 */
#include <gtest/gtest.h>

#include "EditorGeometry.h"
#include "PrintSize.h"

TEST(EditorGeometry, AStoredWindowStaysOnTheDesktop) {
    const QSize desktop(1600, 1000);
    EXPECT_EQ(ClampFormGeometry(QRect(100, 50, 1100, 700), desktop), QRect(100, 50, 1100, 700));
    EXPECT_EQ(ClampFormGeometry(QRect(-40, -10, 1100, 700), desktop), QRect(0, 0, 1100, 700));
    EXPECT_EQ(ClampFormGeometry(QRect(1500, 900, 3000, 2000), desktop), QRect(1200, 750, 1600, 1000));
}

TEST(EditorGeometry, SplittersStayBetweenTheirFractions) {
    struct TCase {
        int (*Clamp)(int, int);
        int Value;
        int Total;
        int Expected;
    };
    // Going by the expected values, the source panel stays within 100–400 of 800, the folder tree
    // within 100–450 of 600, and the picture panel within 200–600 of 800.
    const TCase cases[] = {
        {ClampSourcePanelWidth, 300, 800, 300},  {ClampSourcePanelWidth, 20, 800, 100},
        {ClampSourcePanelWidth, 700, 800, 400},  {ClampFolderTreeHeight, 10, 600, 100},
        {ClampFolderTreeHeight, 500, 600, 450},  {ClampPicturePanelWidth, 100, 800, 200},
        {ClampPicturePanelWidth, 700, 800, 600}, {ClampPicturePanelWidth, 350, 800, 350},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Clamp(c.Value, c.Total), c.Expected) << c.Value << " of " << c.Total;
}

TEST(PrintSize, EachButtonsResultAsksForItsSize) {
    EXPECT_EQ(PrintSizeForResult(7), printNarrow);
    EXPECT_EQ(PrintSizeForResult(6), printMedium);
    EXPECT_EQ(PrintSizeForResult(1), printFull);
    // Any result other than 1, 6 or 7 yields no size.
    for (int other : {0, 2, 3, 5, 8})
        EXPECT_FALSE(PrintSizeForResult(other).has_value()) << other;
}
