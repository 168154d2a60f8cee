/*
 * Checks the pure sizing rules of the main window: mode colours, project list width, log panel
 * height, placing a stored window on the desktop, and keeping the log's stored proportion.
 */
#include <gtest/gtest.h>

#include "MainFormLayout.h"

TEST(LayoutRules, ModeColours) {
    EXPECT_EQ(ModeColors(0).Light, QColor(236, 255, 232));
    EXPECT_EQ(ModeColors(0).Deep, QColor(105, 191, 69));
    EXPECT_EQ(ModeColors(1).Light, QColor(255, 184, 96));
    EXPECT_EQ(ModeColors(1).Deep, QColor(255, 69, 0));
    EXPECT_EQ(ModeColors(2).Light, QColor(160, 248, 192));
    EXPECT_EQ(ModeColors(2).Deep, QColor(112, 208, 176));
    // A mode index past the known ones gives mode 0's colours, as 7 does here.
    EXPECT_EQ(ModeColors(7).Light, ModeColors(0).Light);
}

TEST(LayoutRules, ProjectListTakesAnEighthToAHalf) {
    // 984 / 8 = 123 is the least width and 984 / 2 = 492 the most; a negative total gives 0.
    EXPECT_EQ(LimitProjectListWidth(10, 984), 123);
    EXPECT_EQ(LimitProjectListWidth(900, 984), 492);
    EXPECT_EQ(LimitProjectListWidth(300, 984), 300);
    EXPECT_EQ(LimitProjectListWidth(300, -5), 0);
}

TEST(LayoutRules, LogPanelHeight) {
    // Room beside twice the 31-pixel menu: 661 - 62 = 599; a tenth 59, nine tenths 539.
    EXPECT_EQ(LimitLogPanelHeight(10, 661, 31, 20), 80) << "four header heights at least";
    // 74 is below the floor of four header heights, 4 × 20 = 80, which here beats the tenth of 59.
    EXPECT_EQ(LimitLogPanelHeight(74, 661, 31, 20), 80);
    EXPECT_EQ(LimitLogPanelHeight(200, 661, 31, 20), 200);
    EXPECT_EQ(LimitLogPanelHeight(5000, 661, 31, 20), 539);
    // With a header height of 0 the floor is the tenth: (400 − 62) / 10 = 33.
    EXPECT_EQ(LimitLogPanelHeight(10, 400, 31, 0), 33);
    // 20 − 62 is negative, so no height at all is left.
    EXPECT_EQ(LimitLogPanelHeight(10, 20, 31, 20), 0) << "no room at all";
}

TEST(LayoutRules, StoredWindowComesBackOntoTheDesktop) {
    const QSize desktop(1920, 1080);
    EXPECT_EQ(LimitWindowRect(QRect(5000, -20, 5000, 700), desktop), QRect(1440, 0, 1920, 700));
    EXPECT_EQ(LimitWindowRect(QRect(100, 5000, 984, 5000), desktop), QRect(100, 810, 984, 1080));
    // A negative coordinate moves to 0, and a size larger than the desktop is cut down to it.
    EXPECT_EQ(LimitWindowRect(QRect(-3, 50, 984, 661), desktop), QRect(0, 50, 984, 661));
}

TEST(LayoutRules, LogKeepsItsStoredProportion) {
    // With a stored height of 0 or less, the current height of 150 is kept.
    EXPECT_EQ(ProportionalLogHeight(1000, 100, 500), 200);
    EXPECT_EQ(ProportionalLogHeight(700, 150, 0), 150) << "no stored height: the current one";
    EXPECT_EQ(ProportionalLogHeight(700, 150, -1), 150);
}
