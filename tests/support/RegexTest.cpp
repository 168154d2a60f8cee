#include <gtest/gtest.h>

#include "QelRegex.h"
#include "QtPrinters.h"

namespace {

TEST(Regex, FirstMatchAndItsGroups) {
    const struct {
        const char* pattern;
        int options;
        QString subject;
        QStringList groups; // empty: no match
    } cases[] = {
        {R"(Audio.(.+)$)",
         roCaseless,
         R"(C:\AUDIO\Smith\Book.mp3)",
         {R"(AUDIO\Smith\Book.mp3)", R"(Smith\Book.mp3)"}},
        {R"(audio)", roNone, "AUDIO", {}},
        {R"(\d+)", roNone, "a12b345", {"12"}},
        // Groups stop at the highest that took part; one in between that did not is empty.
        {R"((x)|(y)(z)?)", roNone, "y", {"y", "", "y"}},
        {R"((a)(b)?)", roNone, "ac", {"a", "a"}},
        // Letter case beyond ASCII, and characters beyond the 16-bit range, match as characters.
        {"straße", roCaseless, "STRASSE Straße", {"Straße"}},
        {"ä.",
         roCaseless,
         QString::fromUtf8("\xC3\x84\xF0\x9F\x8E\xB5"),
         {QString::fromUtf8("\xC3\x84\xF0\x9F\x8E\xB5")}},
        {"x*", roNone, "abc", {""}},
        {"x*", roNotEmpty, "abc", {}},
        {"x*", roNotEmpty, "axxb", {"xx"}},
    };
    for (const auto& c : cases) {
        const TQelRegexMatch m = TQelRegex(c.pattern, c.options).Match(c.subject);
        EXPECT_EQ(m.Matched(), !c.groups.isEmpty()) << c.pattern;
        ASSERT_EQ(m.Count(), c.groups.size()) << c.pattern;
        for (int n = 0; n < m.Count(); ++n)
            EXPECT_EQ(m.Group(n), c.groups[n]) << c.pattern << " group " << n;
        EXPECT_EQ(m.Group(m.Count()), "");
    }
}

TEST(Regex, FaultyPatternsAreErrorsNamingThePattern) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "\\C", "(?<n>a)(?<n>b)"}) {
        try {
            TQelRegex regex(pattern, roCaseless);
            ADD_FAILURE() << pattern << " compiled";
        } catch (const EQelRegexError& e) {
            EXPECT_TRUE(QString(e.what()).contains(pattern)) << e.what();
        }
    }
}

// Patterns come from data files: one that backtracks without end must stop with an error.
TEST(Regex, RunawayMatchesStopAtTheLimits) {
    const QString subject = QString(40, u'a') + u'!';
    for (const char* pattern : {"(a+)+$", "(a|aa)*$", "^(\\w+\\s?)*$"})
        EXPECT_THROW(TQelRegex(pattern, roCaseless).Match(subject), EQelRegexError) << pattern;
    const QString deep(100000, u'a');
    EXPECT_THROW(TQelRegex("^(a|b)*$", roNone).Match(deep), EQelRegexError);
    EXPECT_TRUE(TQelRegex("^a*$", roNone).Matches(deep));
}

// File names can hold stray surrogates; they must neither stop matching nor be matched wrongly.
TEST(Regex, InvalidUtf16SubjectsStillMatch) {
    const QString subject = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.mp3");
    EXPECT_TRUE(TQelRegex("\\.mp3$", roCaseless).Matches(subject));
    EXPECT_EQ(TQelRegex("b\\.(mp3)", roCaseless).Match(subject).Group(1), "mp3");
    EXPECT_FALSE(TQelRegex("^a.b", roNone).Matches(subject));
}

// Patterns and subjects are often literals shared by worker threads: matching must only read them.
TEST(Regex, LeavesLiteralsStorageInPlace) {
    const QString pattern = QStringLiteral("\\.mp3$");
    const QString subject = QStringLiteral("01 Track.mp3");
    const QChar* patternStorage = pattern.constData();
    const QChar* subjectStorage = subject.constData();
    EXPECT_TRUE(TQelRegex(pattern, roCaseless).Matches(subject));
    EXPECT_EQ(pattern.constData(), patternStorage);
    EXPECT_EQ(subject.constData(), subjectStorage);
}

} // namespace
