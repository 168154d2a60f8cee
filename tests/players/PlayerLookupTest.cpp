/*
 * Checks how single values are read from the player definitions for a code, a key and a structure
 * index. The chain first tries the player's "key#n" line, then its plain key, then Common's plain
 * key, and finally the caller's default. A value that does not parse, where a number is wanted,
 * moves on to the next step. Text lookups first try the "-English" form of the key while English
 * is the language. The existence checks report whether any step of the chain holds the key.
 */
#include "DefinitionFixture.h"
#include "VelmoCopyPlayers.h"

namespace {

class PlayerLookup : public TDefinitionFixture {
protected:
    // Common's "Levels#1=9" is never chosen, since structure keys of Common are not read.
    void SetUp() override {
        LoadPlayers("[Common]\n"
                    "Levels=1\n"
                    "Name=common\n"
                    "Empty=common\n"
                    "Broken=7\n"
                    "Hex=$10\n"
                    "Levels#1=9\n"
                    "Title-English=Common English\n"
                    "Check3Rule=.\n"
                    "[Box]\n"
                    "Levels=2\n"
                    "Levels#2=4\n"
                    "Name=box\n"
                    "Name#1=box one\n"
                    "Empty=\n"
                    "Broken=many\n"
                    "Broken#0=0x1F\n"
                    "Flag=Yes\n"
                    "Flag#1=0\n"
                    "Text=plain\n"
                    "Text-English=english\n"
                    "Text-English#1=\n"
                    "Text#1=plain one\n"
                    "Check1Text-English=only localised\n"
                    "Check2Text#1=second\n"
                    "[Bare]\n"
                    "Title=Bare\n");
    }
};

// Box's "Broken=many" is no number, so the lookup falls through to Common's 7. With structure 0,
// "Broken#0=0x1F" reads as 31.
TEST_F(PlayerLookup, FallbackChainWithStructureSuffix) {
    const struct {
        const char* code;
        const char* key;
        int structIndex;
        int def;
        int expected;
    } cases[] = {
        {"Box", "Levels", 2, 0, 4},     // structure key
        {"Box", "Levels", 0, 0, 2},     // plain player key while another structure is selected
        {"Box", "Levels", -1, 0, 2},    // no structure
        {"Box", "Levels", 1, 0, 2},     // "Common" structure keys are never consulted
        {"Bare", "Levels", 2, 0, 1},    // "Common"
        {"Bare", "Missing", 0, 5, 5},   // default
        {"Box", "Broken", -1, 5, 7},    // unparseable player value falls to "Common"
        {"Box", "Broken", 0, 5, 31},    // hexadecimal with 0x
        {"Bare", "Hex", -1, 0, 16},     // hexadecimal with $
        {"Unknown", "Levels", 3, 0, 1}, // a code without a section reads "Common"
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadPlayerInteger(c.code, c.key, c.structIndex, c.def), c.expected)
            << c.code << " " << c.key << "#" << c.structIndex;

    EXPECT_EQ(ReadPlayerString("Box", "Name", 1, "d"), "box one");
    EXPECT_EQ(ReadPlayerString("Box", "Name", 0, "d"), "box");
    // Present but empty counts as present.
    EXPECT_EQ(ReadPlayerString("Box", "Empty", 0, "d"), "");
    // "Yes" is no number: the chain goes on to the default.
    EXPECT_TRUE(ReadPlayerBool("Box", "Flag", 0, true));
    EXPECT_FALSE(ReadPlayerBool("Box", "Flag", 0, false));
    EXPECT_FALSE(ReadPlayerBool("Box", "Flag", 1, true));
    EXPECT_TRUE(ReadPlayerBool("Box", "Broken", 0, false));
}

// Bare gets "Common English" although it has Title=Bare: the language key in Common is tried
// before the plain key in the player. Under Deutsch no -English key applies, so the plain value
// returns.
TEST_F(PlayerLookup, TextPrefersTheLanguageKey) {
    EXPECT_EQ(ReadPlayerText("Box", "Text", 0, "d"), "english");
    // An empty localised value gives way to the plain chain.
    EXPECT_EQ(ReadPlayerText("Box", "Text", 1, "d"), "plain one");
    EXPECT_EQ(ReadPlayerText("Bare", "Title", -1, "d"), "Common English");
    UseLanguage("Deutsch");
    EXPECT_EQ(ReadPlayerText("Box", "Text", 0, "d"), "plain");
    EXPECT_EQ(ReadPlayerText("Bare", "Nothing", 0, "d"), "d");
}

// A present key counts even when empty, as "Text-English#1" shows. The check cases look for
// CheckNText or CheckNRule: Check2Text#1 counts only for structure 1, Common's Check3Rule counts
// for Bare, and there is no check 4.
TEST_F(PlayerLookup, ValueAndCheckExistence) {
    EXPECT_TRUE(PlayerValueExists("Box", "Levels", -1));
    EXPECT_TRUE(PlayerValueExists("Bare", "Levels", 0));
    EXPECT_TRUE(PlayerValueExists("Box", "Text-English", 1));
    EXPECT_FALSE(PlayerValueExists("Bare", "Text", 1));
    EXPECT_TRUE(PlayerValueExists("Box", "Text", -1));

    const struct {
        const char* code;
        int check;
        int structIndex;
        bool exists;
    } cases[] = {
        {"Box", 1, 0, false}, // language-suffixed texts do not count
        {"Box", 2, 1, true},   {"Box", 2, 0, false},
        {"Box", 2, -1, false}, {"Bare", 3, -1, true}, // "Common" rule
        {"Box", 4, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerCheckExists(c.code, c.check, c.structIndex), c.exists)
            << c.code << " check " << c.check << "#" << c.structIndex;
}

} // namespace
