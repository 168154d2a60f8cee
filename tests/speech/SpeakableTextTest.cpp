/*
 * Table-driven tests of SpeakableString, which turns a title into the words to be spoken, using a
 * white list and a black list of words. Each row gives the text, the two lists and the expected
 * result. The groups cover numbers and codes, single words, separators and quoting, the two lists,
 * and characters outside ASCII.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "SpeakableText.h"

namespace {

// One row of the table: the input, the white and black lists as space-separated words, and the
// expected result, all in UTF-8.
struct TSpeakableCase {
    const char* Text;
    const char* White;
    const char* Black;
    const char* Expected;
};

class SpeakableText : public ::testing::TestWithParam<TSpeakableCase> {};

// On failure the input text is printed, so the failing row can be identified.
TEST_P(SpeakableText, KeepsTheWordsThatSoundRight) {
    const TSpeakableCase& c = GetParam();
    EXPECT_EQ(
        SpeakableString(QString::fromUtf8(c.Text), QString::fromUtf8(c.White), QString::fromUtf8(c.Black)),
        QString::fromUtf8(c.Expected))
        << c.Text;
}

// Removed words keep the spaces on both sides, so "MP3 file" gives " file". A word holding a tab
// is put in quotes, and double quotes are doubled, as the rows show.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakableText,
    ::testing::Values(
        // Leading zeros, codes and long trailing numbers.
        TSpeakableCase{"01 - Introduction", "", "", "1 Introduction"},
        TSpeakableCase{"Track 007", "", "", "Track 7"}, TSpeakableCase{"Side 00", "", "", "Side 0"},
        TSpeakableCase{"Chapter 12 Part 1994", "", "", "Chapter 12 Part "},
        TSpeakableCase{"MP3 file", "", "", " file"},
        TSpeakableCase{"Disc CD2 A1B2 end", "", "", "Disc   end"}, TSpeakableCase{"Part 2", "", "", "Part 2"},
        TSpeakableCase{"Part 2022", "", "", "Part "}, TSpeakableCase{"2022 Part", "", "", "2022 Part"},
        TSpeakableCase{"Part 0123", "", "", "Part "},
        // One word is never emptied.
        TSpeakableCase{"Gone", "", "", "Gone"}, TSpeakableCase{"2019", "", "", "2019"},
        TSpeakableCase{"MP3", "", "", "MP3"}, TSpeakableCase{"007", "", "", "7"},
        TSpeakableCase{"--MP3__", "", "MP3", "MP3"}, TSpeakableCase{"", "", "", ""},
        TSpeakableCase{"  --  ", "", "", ""},
        // Every separator splits, runs give no empty words; other punctuation stays in words.
        TSpeakableCase{"a!b#c$d(e)f*g-h/i=j@k[l\\m]n^o_p{q}r~s\r\nt", "", "",
                       "a b c d e f g h i j k l m n o p q r s t"},
        TSpeakableCase{"Hello, world. 50% & more; yes? ok: it's +1", "", "",
                       "Hello, world. 50% & more; yes? ok: it's +1"},
        TSpeakableCase{"Say \"hi\" now", "", "", "Say \"\"\"hi\"\"\" now"},
        TSpeakableCase{"tab\there x", "", "", "\"tab\there\" x"},
        // The lists: white first, then black, letter case ignored, punctuation is part of a word.
        TSpeakableCase{"MP3 file", "mp3", "", "MP3 file"},
        TSpeakableCase{"MP3 file", "mp3", "MP3", "MP3 file"},
        TSpeakableCase{"The Best of", "", "the of", " Best "},
        TSpeakableCase{"Hello, world", "", "hello", "Hello, world"},
        TSpeakableCase{"Hello, world", "", "hello,", " world"},
        TSpeakableCase{"Volume 0042 x", "0042", "", "Volume 42 x"},
        TSpeakableCase{"ÄRGER über alles", "", "ärger", " über alles"},
        // Only ASCII digits and letters count.
        TSpeakableCase{"Kapitel ²³⁴⁵", "", "", "Kapitel ²³⁴⁵"},
        TSpeakableCase{"Zeit é2 x", "", "", "Zeit é2 x"}, TSpeakableCase{"Part ١٢٣٤", "", "", "Part ١٢٣٤"}));

} // namespace
