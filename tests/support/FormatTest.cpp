/*
 * Tests QelFormat, which fills printf-style placeholders from a QVariantList. The fixture saves
 * the default locale and sets C for each test, so separators are fixed, then restores it. A
 * mismatch between the format and its arguments throws EQelFormatError.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "QelFormat.h"

namespace {

struct TFormatCase {
    const char* Format;
    QVariantList Args;
    const char* Expected;
};

class TCLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The locale is saved before it is changed, so TearDown restores it even when a test sets
        // another default.
        FSaved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

using Format = TCLocale;

} // namespace

TEST_F(Format, FillsPlaceholders) {
    // An index like %1:s picks that argument, and later plain %s continue after it, so "%s %s %0:s
    // %s" gives "a b a b". %*d takes the width from the argument before the value. %u shows -1 as
    // its 32-bit unsigned value.
    const TFormatCase cases[] = {
        {"no placeholders", {}, "no placeholders"},
        {"%s copied", {QStringLiteral("E:\\")}, "E:\\ copied"},
        {"%d files", {12}, "12 files"},
        {"%d files", {QStringLiteral("12")}, "12 files"},
        {"%s files", {12}, "12 files"},
        {"100%% done", {}, "100% done"},
        {"%s%% done", {QStringLiteral("40")}, "40% done"},
        {"%1:s before %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"%s %s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "a b a b"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5s]", {QStringLiteral("ab")}, "[ab   ]"},
        {"[%.3d]", {7}, "[007]"},
        {"[%.3d]", {-7}, "[-007]"},
        {"[%.2s]", {QStringLiteral("abcdef")}, "[ab]"},
        {"[%*d]", {4, 9}, "[   9]"},
        {"[%8.2f]", {3.14159}, "[    3.14]"},
        {"%f", {2}, "2.00"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {1234567}, "1,234,567"},
        {"%x", {255}, "FF"},
        {"%.4X", {255}, "00FF"},
        {"%e", {1500.0}, "1.50000000000000E+003"},
        {"%g", {0.5}, "0.5"},
        {"%p", {QVariant::fromValue<qulonglong>(0xbeef)}, "000000000000BEEF"},
        {"%u", {-1}, "4294967295"},
    };
    for (const TFormatCase& c : cases)
        EXPECT_EQ(QelFormat(QString::fromUtf8(c.Format), c.Args), QString::fromUtf8(c.Expected)) << c.Format;
}

TEST_F(Format, UsesTheDefaultLocalesSeparators) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With the German locale, a comma is the decimal separator and a period groups thousands.
    EXPECT_EQ(QelFormat(QStringLiteral("%.1f"), {2.5}), QStringLiteral("2,5"));
    EXPECT_EQ(QelFormat(QStringLiteral("%n"), {1234.5}), QStringLiteral("1.234,50"));
}

TEST_F(Format, RejectsMismatches) {
    // The cases are: too few arguments, non-numeric text for a number, an index past the end, an
    // unknown specifier, a trailing %, a specifier with no letter, a dot with no precision, and a
    // null QVariant.
    const TFormatCase cases[] = {
        {"%s and %s", {QStringLiteral("one")}, ""},
        {"%d", {QStringLiteral("twelve")}, ""},
        {"%f", {QStringLiteral("x")}, ""},
        {"%2:s", {QStringLiteral("a")}, ""},
        {"%q", {1}, ""},
        {"ends with %", {}, ""},
        {"%5", {1}, ""},
        {"%.s", {QStringLiteral("a")}, ""},
        {"%s", {QVariant()}, ""},
    };
    for (const TFormatCase& c : cases)
        EXPECT_THROW(QelFormat(QString::fromUtf8(c.Format), c.Args), EQelFormatError) << c.Format;
}
