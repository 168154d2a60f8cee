/*
 * Checks the helpers that number planned folders and files: the level at which two folder paths
 * part, three-digit padding and its wrap after 999, joining of level numbers, removal of an
 * earlier six-digit prefix, and numbering of folder paths and file names in the two styles.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "SequenceNumbers.h"

namespace {

TEST(SequenceNumbers, FolderChangeLevel) {
    const struct {
        const char *prev, *cur;
        int level;
    } cases[] = {
        {"*", "A\\", 0},         {"A\\", "B\\", 0},           {"A\\", "A\\B\\", 1},
        {"A\\B\\", "A\\C\\", 1}, {"A\\B\\", "A\\B\\C\\", 2},  {"11\\", "9\\", -1},
        {"9\\", "11\\", 0},      {"A\\11\\", "A\\9\\", 0},    {"A \\ B\\", "A\\B\\", 2},
        {"A\\B\\", "A\\B\\", 2}, {"A\\", "A\\", 1},           {"", "", 0},
        {"Top", "Top\\A\\", 1},  {"A\\\\B\\", "A\\\\B\\", 3},
    };
    // Examples: "A\B\" then "A\C\" share one level; spaces around names are ignored; "A\\B\" holds
    // an empty segment and counts three levels.
    for (const auto& c : cases)
        EXPECT_EQ(FolderChangeLevel(c.prev, c.cur), c.level) << c.prev << " -> " << c.cur;
}

TEST(SequenceNumbers, PrefixesAndDigits) {
    EXPECT_EQ(Pad3(7), "007");
    EXPECT_EQ(Pad3(1234), "1234");
    EXPECT_EQ(Pad3(-1), "0-1");
    EXPECT_EQ(AdvanceSequence(998), 999);
    // After 999 the sequence starts again at 0.
    EXPECT_EQ(AdvanceSequence(999), 0);
    EXPECT_EQ(SequenceDigits(1, 2, 3, 4), "001002003004");
    EXPECT_EQ(SequenceDigits(1, 2, -1, 4), "001002004");
    // -1 drops only its own level; 0 drops its level and deeper ones, keeping the last number.
    EXPECT_EQ(SequenceDigits(1, 0, 3, 4), "001004");
    EXPECT_EQ(SequenceDigits(0, 2, 3, 4), "004");

    const struct {
        const char *text, *stripped;
    } cases[] = {
        {"004711_Song.mp3", "Song.mp3"}, {"004_Song.mp3", "004_Song.mp3"}, {"000000_x", "000000_x"},
        {"00471x_Song", "00471x_Song"},  {"004711-Song", "004711-Song"},   {"004711_", ""},
    };
    // Only exactly six digits, not all zero, followed by "_" are removed.
    for (const auto& c : cases)
        EXPECT_EQ(StripSequencePrefix(c.text), c.stripped) << c.text;
}

TEST(SequenceNumbers, NumberedFoldersKeepDeeperNames) {
    const TSequenceStyle before{false, true};
    EXPECT_EQ(NumberFolderPath(1, 2, -1, "A\\B\\C\\", before), "001_A\\002_B\\C\\");
    // An earlier six-digit prefix is stripped before the new one is added, and -1 levels keep
    // their names.
    EXPECT_EQ(NumberFolderPath(1, -1, -1, "001234_A\\B\\", before), "001_A\\B\\");
    EXPECT_EQ(NumberFolderPath(0, -1, -1, "A\\", before), "A\\");
    EXPECT_EQ(NumberFolderPath(3, 1, -1, "Top", {true, false}), "003000\\");
    // Style {true, false} gives digits alone plus the extension; {false, true} gives the last
    // number and "_" before the name.
    EXPECT_EQ(NumberFileName(2, 5, -1, 7, "x.mp3", {true, false}), "002005007.mp3");
    EXPECT_EQ(NumberFileName(2, 5, -1, 7, "x.mp3", {false, true}), "007_x.mp3");
}

} // namespace
