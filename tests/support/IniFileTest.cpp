/*
 * Tests TQelIniFile, a store of INI lines that reads its file when built and writes it on
 * UpdateFile, or on destruction when modified. The cases cover the saved format and the text rules
 * read back, and lookup in any case where the first duplicate wins. They also cover edits that
 * keep lines in place, sections with exact keys and typed values with their text forms. The rest
 * cover part strings, an alternate file used as a fallback, and failed writes that keep the old
 * file. Wall builds expected TDateTime values.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTime>

#include "QelIniFiles.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

namespace {

// The saved file starts with this byte-order mark.
const QByteArray Bom("\xEF\xBB\xBF");

// Whole days since 30 December 1899 plus the time of day as a fraction. Before that date the time
// is still added, so Wall(1899, 12, 29, 6) = -1 + 0.25 = -0.75.
TDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDate(1899, 12, 30).daysTo(QDate(y, mo, d)) +
           QTime(h, mi, s, ms).msecsSinceStartOfDay() / 86400000.0;
}

TEST(IniFile, WritesSignatureCrLfAndBlankLineAfterEachSection) {
    TTempDir dir;
    const QString path = dir.File("out.ini");
    {
        TQelIniFile ini(path);
        ini.WriteString("First", "Name", "Wert äß");
        ini.WriteInteger("Second", "Count", -3);
        // A write to an existing section goes into that section, not to the end, so Other follows
        // Name.
        ini.WriteString("First", "Other", "x");
        // UpdateFile clears Modified, so leaving the block does not write again.
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    // Lines end in CR LF, each section is followed by a blank line, and text is UTF-8 after the
    // mark.
    EXPECT_EQ(
        dir.Read("out.ini"),
        Bom + QByteArray(
                  "[First]\r\nName=Wert \xC3\xA4\xC3\x9F\r\nOther=x\r\n\r\n[Second]\r\nCount=-3\r\n\r\n"));
}

TEST(IniFile, ReadsTheTextFormRules) {
    TTempDir dir;
    // Lines before any section are dropped, and headers, keys and values are trimmed. A lone CR
    // ends a line, and a line without = is a key with an empty value. The first of any duplicate
    // keys wins, and only the first = splits a line. A repeated section header is ignored together
    // with its lines.
    const QString path = dir.Write("in.ini", Bom + "orphan=ignored\n"
                                                   "  [ Main ]  \r\n"
                                                   "; a comment\r\n"
                                                   "\r\n"
                                                   "  Key One   =   spaced value  \r"
                                                   "bare\n"
                                                   "dup=first\r\n"
                                                   "DUP=second\r\n"
                                                   "eq=a=b\r\n"
                                                   "[Other]\r\n"
                                                   "k=1\r\n"
                                                   "[main]\r\n"
                                                   "late=ignored\r\n"
                                                   "dup=ignored\r\n");
    TQelIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Other"}));
    EXPECT_EQ(ini.ReadString("MAIN", "key one", "def"), "spaced value");
    EXPECT_TRUE(ini.ValueExists("Main", "bare"));
    EXPECT_EQ(ini.ReadString("Main", "bare", "def"), "");
    EXPECT_EQ(ini.ReadString("Main", "dup", "def"), "first");
    EXPECT_EQ(ini.ReadString("Main", "eq", "def"), "a=b");
    EXPECT_FALSE(ini.ValueExists("Main", "late"));
    EXPECT_FALSE(ini.ValueExists("Main", "orphan"));
    // ReadSection lists every key in file order, duplicates included, while reads return the first
    // one.
    EXPECT_EQ(ini.ReadSection("Main"), QStringList({"Key One", "bare", "dup", "DUP", "eq"}));
    EXPECT_EQ(ini.ReadSectionValues("main"),
              QStringList({"Key One=spaced value", "bare", "dup=first", "DUP=second", "eq=a=b"}));
    // Reading never marks the store modified.
    EXPECT_FALSE(ini.Modified());
}

// Some editors save text as UTF-16 with a byte-order mark; it reads as the same store.
TEST(IniFile, ReadsUtf16WithByteOrderMark) {
    TTempDir dir;
    const QString text = "[Main]\r\nName=Wert \u00e4\u00df \U0001F3B5\r\n";
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
    } cases[] = {{"le.ini", QStringConverter::Utf16LE}, {"be.ini", QStringConverter::Utf16BE}};
    for (const auto& c : cases) {
        // The mark lets the reader pick the byte order. The last character needs a surrogate pair
        // in UTF-16.
        QStringEncoder encoder(c.encoding, QStringConverter::Flag::WriteBom);
        const QString path = dir.Write(c.name, encoder.encode(text));
        TQelIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Main", "Name", "def"), "Wert \u00e4\u00df \U0001F3B5") << c.name;
    }
}

TEST(IniFile, MissingOrUnreadableFileGivesEmptyStore) {
    TTempDir dir;
    // A missing file and a folder both give an empty store rather than an error.
    for (const QString& path : {dir.File("missing.ini"), dir.Path()}) {
        TQelIniFile ini(path);
        EXPECT_TRUE(ini.ReadSections().isEmpty()) << path.toStdString();
        EXPECT_EQ(ini.ReadInteger("S", "k", 42), 42);
    }
}

TEST(IniFile, WritingKeepsPlacesAndForeignLines) {
    TQelIniFile ini(QStringList{"[A]", "keep=1", "Name=old", "bare", "[B]", "x=2"}, QString());
    // Section and key match in any case, and the existing line keeps its place and spelling. A new
    // key goes after the last line of its section, followed by a blank line. A new section goes at
    // the end after a blank line.
    ini.WriteString("a", "NAME", "new");
    ini.WriteString("A", "added", "3");
    ini.WriteString("C", "k", "v");
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.GetStrings(), QStringList({"[A]", "keep=1", "Name=new", "bare", "added=3", "", "[B]", "x=2",
                                             "", "[C]", "k=v", ""}));
}

TEST(IniFile, DeleteEraseAndWriteSection) {
    TQelIniFile ini(QStringList{"[S]", "a=1", "b=2", "A=3", "[T]", "x=1", "[U]", "y=1"}, QString());
    // DeleteKey removes both a and A.
    ini.DeleteKey("S", "a");
    EXPECT_FALSE(ini.ValueExists("S", "a")) << "every entry of a duplicated key goes";
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"b"}));
    ini.EraseSection("t");
    EXPECT_EQ(ini.ReadSections(), QStringList({"S", "U"}));
    ini.ClearModified();
    // WriteSection replaces the section and moves it to the end. Blank and ; lines are dropped,
    // and keys and values are trimmed. A later duplicate in any case sets the value but keeps the
    // first spelling, and a bare key gets =.
    ini.WriteSection("S", {"one = 1", "", "; note", "Two=2", "ONE=last", "flag"});
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadSectionValues("S"), QStringList({"one=last", "Two=2", "flag="}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"U", "S"}));
}

TEST(IniFile, ExactKeysOnlyInTheMarkedSection) {
    TQelIniFile ini(QStringList{"[Files]", "/a/B=1", "/a/b=2", "[Opts]", "Key=1"}, QString());
    // Only the marked section compares keys exactly. Section names still match in any case, and
    // Opts stays case-insensitive.
    ini.SetExactKeys("files");
    EXPECT_EQ(ini.ReadString("Files", "/a/b", ""), "2");
    EXPECT_EQ(ini.ReadString("FILES", "/a/B", ""), "1");
    EXPECT_FALSE(ini.ValueExists("Files", "/A/B"));
    // /A/B is a different key here, so it is added rather than replacing /a/B.
    ini.WriteString("Files", "/A/B", "3");
    EXPECT_EQ(ini.ReadSection("Files"), QStringList({"/a/B", "/a/b", "/A/B"}));
    ini.DeleteKey("Files", "/a/b");
    EXPECT_EQ(ini.ReadSection("Files"), QStringList({"/a/B", "/A/B"}));
    EXPECT_EQ(ini.ReadString("opts", "KEY", ""), "1");

    // The mark outlives the section: a rewritten section compares exactly too.
    ini.WriteSection("Files", {"x=1", "X=2"});
    EXPECT_EQ(ini.ReadSection("Files"), QStringList({"x", "X"}));
    ini.SetStrings({"[Files]", "y=1", "Y=2"});
    EXPECT_EQ(ini.ReadString("Files", "Y", ""), "2");
}

TEST(IniFile, LineBreakInValueCannotAddLines) {
    TQelIniFile ini{QStringList(), QString()};
    // Each CR and each LF becomes one space, so "\r\n" gives two spaces and no new lines appear.
    ini.WriteString("S", "k", "one\r\n[Injected]\nx=1");
    const QStringList lines = ini.GetStrings();
    EXPECT_EQ(lines, QStringList({"[S]", "k=one  [Injected] x=1", ""}));
    TQelIniFile reread(lines, QString());
    EXPECT_EQ(reread.ReadSections(), QStringList({"S"}));
}

TEST(IniFile, SetStringsReplacesContentAndMarksModified) {
    TQelIniFile ini(QStringList{"[A]", "k=1"}, QString());
    EXPECT_FALSE(ini.Modified());
    // The repeated [B] header and its lines are dropped and a trailing blank line is added. The
    // store counts as modified as a whole.
    ini.SetStrings({"[B]", "j=2", "[B]", "j=3"});
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.GetStrings(), QStringList({"[B]", "j=2", ""}));
}

TEST(IniFile, IntegerAndBoolForms) {
    struct TCase {
        const char* Text;
        int Integer;
        bool Bool;
    };
    const int def = 99;
    // Decimal with an optional sign and surrounding spaces, or hex after 0x, 0X or $, must fit a
    // signed 32-bit int. Anything else gives the default, and that includes 0x80000000. ReadBool
    // is false only for a value that reads as 0.
    const TCase cases[] = {
        {"12", 12, true},
        {" -7 ", -7, true},
        {"+3", 3, true},
        {"0", 0, false},
        {"0x1F", 31, true},
        {"0X1f", 31, true},
        {"$ff", 255, true},
        {"$0", 0, false},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", def, true},
        {"0x80000000", def, true},
        {"12a", def, true},
        {"1.5", def, true},
        {"", def, true},
        {"0x", def, true},
        {"-$1", def, true},
        {"- 1", def, true},
        {"yes", def, true},
    };
    for (const TCase& c : cases) {
        TQelIniFile ini(QStringList{"[S]", QStringLiteral("k=") + c.Text}, QString());
        EXPECT_EQ(ini.ReadInteger("S", "k", def), c.Integer) << c.Text;
        // The bool default is true so that a value read as false proves it was parsed.
        EXPECT_EQ(ini.ReadBool("S", "k", true), c.Bool) << c.Text;
    }
    TQelIniFile ini(QStringList{"[S]", "k=no"}, QString());
    EXPECT_FALSE(ini.ReadBool("S", "k", false));
    EXPECT_FALSE(ini.ReadBool("S", "missing", false));
}

TEST(IniFile, TypedValuesRoundTripThroughTheFile) {
    TTempDir dir;
    const QString path = dir.File("typed.ini");
    const TDateTime moment = Wall(2024, 7, 14, 13, 45, 12, 345);
    const TDateTime early = Wall(1899, 12, 29, 6, 0);
    // The zero byte and the high byte check that the hex form keeps every byte.
    const QByteArray blob("\x00\x01\xFEz", 4);
    {
        TQelIniFile ini(path);
        ini.WriteInteger("T", "int", -123456);
        ini.WriteBool("T", "yes", true);
        ini.WriteBool("T", "no", false);
        ini.WriteFloat("T", "float", 0.1);
        ini.WriteFloat("T", "big", -1.25e300);
        ini.WriteDate("T", "date", moment);
        ini.WriteDateTime("T", "dt", moment);
        ini.WriteDateTime("T", "early", early);
        ini.WriteTime("T", "time", moment);
        ini.WriteBinaryStream("T", "bin", blob);
    }
    TQelIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("T", "int", 0), -123456);
    EXPECT_TRUE(ini.ReadBool("T", "yes", false));
    EXPECT_FALSE(ini.ReadBool("T", "no", true));
    EXPECT_EQ(ini.ReadFloat("T", "float", 0), 0.1);
    EXPECT_EQ(ini.ReadFloat("T", "big", 0), -1.25e300);
    EXPECT_EQ(ini.ReadDate("T", "date", 0), Wall(2024, 7, 14));
    // These compare with a tolerance because the text form holds milliseconds only.
    EXPECT_NEAR(ini.ReadDateTime("T", "dt", 0), moment, 1e-9);
    EXPECT_NEAR(ini.ReadDateTime("T", "early", 0), early, 1e-9);
    EXPECT_NEAR(ini.ReadTime("T", "time", 0), Wall(1899, 12, 30, 13, 45, 12, 345), 1e-9);
    EXPECT_EQ(ini.ReadBinaryStream("T", "bin"), blob);
    // The stored forms are 1 or 0 for bools, the shortest float that reads back the same, ISO
    // dates with milliseconds, and uppercase hex for binary. The early value -0.75 is written as
    // day -1 at 06:00.
    EXPECT_EQ(ini.ReadSectionValues("T"),
              QStringList({"int=-123456", "yes=1", "no=0", "float=0.1", "big=-1.25e+300", "date=2024-07-14",
                           "dt=2024-07-14 13:45:12.345", "early=1899-12-29 06:00:00.000", "time=13:45:12.345",
                           "bin=0001FE7A"}));
}

TEST(IniFile, DateTimeAndFloatTextForms) {
    const TDateTime def = -5;
    // A date alone reads as a date-time at midnight, but a date-time is not accepted as a date.
    // Impossible dates and times, a comma decimal, inf and non-hex digits all give the default.
    TQelIniFile ini(QStringList{"[S]", "d=2024-02-29", "dt=2024-02-29 23:59", "t=07:08:09", "bad=2024-02-30",
                                "badt=25:00", "f=1e3", "comma=1,5", "inf=inf", "hex=0G"},
                    QString());
    EXPECT_EQ(ini.ReadDateTime("S", "d", def), Wall(2024, 2, 29));
    EXPECT_NEAR(ini.ReadDateTime("S", "dt", def), Wall(2024, 2, 29, 23, 59), 1e-9);
    EXPECT_NEAR(ini.ReadTime("S", "t", def), Wall(1899, 12, 30, 7, 8, 9), 1e-9);
    EXPECT_EQ(ini.ReadDate("S", "dt", def), def);
    EXPECT_EQ(ini.ReadDate("S", "bad", def), def);
    EXPECT_EQ(ini.ReadTime("S", "badt", def), def);
    EXPECT_EQ(ini.ReadFloat("S", "f", 0), 1000.0);
    EXPECT_EQ(ini.ReadFloat("S", "comma", 7), 7.0);
    EXPECT_EQ(ini.ReadFloat("S", "inf", 7), 7.0);
    EXPECT_EQ(ini.ReadBinaryStream("S", "hex"), QByteArray());
}

TEST(IniFile, ReadPartString) {
    // Parts are split at | and trimmed. Positive parts count from 1 at the left and negative parts
    // from the right, while 0 is the whole value. A part that is out of range or empty gives the
    // default.
    TQelIniFile ini(QStringList{"[S]", "k=Close | Close the window", "gap=a||c"}, QString());
    const struct {
        const char* Key;
        int Part;
        const char* Expected;
    } cases[] = {
        {"k", 0, "Close | Close the window"},
        {"k", 1, "Close"},
        {"k", 2, "Close the window"},
        {"k", -1, "Close the window"},
        {"k", -2, "Close"},
        {"k", 3, "def"},
        {"k", -3, "def"},
        {"gap", 2, "def"},
        {"gap", -1, "c"},
        {"missing", 0, "def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadPartString("S", c.Key, "def", c.Part), c.Expected) << c.Key << " " << c.Part;
}

TEST(IniFile, AlternateFileFillsGapsAndWinsWithTheFlag) {
    TQelIniFile ini(QStringList{"[Texts]", "Both=Eigen", "Own=nur hier", "Num=7", "[Mine]", "a=1"},
                    QString());
    // Without the flag, the store's own lines come first and the alternate fills missing keys.
    // With true, the alternate comes first and the own lines fill its gaps. SectionExists looks
    // only at the own lines.
    ini.SetAltFile(std::make_unique<TQelIniFile>(QStringList{"[Texts]", "Both=English", "AltOnly=from alt",
                                                             "Num=x", "[Theirs]", "b=2", "[Mine]", "c=3"},
                                                 QString()));
    ASSERT_NE(ini.AltFile(), nullptr);

    EXPECT_EQ(ini.ReadString("Texts", "Both", "d"), "Eigen");
    EXPECT_EQ(ini.ReadString("Texts", "Both", "d", true), "English");
    EXPECT_EQ(ini.ReadString("Texts", "AltOnly", "d"), "from alt");
    EXPECT_EQ(ini.ReadString("Texts", "Own", "d", true), "nur hier");
    EXPECT_EQ(ini.ReadString("Texts", "None", "d", true), "d");
    EXPECT_EQ(ini.ReadString("Texts", "None", "d"), "d");
    EXPECT_TRUE(ini.ValueExists("Texts", "AltOnly"));
    EXPECT_FALSE(ini.SectionExists("Theirs"));
    // A malformed value in the chosen file gives the default; the other file is not consulted.
    EXPECT_EQ(ini.ReadInteger("Texts", "Num", -1), 7);
    EXPECT_EQ(ini.ReadInteger("Texts", "Num", -1, true), -1);

    // Section values come from one file only and are never merged. A section missing from the
    // chosen file is taken from the other.
    EXPECT_EQ(ini.ReadSectionValues("Mine"), QStringList({"a=1"}));
    EXPECT_EQ(ini.ReadSectionValues("Mine", true), QStringList({"c=3"}));
    EXPECT_EQ(ini.ReadSectionValues("Theirs"), QStringList({"b=2"}));
    EXPECT_EQ(ini.ReadSectionValues("Nowhere", true), QStringList());

    ini.SetAltFile(nullptr);
    // Once the alternate is cleared, its values no longer fill gaps.
    EXPECT_EQ(ini.ReadString("Texts", "AltOnly", "d"), "d");
}

class IniFileOnDisk : public ::testing::Test {
protected:
    static constexpr const char* Original = "[S]\nk=old\n";
    TTempDir FDir;
    // Every test starts from the same small file with LF line ends and no mark, so any rewrite
    // shows up as changed bytes.
    QString FPath = FDir.Write("store.ini", Original);
};

TEST_F(IniFileOnDisk, DestructionWritesOnlyWhenModified) {
    {
        TQelIniFile ini(FPath);
        // Temporary writes change what is read but not Modified, so destruction writes nothing.
        ini.WriteTempString("S", "k", "for this run");
        ini.WriteTempString("New", "x", "1");
        EXPECT_FALSE(ini.Modified());
        EXPECT_EQ(ini.ReadString("S", "k", ""), "for this run");
    }
    EXPECT_EQ(FDir.Read("store.ini"), Original);
    {
        TQelIniFile ini(FPath);
        ini.WriteString("S", "k", "changed");
        // After ClearModified the destructor leaves the file alone, even though the value changed.
        ini.ClearModified();
    }
    EXPECT_EQ(FDir.Read("store.ini"), Original);
    {
        TQelIniFile ini(FPath);
        // Writing the value the file already holds still marks the store modified, so the file is
        // rewritten in the store's own format.
        ini.WriteString("S", "k", "old");
    }
    EXPECT_EQ(FDir.Read("store.ini"), Bom + "[S]\r\nk=old\r\n\r\n");
}

TEST_F(IniFileOnDisk, ChangesOtherThanWritesMarkModified) {
    TQelIniFile ini(FPath);
    // Deleting a key that is not there still marks the store modified.
    ini.DeleteKey("S", "absent");
    EXPECT_TRUE(ini.Modified());
    ini.ClearModified();
    ini.EraseSection("S");
    EXPECT_TRUE(ini.Modified());
}

TEST_F(IniFileOnDisk, UnwritableTargetThrowsAndCreatesNothing) {
    const QString underFile = FPath + "/inside.ini";
    // The targets are a missing folder, a path under a regular file and an empty name. For each
    // one UpdateFile throws, Modified stays set, UpdateFileIfPossible returns false and no folder
    // is created.
    for (const QString& target : {FDir.File("no such folder/store.ini"), underFile, QString()}) {
        TQelIniFile ini(QStringList{"[S]", "k=new"}, target);
        ini.WriteString("S", "k", "newer");
        EXPECT_THROW(ini.UpdateFile(), EQelIniFileError) << target.toStdString();
        EXPECT_TRUE(ini.Modified());
        EXPECT_FALSE(ini.UpdateFileIfPossible());
        EXPECT_FALSE(QFileInfo::exists(FDir.File("no such folder")));
    }
    EXPECT_EQ(FDir.Read("store.ini"), Original);
}

TEST_F(IniFileOnDisk, FailedWriteLeavesTheOldFile) {
    TQelIniFile ini(FPath);
    ini.WriteString("S", "k", QString(100000, u'x'));
    {
        // While limit is in scope the 100000-character write throws. The old file survives, and
        // Modified stays set, so the later UpdateFile writes the whole value.
        TFileSizeLimit limit(4096);
        EXPECT_THROW(ini.UpdateFile(), EQelIniFileError);
    }
    EXPECT_EQ(FDir.Read("store.ini"), Original);
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_EQ(TQelIniFile(FPath).ReadString("S", "k", "").size(), 100000);
}

} // namespace
