/*
 * Checks the string helpers: size texts and their parsing, locale-aware number formatting,
 * elapsed-time texts, cleaners for file names, paths and volume labels, field splitting, path
 * joining and case folding. Tests whose results depend on the locale switch the default QLocale
 * through TLocaleScope, so results do not depend on the machine's locale. Times are passed as
 * fractions of a day, built by Seconds().
 */
#include <gtest/gtest.h>

#include <limits>

#include <QLocale>
#include <QRegularExpression>

#include "QelStrings.h"

namespace {

// These are binary units, matching the 1024 steps that SizeText uses.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

// Switches the default locale for one test and restores the previous one.
class TLocaleScope {
public:
    // The destructor restores the previous default locale even when an ASSERT leaves the test
    // early.
    explicit TLocaleScope(const QLocale& locale) : FSaved(QLocale()) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

// Time values are fractions of a day: Seconds(3600) is 1/24 and Seconds(86400) is 1.0.
double Seconds(double s) {
    return s / 86400.0;
}

} // namespace

// Zero reads "none", and values below 1 KiB, negatives included, read as bytes. Below 1 MiB the
// value is rounded to whole KB: 1536 is 1.5 KB and reads "2KB", and MiB-1 is about 1023.999 KB and
// reads "1,024KB". 1000 MiB stays in MB because it is below 1 GiB. The minimum int64, -2^63, is
// exactly -2^33 GiB.
TEST(SizeText, UnitsAndRounding) {
    const TLocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {
        {0, "none"},
        {1, "1 bytes"},
        {512, "512 bytes"},
        {1023, "1023 bytes"},
        {-1, "-1 bytes"},
        {1024, "1KB"},
        {1536, "2KB"},
        {-2048, "-2KB"},
        {MiB - 1, "1,024KB"},
        {MiB, "1MB"},
        {1572864, "1.5MB"},
        {1000 * MiB, "1,000MB"},
        {2 * GiB, "2GB"},
        {5 * GiB, "5GB"},
        {GiB + GiB / 4, "1.25GB"},
        {100 * GiB - 1, "100GB"},
        {100 * GiB + GiB / 2, "100.5GB"},
        {500 * GiB, "500GB"},
        {1000 * GiB, "1,000GB"},
        {std::numeric_limits<qint64>::min(), "-8,589,934,592GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeText(c.size), QString::fromUtf8(c.text)) << c.size;
}

// In German the comma marks decimals and the dot groups thousands.
TEST(SizeText, FollowsDecimalAndGroupSeparators) {
    const TLocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SizeText(1572864), "1,5MB");
    EXPECT_EQ(SizeText(2 * GiB), "2GB");
    EXPECT_EQ(SizeText(1000 * GiB), "1.000GB");
}

// A locale with digits of its own writes small sizes with them too.
TEST(SizeText, WritesTheLocalesOwnDigits) {
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // This guard makes sure the locale data on this system really has its own digits; without them
    // the test would prove nothing.
    ASSERT_NE(arabic.zeroDigit(), "0");
    const TLocaleScope scope(arabic);
    // 4096 bytes is 4 KB, written with the locale's digits, while the "KB" suffix stays as it is.
    EXPECT_EQ(SizeText(4096), arabic.toString(4) + "KB");
    EXPECT_EQ(SizeText(999 * 1024), arabic.toString(999) + "KB");
}

// Halves round away from zero (1.5 gives 2, -2.5 gives -3). Trailing zeros and a bare decimal
// point are dropped (0.996 with 2 decimals gives "1"), and -0.4 rounds to "0" with no minus sign.
TEST(FormatNumber, RoundsGroupsAndDropsTrailingZeros) {
    const struct {
        double value;
        int decimals;
        const char* us;
        const char* de;
    } cases[] = {
        {2.0, 2, "2", "2"},
        {12.25, 2, "12.25", "12,25"},
        {1.5, 1, "1.5", "1,5"},
        {10.0, 1, "10", "10"},
        {100.0, 2, "100", "100"},
        {1536.0, 0, "1,536", "1.536"},
        {1.5, 0, "2", "2"},
        {2.5, 0, "3", "3"},
        {-2.5, 0, "-3", "-3"},
        {-0.4, 0, "0", "0"},
        {1234567.125, 1, "1,234,567.1", "1.234.567,1"},
        {0.996, 2, "1", "1"},
    };
    // The same table runs under both locales, and column picks the matching expected text.
    for (const auto& [locale, column] : {std::pair{QLocale(QLocale::English, QLocale::UnitedStates), 0},
                                         std::pair{QLocale(QLocale::German, QLocale::Germany), 1}}) {
        const TLocaleScope scope(locale);
        for (const auto& c : cases)
            EXPECT_EQ(FormatNumber(c.value, c.decimals), QString::fromUtf8(column == 0 ? c.us : c.de))
                << locale.name().toStdString() << " " << c.value << " " << c.decimals;
    }
}

TEST(GroupedNumber, AlwaysHasThousandsSeparators) {
    {
        const TLocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
        EXPECT_EQ(GroupedNumber(-1234), "-1,234");
        EXPECT_EQ(GroupedNumber(999), "999");
    }
    {
        const TLocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(GroupedNumber(1234567), "1.234.567");
    }
    {
        // The C locale leaves separators out unless asked.
        const TLocaleScope scope(QLocale::c());
        // The result is still grouped, even though this locale omits separators by default.
        EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
    }
}

// Empty, blank, "0" and "None" give 0, as does any text that fails to parse. Units are
// case-insensitive and may be padded with spaces, but must be spelled KB, MB or GB with a whole
// number. "3000000000GB" is rejected while 2147483647GB, the largest 32-bit int, is accepted; a
// plain count of 5000000000 bytes is accepted.
TEST(ParseSizeText, UnitsPlainCountsAndInvalidTexts) {
    const TLocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char* text;
        qint64 size;
    } cases[] = {
        {"", 0},
        {"  ", 0},
        {"0", 0},
        {"None", 0},
        {" 16 GB ", 16 * GiB},
        {"16gb", 16 * GiB},
        {"3 MB", 3 * MiB},
        {"2kB", 2 * KiB},
        {"-2KB", -2 * KiB},
        {"512 bytes", 512},
        {"4096", 4096},
        {"5000000000", 5000000000LL},
        {"16G", 0},
        {"1.5GB", 0},
        {"GB", 0},
        {"abc", 0},
        {"3000000000GB", 0},
        {"2147483647GB", 2147483647LL * GiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSizeText(QString::fromUtf8(c.text)), c.size) << c.text;
}

// SizeText of whole units must parse back to the exact size in both locales, including grouped
// texts such as "1,000KB" and "1.000KB".
TEST(ParseSizeText, ReadsBackSizeTextsOfWholeUnits) {
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        const TLocaleScope scope(locale);
        for (const qint64 unit : {KiB, MiB, GiB})
            for (const qint64 count : {1, 2, 999, 1000, 1023})
                EXPECT_EQ(ParseSizeText(SizeText(count * unit)), count * unit)
                    << locale.name().toStdString() << " " << SizeText(count * unit).toStdString();
        EXPECT_EQ(ParseSizeText(SizeText(4096 * GiB)), 4096 * GiB);
    }
}

// Under an hour the text is m:ss, and from an hour it is h:mm:ss, with ".mmm" added when asked. 25
// h 5 s gives "1:00:05", so whole days drop out, and a negative time shows as zero.
TEST(ElapsedTimeText, MinutesOrHoursWithOptionalMilliseconds) {
    const struct {
        double seconds;
        bool ms;
        const char* text;
    } cases[] = {
        {83.4, true, "1:23.400"},      {83.4, false, "1:23"},    {3725, false, "1:02:05"},
        {3725.5, true, "1:02:05.500"}, {0, false, "0:00"},       {0.007, true, "0:00.007"},
        {3599, false, "59:59"},        {3600, false, "1:00:00"}, {25 * 3600 + 5, false, "1:00:05"},
        {-5, true, "0:00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedTimeText(Seconds(c.seconds), c.ms), c.text) << c.seconds;
}

// Starting two hours before Now(), the text must read " in 2:mm:ss.mmm seconds"; minutes and
// seconds are left open because time passes during the call.
TEST(ElapsedText, MeasuresFromStartToNow) {
    const QString text = ElapsedText(Now() - Seconds(2 * 3600));
    EXPECT_TRUE(QRegularExpression(R"(^ in 2:\d\d:\d\d\.\d{3} seconds$)").match(text).hasMatch())
        << text.toStdString();
}

TEST(Cleaners, BlankOutInvalidCharacters) {
    EXPECT_EQ(CleanFileName("a/b:c", true), "a b c");
    EXPECT_EQ(CleanFileName("a//b", false), "a  b");
    EXPECT_EQ(CleanFileName(" a\\\\b ", true), "a b");
    EXPECT_EQ(CleanFileName("\t\n\r:?*<>\"|/\\", false), QString(12, u' '));
    EXPECT_EQ(CleanPathText("x/y\\z:w", false), "x/y\\z w");
    EXPECT_EQ(CleanPathText("\t\n\r:?*<>\"|", false), QString(10, u' '));
    EXPECT_EQ(CleanPathText(" a ? b ", true), "a b");
}

// FAT names (FAT32, exFAT, or "fat" in any case) turn . [ ] = + ; , into spaces and are cut to 11
// characters, so "My.Audio Books" gives "My Audio Bo". NTFS keeps dots and cuts at 32, and ext4
// labels pass unchanged. Strict mode trims after cutting: "Audio Book One" is cut to "Audio Book "
// and then becomes "Audio Book". Tab, CR and LF become spaces even on NTFS.
TEST(Cleaners, VolumeLabelForFileSystem) {
    const struct {
        const char* label;
        const char* fs;
        bool strict;
        const char* result;
    } cases[] = {
        {"My.Audio Books", "FAT32", true, "My Audio Bo"},
        {"My.Audio Books", "NTFS", true, "My.Audio Books"},
        {"My.Audio Books", "exFAT", true, "My Audio Bo"},
        {"My.Audio Books", "fat", true, "My Audio Bo"},
        {"[x]=1+2;3,4", "FAT", true, "x 1 2 3 4"},
        {"  a..b", "FAT", false, "  a  b"},
        {"  a..b", "FAT", true, "a b"},
        {"a\tb\r\n", "NTFS", false, "a b  "},
        {"a:b", "ext4", true, "a:b"},
        {"0123456789012345678901234567890123456789", "NTFS", true, "01234567890123456789012345678901"},
        {"", "FAT32", true, ""},
        {"Audio Book One", "FAT32", true, "Audio Book"},
        {"Audio Book One", "FAT32", false, "Audio Book "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanVolumeLabel(c.label, c.fs, c.strict), c.result) << c.label << " " << c.fs;
}

// Only the space character is merged and trimmed; tabs stay as they are.
TEST(Cleaners, CompactSpacesOnlyMergesSpaces) {
    EXPECT_EQ(CompactSpaces("  a   b  c "), "a b c");
    EXPECT_EQ(CompactSpaces("a\t\tb"), "a\t\tb");
    EXPECT_EQ(CompactSpaces("   "), "");
}

// Only a whole, case-insensitive match of a known name counts; prefixes, suffixes and joined lists
// do not.
TEST(IsJunkFileName, KnownNamesIgnoringCase) {
    for (const char* name : {"Thumbs.db", "THUMBS.DB", "._.DS_Store", ".ds_store"})
        EXPECT_TRUE(IsJunkFileName(name)) << name;
    for (const char* name : {"", "DS_Store", "Thumbs.db.mp3", "x.DS_Store", "Thumbs.db|._.DS_Store"})
        EXPECT_FALSE(IsJunkFileName(name)) << name;
}

// "C:\" plus 256 letters is 259 characters and stays unchanged; from 260 characters the "\\?\"
// prefix is added.
TEST(LongPathName, PrefixesFrom260Characters) {
    const QString short259 = "C:\\" + QString(256, u'a');
    const QString long260 = short259 + u'b';
    EXPECT_EQ(LongPathName(short259), short259);
    EXPECT_EQ(LongPathName(long260), "\\\\?\\" + long260);
}

// CR becomes {#13} and LF becomes {#10}. The round trip must hold even for text that already
// contains braces, such as "{#1}".
TEST(LineBreaks, EscapeAndUnescape) {
    EXPECT_EQ(EscapeLineBreaks("a\r\nb\nc\r"), "a{#13}{#10}b{#10}c{#13}");
    EXPECT_EQ(UnescapeLineBreaks("a{#13}{#10}b{#10}"), "a\r\nb\n");
    for (const char* text : {"", "plain", "one\r\ntwo\r\n", "\n\n\r\r", "{#1}\r{x}"})
        EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(text)), text) << text;
}

// As the table shows, an empty side gives the other side, "C:" is joined with no separator, and a
// folder ending in a separator is used as it is. Otherwise the separator follows the name's own
// separator, then the folder's, with a backslash when neither has one.
TEST(JoinPath, KeepsTheSeparatorStyle) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"", "x", "x"},
        {"dir", "", "dir"},
        {"C:", "x", "C:x"},
        {"Music\\", "x.mp3", "Music\\x.mp3"},
        {"/media/usb/", "x.mp3", "/media/usb/x.mp3"},
        {"/media/usb", "x.mp3", "/media/usb/x.mp3"},
        {"a", "b/c", "a/b/c"},
        {"Music", "Album", "Music\\Album"},
        {"Music\\Album", "x.mp3", "Music\\Album\\x.mp3"},
        {"/media/usb", "Music\\x.mp3", "/media/usb\\Music\\x.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

// A letter starts a word only at the text start or after a space, so "x-ray" keeps its lower "r"
// and "2nd" is unchanged. Letters beyond ASCII are cased too: "ÉLAN" becomes "Élan".
TEST(ProperCase, AsciiWordsAfterSpaces) {
    EXPECT_EQ(ProperCase("hELLO wORLD"), "Hello World");
    EXPECT_EQ(ProperCase("  two  spaces"), "  Two  Spaces");
    EXPECT_EQ(ProperCase("x-ray 2nd"), "X-ray 2nd");
    EXPECT_EQ(ProperCase(QString::fromUtf8("ÉLAN éCOLE")), QString::fromUtf8("Élan école"));
}

// Each call removes the first field and its separator from text. The first field keeps its leading
// spaces, and the remainder loses its leading space. With no match, or an empty separator, the
// whole trimmed text is returned and text is emptied.
TEST(Fields, NextFieldConsumesTheText) {
    QString text = "  a ; b;c";
    EXPECT_EQ(NextField(";", text), "  a");
    EXPECT_EQ(text, "b;c");
    EXPECT_EQ(NextField(";", text), "b");
    EXPECT_EQ(NextField(";", text), "c");
    EXPECT_EQ(text, "");
    EXPECT_EQ(NextField(";", text), "");

    text = "  whole text  ";
    EXPECT_EQ(NextField(" - ", text), "whole text");
    EXPECT_EQ(text, "");

    text = "a;b";
    EXPECT_EQ(NextField("", text), "a;b");
    EXPECT_EQ(text, "");
}

// Field 0 is the whole text. Positive numbers count from 1 at the start and negative ones from the
// end, and fields are trimmed. The trailing ";" makes an empty last field, so -1 is "" and -2 is
// "c", and numbers out of range give "".
TEST(Fields, GetFieldFromEitherEnd) {
    const QString text = "a; b ;c;";
    const struct {
        int n;
        const char* field;
    } cases[] = {
        {0, "a; b ;c;"}, {1, "a"},  {2, "b"},  {3, "c"},  {4, ""},  {9, ""},
        {-1, ""},        {-2, "c"}, {-3, "b"}, {-4, "a"}, {-5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(";", text, c.n), c.field) << c.n;
    EXPECT_EQ(GetField("\\", "Music\\Album\\x.mp3", -1), "x.mp3");
    EXPECT_EQ(GetField("", "a;b", 1), "a;b");
}

// The separator is added only when both sides are non-empty. WrapText leaves empty text and text
// already wrapped on both ends alone, but "(x", which lacks the closing mark, gets both marks.
// StartsText compares prefixes ignoring case, and an empty prefix always matches.
TEST(SmallTexts, AppendWrapAndStarts) {
    EXPECT_EQ(AppendWithSeparator("", ", ", "b"), "b");
    EXPECT_EQ(AppendWithSeparator("a", ", ", ""), "a");
    EXPECT_EQ(AppendWithSeparator("a", ", ", "b"), "a, b");

    EXPECT_EQ(WrapText("\"", "", "\""), "");
    EXPECT_EQ(WrapText("\"", "x", "\""), "\"x\"");
    EXPECT_EQ(WrapText("\"", "\"x\"", "\""), "\"x\"");
    EXPECT_EQ(WrapText("(", "(x", ")"), "((x)");

    EXPECT_TRUE(StartsText("abc", "ABCdef"));
    EXPECT_TRUE(StartsText("", "x"));
    EXPECT_FALSE(StartsText("abcd", "abc"));
}

// Qt's own folding and lowering are the reference: the plain-ASCII path must never give another
// text.
TEST(CaseFolding, FoldsAndLowersAsQtDoes) {
    // The texts cover plain ASCII, Latin-1, special mappings (dotted capital I, Kelvin and
    // Angstrom signs, Greek sigma, ß) and a character outside the 16-bit range, stored as a
    // surrogate pair.
    const QString texts[] = {
        QString(),
        QStringLiteral("already folded\\path 01.mp3"),
        QStringLiteral("Artist 000\\Album 0000\\00 Track.MP3"),
        QStringLiteral("@[`{ AZaz 09 ~\x7f"),
        QStringLiteral("STRASSE Straße"),
        QStringLiteral("ÀÉÎ Mixed ASCII and Latin-1"),
        QStringLiteral("\u0130stanbul \u212A\u212B \u03A3\u0391\u03A3"),
        QString::fromUtf8("\xF0\x90\x90\x80 Deseret"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(CaseFolded(text), text.toCaseFolded()) << text.toStdString();
        EXPECT_EQ(LowerCased(text), text.toLower()) << text.toStdString();
    }
}

// Worker threads fold the same literal section and key names at once: folding must only read them.
TEST(CaseFolding, LeavesALiteralsStorageInPlace) {
    // Both an already-lowered and a mixed-case literal must keep their storage address after
    // folding.
    for (const QString& literal : {QStringLiteral("Player"), QStringLiteral("player")}) {
        const QChar* storage = literal.constData();
        EXPECT_EQ(CaseFolded(literal), "player");
        EXPECT_EQ(literal.constData(), storage);
    }
}

// Whatever QString::compare decides, including for ß against "ss" or the Kelvin sign,
// SameTextIgnoringCase must decide the same.
TEST(CaseFolding, SameTextIgnoringCaseAgreesWithCompare) {
    const struct {
        QString a;
        QString b;
    } cases[] = {
        {"", ""},
        {"Album 01", "Album 01"},
        {"ALBUM 01", "album 01"},
        {"Album 01", "Album 02"},
        {"Album", "Album 0"},
        {"a\\b", "a/b"},
        {QStringLiteral("\u00C4rger"), QStringLiteral("\u00E4RGER")},
        {QStringLiteral("\u212Aelvin"), "kelvin"},
        {QStringLiteral("\u00DF"), "ss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), QString::compare(c.a, c.b, Qt::CaseInsensitive) == 0)
            << c.a.toStdString() << " / " << c.b.toStdString();
}
