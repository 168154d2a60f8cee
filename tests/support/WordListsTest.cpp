/*
 * Checks WordInList: an empty list holds every name and a list of "0" holds none. Words separated
 * by ';' match whole and without regard to case, and a leading dot on the name is ignored.
 */
#include <gtest/gtest.h>

#include "WordLists.h"

TEST(WordInList, EmptyListHoldsAllAndZeroNone) {
    const struct {
        const char* name;
        const char* list;
        bool in;
    } cases[] = {
        {"OnlyExts", "", true},    {"", "", true},
        {"OnlyExts", "0", false},  {"onlyexts", "multilevelfolders;OnlyExts", true},
        {".MP3", "wav;mp3", true}, {".", "wav;mp3", false},
        {"mp", "wav;mp3", false},  {"0", "0", false},
        {"3;wm", "mp3;wma", false}, {"", "mp3", false},
        {"wma", "MP3;WMA", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordInList(c.name, c.list), c.in) << c.name << " in " << c.list;
}
