/*
 * Checks the expression evaluator that is applied to text from definition files, using tables of
 * input and expected output. Most tables go through ExpectValues, which compares
 * EvaluateExpression with the expected text and labels each failure with its expression. Other
 * tests cover IsTrueExpression and FormatResultNumber directly. TLocaleGuard sets the default
 * QLocale for the formatting cases and puts the previous one back when it leaves scope. The cases
 * cover arithmetic, comparisons, logic, functions, locale formats, very large numbers, and input
 * that must come back as written.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "Evaluate.h"

namespace {

// Both fields are UTF-8 C strings, converted to QString only at comparison time.
struct TEvaluateCase {
    const char* expression;
    const char* value;
};

// EXPECT_EQ does not stop the loop, so every case in a table is checked even after one fails.
void ExpectValues(std::initializer_list<TEvaluateCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(EvaluateExpression(QString::fromUtf8(c.expression)), QString::fromUtf8(c.value));
    }
}

// Pins the user's locale for the formats that follow it.
class TLocaleGuard {
public:
    // FSaved is default-constructed before this body runs, so it holds the default locale in
    // effect just before the new one is set.
    explicit TLocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TLocaleGuard() { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

// Operators of one level chain to the right, while precedence and unary minus still hold. "10-2-3"
// is read as 10-(2-3) = 10-(-1) = 11, but "2*3+4" still gives 10 and "-5+2" gives -3. Results keep
// at most six decimals, so 1/3 shows as 0.333333. PI on its own comes back in its long form, while
// "(PI)*2" is rounded like any result.
TEST(Evaluate, ArithmeticGroupsFromTheRight) {
    ExpectValues({
        {"10-2-3", "11"},
        {"(10-2)-3", "5"},
        {"2*-3", "-6"},
        {"2*3+4", "10"},
        {"2+3*4", "14"},
        {"-5+2", "-3"},
        {"5-(2-3)", "6"},
        {"1/3", "0.333333"},
        {"2/3", "0.666667"},
        {"2.5*2", "5"},
        {"1e3+1", "1001"},
        {"|2+3|*2", "10"},
        {"2^10", "1024"},
        {"2^-2", "0.25"},
        {"0^-1", "99999999"},
        {"4^0.5", "2"},
        {"2^0", "1"},
        {"4!", "24"},
        {"0.5!", "1"},
        {"PI", "3.1415926535897932385"},
        {"pi", "3.1415926535897932385"},
        {"(PI)*2", "6.283185"},
    });
}

// Any part that cannot be computed, such as a division by zero, an unknown name or a quoted text,
// returns the whole input unchanged.
TEST(Evaluate, FailedArithmeticStaysAsWritten) {
    ExpectValues({
        {"7/0", "7/0"},
        {"a+1", "a+1"},
        {"4!2", "4!2"},
        {"(1+a)*2", "(1+a)*2"},
        {"Track 07 - Intro", "Track 07 - Intro"},
        {"'1+2'", "'1+2'"},
    });
}

// Text compares without regard to case. Because "9x" is no number, "10 > 9x" compares as text, and
// "1" sorts before "9", which gives False. List items are evaluated, so 1+2 matches 3. BETWEEN
// leaves out its ends, while WITHIN includes them.
TEST(Evaluate, ComparisonsAndLists) {
    ExpectValues({
        {"10 > 9", "True"},
        {"10 > 9x", "False"},
        {"abc = ABC", "True"},
        {"\"abc\" = \"ABC\"", "True"},
        {"'It''s' = 'IT''S'", "True"},
        {"'a AND b' = 'A and B'", "True"},
        {"5 >= 5", "True"},
        {"4 <= 5", "True"},
        {"5 <> 5.0", "False"},
        {"b < a", "False"},
        {"_ > a", "True"},
        {"3 IN 1,2,1+2", "True"},
        {"a IN x, A", "True"},
        {"4 IN 1,2,3", "False"},
        {"4 out 1,2,3", "True"},
        {"'a,b' IN 'a,b'", "False"},
        {"5 BETWEEN 1,5", "False"},
        {"3 between 1,5", "True"},
        {"5 WITHIN 1,5", "True"},
        {"0 WITHIN 1,5", "False"},
    });
}

TEST(Evaluate, LogicConditionsAndCoalescing) {
    ExpectValues({
        {"1 AND 0", "False"},
        {"1 and 2", "True"},
        {"0 OR True", "True"},
        {"0 OR true", "False"},
        {"NOT 0", "True"},
        {"NOT 3 > 1", "False"},
        {"x NOT 1", ""},
        {"1 < 2 AND 3 IN 1,2,3", "True"},
        {"1 ? yes : no", "yes"},
        {"0 ? yes : no", "no"},
        {"(2 > 1) ? big : small", "big"},
        {"a ? b", "a ? b"},
        {"x ?? y", "x "},
        {"?? y", " y"},
        {"?? ?? z", " z"},
    });
}

// A function name needs "(" right after it, so "SQRT (4)" keeps the name and evaluates only the
// group. ROUND rounds halves to even (2.5 gives 2, 3.5 gives 4, 1.25 gives 1.2 at one digit),
// treats negative digits as tens or hundreds, and takes $ or 0x hex counts. INC/DEC keep the width
// and carry through digits and letters: a9z gives b0a, and zz gives aaa. FILEEXT looks only after
// the last backslash and returns the extension in lowercase.
TEST(Evaluate, Functions) {
    ExpectValues({
        {"SQRT(16)", "4"},
        {"SQRTI(8)", "square root of 8"},
        {"SQRTI(9)", "3"},
        {"SQR(3)", "9"},
        {"ABS(-2.5)", "2.5"},
        {"LOG(1000)", "3"},
        {"LN(1)", "0"},
        {"EXP(0)", "1"},
        {"SIN(0)+COS(0)+TAN(0)", "1"},
        {"SQRT(-1)", "Nan"},
        {"LN(0)", "-Inf"},
        {"SQRT(x)", ""},
        {"xSQRT(4)", "x2"},
        {"SQRT (4)", "SQRT 4"},
        {"1 + sqrt(4)", "3"},
        {"ROUND(2.5,0)", "2"},
        {"ROUND(3.5, 0)", "4"},
        {"ROUND(-2.5,0)", "-2"},
        {"ROUND(1234.5678,2)", "1234.57"},
        {"ROUND(1350,-2)", "1400"},
        {"ROUND(1.25,$1)", "1.2"},
        {"ROUND(1.75,0x1)", "1.8"},
        {"ROUND(2.5)", ""},
        {"ROUND(2.5,x)", ""},
        {"INC(007)", "008"},
        {"DEC(10)", "09"},
        {"INC(a9z)", "b0a"},
        {"INC(zz)", "aaa"},
        {"INC(Z9)", "AA0"},
        {"INC(#)", "1#"},
        {"DEC(a0)", "z9"},
        {"DEC(B#)", "A#"},
        {"FILEEXT(Music\\Song.MP3)", ".mp3"},
        {"FILEEXT(a.b\\c)", ""},
        {"FILEEXT(Music\\Song)", ""},
    });
}

// The braces end the US guard before the German one is built, so the German guard saves and later
// restores the locale from before the test. In English, X pads to its width, adds "h" and shows -1
// as 64-bit two's complement. T and Y give words, and an unknown letter gives an empty result.
// Under German, output uses a decimal comma, but "2.5*2" shows the input still reads a dot.
TEST(Evaluate, FormatsFollowTheUserLocale) {
    {
        const TLocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
        ExpectValues({
            {"FORMAT(2.5,F2)", "2.50"},
            {"FORMAT(1234567.891,F1)", "1234567.9"},
            {"FORMAT(1234567.891,N2)", "1,234,567.89"},
            {"FORMAT(255,X4)", "00FFh"},
            {"FORMAT(2,x)", "2h"},
            {"FORMAT(-1,X)", "FFFFFFFFFFFFFFFFh"},
            {"FORMAT(1,T)", "True"},
            {"FORMAT(0,Y)", "No"},
            {"FORMAT(2,Q)", ""},
            {"FORMAT(0.1,G)", "0.1"},
            {"FORMAT(-1234.5,G)", "-1234.5"},
            {"FORMAT(0.00001,G)", "0.00001"},
            {"FORMAT(1234.5,M)", "$1,234.50"},
            {"FORMAT(1234.5,M1)", "$1,234.5"},
            {"FORMAT(x,F2)", ""},
            // A scientific text reads as a sum or difference that fails, so the whole
            // expression stays as written.
            {"FORMAT(1234.5,E2)", "FORMAT(1234.5,E2)"},
        });
    }
    const TLocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
    ExpectValues({
        {"FORMAT(1234.5,N1)", "1.234,5"},
        {"FORMAT(0.5,F1)", "0,5"},
        {"FORMAT(0.5,G)", "0,5"},
        {"2.5*2", "5"},
        {"1.5 > 1,5", "True"},
    });
}

TEST(Evaluate, TruthIsTrueOrAPositiveNumber) {
    const struct {
        const char* expression;
        bool expected;
    } cases[] = {
        {"True", true},  {" True ", true},  {"true", false}, {"1", true},    {"0.0001", true},
        {"0", false},    {"-1", false},     {"", false},     {"x", false},   {"1e999", true},
        {"5 > 3", true}, {"x ?? 1", false}, {"?? 1", true},  {"1 2", false}, {"+1", true},
        {"1.", true},    {".5", true},      {"1e", false},   {"- 1", false}, {"2 -1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(IsTrueExpression(c.expression), c.expected);
    }
}

// Values are rounded to six decimals and trailing zeros dropped: 1.9999999 becomes 2.000000 and
// then "2". Large whole numbers print without exponent, and NaN and infinities get fixed spellings
// with a sign.
TEST(Evaluate, ResultNumbersHaveSixDecimalsAtMost) {
    EXPECT_EQ(FormatResultNumber(2), "2");
    EXPECT_EQ(FormatResultNumber(2.5), "2.5");
    EXPECT_EQ(FormatResultNumber(1.0 / 3), "0.333333");
    EXPECT_EQ(FormatResultNumber(1.9999999), "2");
    EXPECT_EQ(FormatResultNumber(-0.25), "-0.25");
    EXPECT_EQ(FormatResultNumber(1e15), "1000000000000000");
    EXPECT_EQ(FormatResultNumber(std::numeric_limits<double>::quiet_NaN()), "Nan");
    EXPECT_EQ(FormatResultNumber(std::numeric_limits<double>::infinity()), "+Inf");
    EXPECT_EQ(FormatResultNumber(-std::numeric_limits<double>::infinity()), "-Inf");
}

// 170! still fits in a double, while 171! and larger overflow to "+Inf". "1e999" alone has no
// operation and stays as written, but adding 1 computes to "+Inf". A ROUND count of 2147483648,
// one past the largest 32-bit int, gives an empty result. Huge F and X widths are capped at 18
// places. INC carries twenty 9s into a twenty-first digit.
TEST(Evaluate, HugeNumbersStayFiniteToCompute) {
    const TLocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    ExpectValues({
        {"170!>1e306", "True"},
        {"171!", "+Inf"},
        {"99999999999999999999!", "+Inf"},
        {"1e999!", "+Inf"},
        {"2^99999999999", "+Inf"},
        {"0.5^99999999999", "0"},
        {"2^-99999999999", "0"},
        {"(-2)^1e300", "+Inf"},
        {"1e999", "1e999"},
        {"1e999+1", "+Inf"},
        {"ROUND(1.5,99999999)", "1.5"},
        {"ROUND(1e300,400) = 1e300", "True"},
        {"ROUND(12345,-400)", "0"},
        {"ROUND(1,2147483648)", ""},
        {"FORMAT(2,F99999999)", "2.000000000000000000"},
        {"FORMAT(1,X99999999)", "000000000000000001h"},
        {"FORMAT(1e300,X)", ""},
        {"FORMAT(1e999,F2)", "+Inf"},
        {"INC(99999999999999999999)", "100000000000000000000"},
    });
}

// Text from definition files may be anything: every input must come back, and text that is
// too deep or too costly to evaluate comes back as written.
TEST(Evaluate, HostileTextEndsWithAResult) {
    // 5000 additions are beyond what the evaluator accepts, so the chain comes back unchanged and
    // is not true.
    QString chain = "1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    EXPECT_EQ(EvaluateExpression(chain), chain);
    EXPECT_FALSE(IsTrueExpression(chain));

    // The loop starts at 1, so this is 49 additions over 50 ones, within the limit; the result is
    // "50".
    QString shortChain = "1";
    for (int i = 1; i < 50; ++i)
        shortChain += "+1";
    EXPECT_EQ(EvaluateExpression(shortChain), "50");

    // 20000 nested calls are too deep, so the text is returned as written.
    const QString nested = QString("SQRT(").repeated(20000) + "1" + QString(")").repeated(20000);
    EXPECT_EQ(EvaluateExpression(nested), nested);

    // These are unbalanced brackets, bars, quotes and operators, long lists, deep INC nesting,
    // repeated FORMAT calls, and a string with a NUL and an unpaired surrogate.
    const QString inputs[] = {
        QString("(").repeated(100000),
        QString(")").repeated(100000),
        QString("|").repeated(100001),
        QString("?").repeated(100000),
        QString(" ?? ").repeated(50000),
        QString(" ? :").repeated(30000),
        QString("'").repeated(99999),
        QString("1 IN ") + QString("1+1,").repeated(30000),
        QString("NOT ").repeated(30000),
        QString("-").repeated(100000),
        QString("!").repeated(100000),
        QString("INC(").repeated(5000) + "z" + QString(")").repeated(5000),
        QString("FORMAT(-1,M)").repeated(3000),
        QString(QChar(0)) + "(\xFF\xFE" + QString(QChar(0xD800)) + ")",
    };
    // Only the absence of "True" is required here, since these inputs have no single defined
    // result.
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.left(40).toStdString());
        const QString value = EvaluateExpression(input);
        EXPECT_FALSE(value == "True");
        EXPECT_FALSE(IsTrueExpression(input));
    }
}

} // namespace
