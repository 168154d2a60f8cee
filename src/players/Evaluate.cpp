#include "Evaluate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <QLocale>

namespace {

// Hostile text must stay finite: evaluations nest at most this deep, and all steps of one
// evaluation together walk at most this many characters. Rule tests are short sentences, far
// inside both limits.
constexpr int MaxDepth = 200;
// 2^24 is 16,777,216 characters. A 100-character text charges 256 + 24 * 100 = 2656 for one
// Evaluate.
constexpr qint64 MaxWork = qint64(1) << 24;
// One evaluation step walks its text about this often (one search per operator, and so on),
// and costs about as much as walking this many characters even when its text is short.
constexpr qint64 PassesPerStep = 24;
constexpr qint64 CostPerStep = 256;

// Ends an evaluation that went past the limits; the caller gets the expression as written.
struct EEvaluationAborted {};

enum class TOperator {
    And,
    Or,
    Not,
    In,
    Out,
    Ge,
    Le,
    Ne,
    Gt,
    Lt,
    Between,
    Within,
    Eq,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Fact
};

struct TOperatorText {
    QStringView Text;
    TOperator Op;
};

// In search order: the first operator found splits the text, so the top binds loosest.
constexpr std::array<TOperatorText, 19> Operators{{
    {u" AND ", TOperator::And},
    {u" OR ", TOperator::Or},
    {u"NOT ", TOperator::Not},
    {u" IN ", TOperator::In},
    {u" OUT ", TOperator::Out},
    {u">=", TOperator::Ge},
    {u"<=", TOperator::Le},
    {u"<>", TOperator::Ne},
    {u">", TOperator::Gt},
    {u"<", TOperator::Lt},
    {u" BETWEEN ", TOperator::Between},
    {u" WITHIN ", TOperator::Within},
    {u"=", TOperator::Eq},
    {u"+", TOperator::Add},
    {u"-", TOperator::Sub},
    {u"*", TOperator::Mul},
    {u"/", TOperator::Div},
    {u"^", TOperator::Pow},
    {u"!", TOperator::Fact},
}};

enum class TFunction { Sqrt, Sqrti, Sqr, Sin, Cos, Tan, Abs, Exp, Log, Ln, Round, Inc, Dec, FileExt, Format };

struct TFunctionName {
    QStringView Name;
    TFunction Function;
};

// In the order names are tried against the end of the text before "(".
constexpr std::array<TFunctionName, 15> Functions{{
    {u"SQRT", TFunction::Sqrt},
    {u"SQRTI", TFunction::Sqrti},
    {u"SQR", TFunction::Sqr},
    {u"SIN", TFunction::Sin},
    {u"COS", TFunction::Cos},
    {u"TAN", TFunction::Tan},
    {u"ABS", TFunction::Abs},
    {u"EXP", TFunction::Exp},
    {u"LOG", TFunction::Log},
    {u"LN", TFunction::Ln},
    {u"ROUND", TFunction::Round},
    {u"INC", TFunction::Inc},
    {u"DEC", TFunction::Dec},
    {u"FILEEXT", TFunction::FileExt},
    {u"FORMAT", TFunction::Format},
}};

// Every control character counts as blank, not only the space.
bool IsBlank(QChar c) {
    return c.unicode() <= u' ';
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QStringView Trimmed(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// Letter case is folded for ASCII letters only, so that no other character can pose as one.
char16_t AsciiUpper(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
}

// upperWord is upper-case ASCII.
bool MatchesAt(QStringView s, qsizetype at, QStringView upperWord) {
    if (at < 0 || at + upperWord.size() > s.size())
        return false;
    for (qsizetype i = 0; i < upperWord.size(); ++i)
        if (AsciiUpper(s[at + i]) != upperWord[i].unicode())
            return false;
    return true;
}

// The whole text must be a number: leading blanks are skipped, but a trailing blank or any other
// trailing character rejects it. Digits may sit on either side of the point (".5" and "5." pass,
// "." fails), and an exponent needs at least one digit. "+Inf" and "Nan" are not numbers here, so
// such a result counts as text in any later step.
std::optional<double> ParseNumber(QStringView s) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && IsBlank(s[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && IsDigit(s[i]); ++i)
        ++digits;
    if (i < n && s[i] == u'.')
        for (++i; i < n && IsDigit(s[i]); ++i)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (i == n || !IsDigit(s[i]))
            return std::nullopt;
        while (i < n && IsDigit(s[i]))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    // The syntax is settled above; out-of-range values come back as infinity or zero.
    return QLocale::c().toDouble(s.sliced(start));
}

// Decimal with an optional sign, or hexadecimal after "$" or "0x"; must fit an int.
std::optional<int> ParseInteger(QStringView s) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    int base = 10;
    // "$1F" and "0x1f" both give 31; nothing left after the sign or prefix is no number.
    if (i < n && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = AsciiUpper(s[i]);
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // The limit is one above the int maximum, so "-2147483648" parses; "2147483648" passes
        // here and fails the test after the sign is applied.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

QString Truth(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Only "True" spelled exactly so, or a number above 0, is true: "False", "0", "-1", "true" and
// empty text are all false.
bool IsTrueValue(QStringView value) {
    const QStringView t = Trimmed(value);
    if (t == u"True")
        return true;
    const auto number = ParseNumber(t);
    return number && *number > 0;
}

// The text without its outer quotes and with "''" read as "'", when it is quoted; else as it is.
QString Unquoted(const QString& text) {
    const QStringView t = Trimmed(text);
    if (t.size() < 2 || t.front() != u'\'' || t.back() != u'\'')
        return text;
    const QStringView inner = t.sliced(1, t.size() - 2);
    QString result;
    result.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // "'it''s'" gives "it's"; a single quote inside, as in "'a'b'", makes the text count as
        // unquoted, and it comes back whole.
        if (inner[i] == u'\'') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                return text;
            ++i;
        }
        result += inner[i];
    }
    return result;
}

// Compares UTF-16 units after folding ASCII case, so "abc" equals "ABC"; a prefix sorts first.
int CompareText(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(AsciiUpper(a[i])) - int(AsciiUpper(b[i]));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Compares two values already evaluated: numerically when both are numbers, else as texts.
int CompareEvaluated(const QString& a, const QString& b) {
    const auto x = ParseNumber(a);
    const auto y = ParseNumber(b);
    // Numbers compare by value, so 10 is above 9; quoted they are text, and '10' sorts below '9'
    // because "1" comes before "9".
    if (x && y)
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    return CompareText(Unquoted(a), Unquoted(b));
}

std::optional<std::pair<QString, QString>> SplitAtOperator(QStringView text, const TOperatorText& op) {
    const QStringView s = Trimmed(text);
    const bool signable = op.Op == TOperator::Add || op.Op == TOperator::Sub;
    bool quoted = false;
    // Finds the first occurrence of the operator outside single quotes, with ASCII case folded,
    // and returns the trimmed parts on either side; each part is evaluated later as a whole.
    for (qsizetype at = 0; at + op.Text.size() <= s.size(); ++at) {
        if (s[at] == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || !MatchesAt(s, at, op.Text))
            continue;
        // A + or - at the start or after another operator is a sign, not an operator: in "2*-3"
        // the minus is passed over, and the text then splits at "*" into "2" and "-3".
        if (signable) {
            qsizetype before = at - 1;
            while (before >= 0 && IsBlank(s[before]))
                --before;
            if (at == 0 || (before >= 0 && QStringView(u"*+-/^").contains(s[before])))
                continue;
        }
        return std::make_pair(Trimmed(s.first(at)).toString(),
                              Trimmed(s.sliced(at + op.Text.size())).toString());
    }
    return std::nullopt;
}

double Factorial(double x) {
    const double whole = std::trunc(x);
    // Truncates first, so 5.9! is 5! = 120; anything below 1, and NaN, gives 1.
    if (!(whole >= 1))
        return 1;
    // 171! and beyond exceed the double range.
    if (whole > 170)
        return std::numeric_limits<double>::infinity();
    double result = 1;
    for (int i = 2; i <= int(whole); ++i)
        result *= i;
    return result;
}

double Power(double base, double exponent) {
    // A fractional exponent goes through exp and log, so a negative base gives NaN.
    if (exponent != std::trunc(exponent))
        return std::exp(exponent * std::log(base));
    const double times = std::fabs(exponent);
    double product = 1;
    // Small powers multiply as written; large ones would loop for ages.
    if (times <= 64)
        for (int i = 0; i < int(times); ++i)
            product *= base;
    else
        product = std::pow(base, times);
    // A negative exponent takes the reciprocal: 2^-3 multiplies 2 three times to 8 and returns
    // 0.125.
    if (exponent < 0)
        return product == 0 ? 99999999 : 1 / product;
    return product;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, fraction 0.5) gives
// -2.
double RoundHalfEven(double v) {
    const double floor = std::floor(v);
    const double fraction = v - floor;
    if (fraction > 0.5)
        return floor + 1;
    if (fraction < 0.5)
        return floor;
    return std::fmod(floor, 2) == 0 ? floor : floor + 1;
}

// Negative places round to tens, hundreds and so on: 1250 with -2 scales to 12.5, rounds to 12 and
// returns 1200; 0.125 with 2 places scales to 12.5 and gives 0.12.
double RoundToPlaces(double x, int places) {
    // Beyond 308 places the scale factor itself would overflow.
    const int p = std::clamp(places, -308, 308);
    double factor = 1;
    for (int i = 0; i < std::abs(p); ++i)
        factor *= 10;
    const double scaled = p >= 0 ? x * factor : x / factor;
    // More places than the value can hold leave it as it is.
    if (!std::isfinite(scaled))
        return x;
    const double rounded = RoundHalfEven(scaled);
    return p >= 0 ? rounded / factor : rounded * factor;
}

// Never shortens: a text already that long or longer comes back as it is.
QString PadWithZeros(QString text, qsizetype length) {
    if (text.size() < length)
        text.prepend(QString(length - text.size(), u'0'));
    return text;
}

// Counts from the right like an odometer, over digits, lower-case and upper-case letters
// separately: "a9" gives "b0", "99" gives "100", "z9" gives "aa0". Other characters are passed
// over unchanged, and empty text gives "1".
QString IncrementText(QString text) {
    QChar wrapped;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'0' && c <= u'8') || (c >= u'a' && c <= u'y') || (c >= u'A' && c <= u'Y')) {
            text[i] = QChar(char16_t(c + 1));
            return text;
        }
        if (c == u'9') {
            text[i] = u'0';
            wrapped = u'1';
        } else if (c == u'z') {
            text[i] = u'a';
            wrapped = u'a';
        } else if (c == u'Z') {
            text[i] = u'A';
            wrapped = u'A';
        }
    }
    return (wrapped.isNull() ? QChar(u'1') : wrapped) + text;
}

// Borrows from the right but never shortens: "b0" gives "a9", and "00" wraps to "99".
QString DecrementText(QString text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'1' && c <= u'9') || (c >= u'b' && c <= u'z') || (c >= u'B' && c <= u'Z')) {
            text[i] = QChar(char16_t(c - 1));
            return text;
        }
        if (c == u'0')
            text[i] = u'9';
        else if (c == u'a')
            text[i] = u'z';
        else if (c == u'A')
            text[i] = u'Z';
    }
    return text;
}

QString FileExtension(const QString& path) {
    // Only a backslash or a colon ends a folder: "C:\dir.x\file.TXT" gives ".txt"; a name with no
    // dot after the last separator gives empty text.
    const qsizetype separator = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > separator ? path.sliced(dot).toLower() : QString();
}

// The shortest decimal digits that read back as x, and the exponent of the first of them.
struct TDecimalDigits {
    bool Negative = false;
    QString Digits;
    int Exponent = 0;
};

// std::to_chars in scientific form without a precision writes the shortest text that reads back as
// x, such as "1.2345e+03" for 1234.5, giving digits "12345" and exponent 3. x must be finite,
// since the text for infinity or NaN holds no "e".
TDecimalDigits ShortestDigits(double x) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    TDecimalDigits digits;
    const qsizetype e = text.indexOf(u'e');
    for (const QChar c : text.first(e)) {
        if (c == u'-')
            digits.Negative = true;
        else if (IsDigit(c))
            digits.Digits += c;
    }
    digits.Exponent = text.sliced(e + 1).toInt();
    return digits;
}

// ExponentText(3, 2) gives "E+03"; with a minimum of 0 digits it gives "E+3".
QString ExponentText(int exponent, int minDigits) {
    return QStringLiteral("E") + QChar(exponent < 0 ? u'-' : u'+') +
           PadWithZeros(QString::number(std::abs(exponent)), minDigits);
}

// 18 significant digits; those beyond a double's precision are zeros rather than noise.
QString ScientificText(double x, int exponentDigits, const QLocale& locale) {
    const TDecimalDigits d = ShortestDigits(x);
    // For 1.5 with 2 exponent digits, the digits "15" pad to "150000000000000000", giving
    // "1.50000000000000000E+00" with the locale's point.
    const QString digits = d.Digits.leftJustified(18, u'0');
    return (d.Negative ? locale.negativeSign() : QString()) + digits.first(1) + locale.decimalPoint() +
           digits.sliced(1) + ExponentText(d.Exponent, exponentDigits);
}

// Fixed notation while the exponent stays within 18 digits and above 1E-5, else scientific.
QString GeneralText(double x, const QLocale& locale) {
    TDecimalDigits d = ShortestDigits(x);
    while (d.Digits.size() > 1 && d.Digits.endsWith(u'0'))
        d.Digits.chop(1);
    const QString sign = d.Negative ? locale.negativeSign() : QString();
    // Exponents below -5 or above 17 give the "1.5E+20" form, with no padding of the exponent.
    if (d.Exponent < -5 || d.Exponent > 17) {
        const QString fraction = d.Digits.sliced(1);
        return sign + d.Digits.first(1) +
               (fraction.isEmpty() ? QString() : locale.decimalPoint() + fraction) +
               ExponentText(d.Exponent, 0);
    }
    QString whole;
    QString fraction;
    // 1234.5 has digits "12345" and exponent 3: "1234" before the point and "5" after it. 0.00012
    // has exponent -4: "0" before it, and three zeros and "12" after it.
    if (d.Exponent >= 0) {
        const QString digits = d.Digits.leftJustified(d.Exponent + 1, u'0');
        whole = digits.first(d.Exponent + 1);
        fraction = digits.sliced(d.Exponent + 1);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-d.Exponent - 1, u'0') + d.Digits;
    }
    if (d.Digits == u"0")
        fraction.clear();
    return sign + whole + (fraction.isEmpty() ? QString() : locale.decimalPoint() + fraction);
}

QString HexText(double x, int digits) {
    const double whole = std::trunc(x);
    // NaN fails both comparisons and gives empty text, as does anything beyond the 64-bit signed
    // range.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        return QString();
    // Negative numbers come out in two's complement: -1 gives "FFFFFFFFFFFFFFFFh".
    const auto value = static_cast<quint64>(static_cast<qint64>(whole));
    return PadWithZeros(QString::number(value, 16).toUpper(), digits) + QChar(u'h');
}

// The first letter picks the style, and the rest is a digit count read by ParseInteger. In the
// default locale, "F2" gives 3.14159 as "3.14" with no group separator, and "N2" gives the same
// with the group separator. "X4" gives 255 as "00FFh", while "T" and "Y" give a truth word. An
// unknown letter gives empty text; a missing or unreadable count means 0, or the locale's own
// default for "M".
QString FormatNumber(double x, const QString& formatCode) {
    if (formatCode.isEmpty())
        return QString();
    const char16_t kind = AsciiUpper(formatCode[0]);
    const auto parsed = ParseInteger(QStringView(formatCode).sliced(1));
    // A text of thousands of digits helps nobody and would cost memory.
    const int digits = parsed ? std::clamp(*parsed, 0, 18) : 0;
    switch (kind) {
    case u'T':
        return Truth(x > 0);
    case u'Y':
        return x > 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case u'X':
        return HexText(x, digits);
    case u'E':
    case u'F':
    case u'G':
    case u'M':
    case u'N':
        break;
    default:
        return QString();
    }
    // Infinite and NaN values skip the locale styles and come out as "+Inf", "-Inf" or "Nan",
    // which also keeps them away from ShortestDigits.
    if (!std::isfinite(x))
        return FormatResultNumber(x);
    QLocale locale;
    switch (kind) {
    case u'E':
        return ScientificText(x, digits, locale);
    case u'G':
        return GeneralText(x, locale);
    case u'M':
        return locale.toCurrencyString(x, QString(), parsed ? digits : -1);
    case u'N':
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        return locale.toString(x, 'f', digits);
    default:
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(x, 'f', digits);
    }
}

// The item of a comma list at its start, trimmed.
QString NextItem(const QString& list) {
    // "2, 3" gives "2"; a list without a comma is taken whole.
    const qsizetype comma = list.indexOf(u',');
    return Trimmed(comma < 0 ? QStringView(list) : QStringView(list).first(comma)).toString();
}

// Raises the depth on entry and lowers it on every exit, including when EEvaluationAborted unwinds
// through Evaluate.
class TDepthGuard {
public:
    explicit TDepthGuard(int& depth) : FDepth(depth) { ++FDepth; }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    int& FDepth;
};

// One top-level evaluation: it carries the depth and the work done so far.
class TExpressionEvaluator {
public:
    QString Evaluate(const QString& s);
    bool IsTrue(const QString& s) { return IsTrueValue(Evaluate(s)); }

private:
    QString EvaluateBrackets(QString s, QChar open, QChar close);
    QString ApplyOperator(TOperator op, const QString& left, const QString& right, const QString& original);
    int CompareValues(const QString& a, const QString& b) {
        return CompareEvaluated(Evaluate(a), Evaluate(b));
    }
    std::optional<double> ApplyArithmetic(const QString& left, TOperator op, const QString& right);
    QString ApplyFunction(TFunction function, const QString& argument);
    QString ApplyConditional(const QString& s);
    QString ApplyCoalesce(const QString& s);
    void Charge(qint64 amount);

    int FDepth = 0;
    qint64 FWork = 0;
};

// Every walk over a text pays here; the first charge that passes MaxWork ends the whole
// evaluation.
void TExpressionEvaluator::Charge(qint64 amount) {
    FWork += amount;
    if (FWork > MaxWork)
        throw EEvaluationAborted();
}

QString TExpressionEvaluator::Evaluate(const QString& s) {
    // The depth is checked before the guard raises it, so at most MaxDepth calls are active at
    // once.
    if (FDepth >= MaxDepth)
        throw EEvaluationAborted();
    const TDepthGuard depth(FDepth);
    Charge(CostPerStep + PassesPerStep * s.size());
    QString t = EvaluateBrackets(s, u'(', u')');
    // Text between two "|" is evaluated and put in place of them, with the bars removed; nothing
    // else is applied to it.
    t = EvaluateBrackets(t, u'|', u'|');
    // "PI" in any ASCII letter case, and only as the whole remaining text.
    if (t.size() == 2 && MatchesAt(t, 0, u"PI"))
        return QStringLiteral("3.1415926535897932385");
    // Only the first operator in table order that occurs is applied; both sides are evaluated
    // inside ApplyOperator, so the rest of the text is handled by recursion.
    for (const TOperatorText& op : Operators) {
        if (const auto split = SplitAtOperator(t, op)) {
            t = ApplyOperator(op.Op, split->first, split->second, s);
            break;
        }
    }
    return ApplyCoalesce(ApplyConditional(t));
}

QString TExpressionEvaluator::EvaluateBrackets(QString s, QChar open, QChar close) {
    for (;;) {
        Charge(s.size() + 1);
        qsizetype openAt = -1;
        qsizetype closeAt = -1;
        if (open == close) {
            openAt = s.indexOf(open);
            // Bars pair from the left: the first "|" opens and the next one closes.
            closeAt = openAt < 0 ? -1 : s.indexOf(close, openAt + 1);
        } else {
            // Takes the first ")" and the last "(" before it, so the innermost pair goes first:
            // "(1+(2*3))" turns into "(1+6)" and then "7". A ")" with no "(" before it ends the
            // work and leaves the rest as it is.
            closeAt = s.indexOf(close);
            openAt = closeAt > 0 ? s.lastIndexOf(open, closeAt - 1) : -1;
        }
        if (openAt < 0 || closeAt < 0)
            return s;
        QString value = Evaluate(s.sliced(openAt + 1, closeAt - openAt - 1));
        QString before = s.first(openAt);
        if (open == u'(') {
            // Only the end of the text before "(" is compared, in table order and with ASCII case
            // folded; any letters in front of the name stay in the text.
            for (const TFunctionName& f : Functions) {
                if (MatchesAt(before, before.size() - f.Name.size(), f.Name)) {
                    value = ApplyFunction(f.Function, value);
                    before = Trimmed(QStringView(before).chopped(f.Name.size())).toString();
                    break;
                }
            }
        }
        QString next = before + value + s.sliced(closeAt + 1);
        // A substitution that changes nothing would repeat forever, so it ends the loop.
        if (next == s)
            return s;
        s = std::move(next);
    }
}

QString TExpressionEvaluator::ApplyOperator(TOperator op, const QString& left, const QString& right,
                                            const QString& original) {
    switch (op) {
    case TOperator::And:
        return Truth(IsTrue(left) && IsTrue(right));
    case TOperator::Or:
        return Truth(IsTrue(left) || IsTrue(right));
    case TOperator::Not:
        // NOT needs nothing before it: "NOT False" gives "True", while text before NOT gives empty
        // text.
        return left.isEmpty() ? Truth(!IsTrue(right)) : QString();
    case TOperator::In:
    case TOperator::Out: {
        const QString value = Evaluate(left);
        bool found = false;
        // "3 IN 1, 2, 3" is True: each comma-separated item is trimmed, evaluated and compared
        // with the evaluated left side.
        for (const QString& item : right.split(u','))
            if (CompareEvaluated(value, Evaluate(Trimmed(item).toString())) == 0) {
                found = true;
                break;
            }
        return Truth(found == (op == TOperator::In));
    }
    case TOperator::Ge:
        return Truth(CompareValues(left, right) >= 0);
    case TOperator::Le:
        return Truth(CompareValues(left, right) <= 0);
    case TOperator::Ne:
        return Truth(CompareValues(left, right) != 0);
    case TOperator::Gt:
        return Truth(CompareValues(left, right) > 0);
    case TOperator::Lt:
        return Truth(CompareValues(left, right) < 0);
    case TOperator::Eq:
        return Truth(CompareValues(left, right) == 0);
    case TOperator::Between:
    case TOperator::Within: {
        const qsizetype comma = right.indexOf(u',');
        const QString low = comma < 0 ? right : Trimmed(QStringView(right).first(comma)).toString();
        const QString high = comma < 0 ? QString() : Trimmed(QStringView(right).sliced(comma + 1)).toString();
        const QString value = Evaluate(left);
        const int fromLow = CompareEvaluated(value, Evaluate(low));
        const int toHigh = CompareEvaluated(value, Evaluate(high));
        // BETWEEN excludes both ends and WITHIN includes them: "5 BETWEEN 1, 5" is False, while "5
        // WITHIN 1, 5" is True.
        return op == TOperator::Between ? Truth(fromLow > 0 && toHigh < 0)
                                        : Truth(fromLow >= 0 && toHigh <= 0);
    }
    default: {
        const auto value = ApplyArithmetic(left, op, right);
        // When either side is not a number, or on division by zero, the result is the text this
        // Evaluate call received, brackets unevaluated: "abc + 1" stays "abc + 1".
        return value ? FormatResultNumber(*value) : original;
    }
    }
}

std::optional<double> TExpressionEvaluator::ApplyArithmetic(const QString& left, TOperator op,
                                                            const QString& right) {
    if (op == TOperator::Fact) {
        // Factorial takes its number from the left side, and nothing may follow the "!".
        if (!right.isEmpty())
            return std::nullopt;
        const auto x = ParseNumber(Evaluate(left));
        return x ? std::optional(Factorial(*x)) : std::nullopt;
    }
    const auto x = ParseNumber(Evaluate(left));
    if (!x)
        return std::nullopt;
    const auto y = ParseNumber(Evaluate(right));
    if (!y)
        return std::nullopt;
    switch (op) {
    case TOperator::Add:
        return *x + *y;
    case TOperator::Sub:
        return *x - *y;
    case TOperator::Mul:
        return *x * *y;
    case TOperator::Div:
        return *y == 0 ? std::nullopt : std::optional(*x / *y);
    default:
        return Power(*x, *y);
    }
}

QString TExpressionEvaluator::ApplyFunction(TFunction function, const QString& argument) {
    const qsizetype comma = argument.indexOf(u',');
    // Only the first comma-separated argument is evaluated here; ROUND and FORMAT evaluate their
    // second one themselves, and any further ones are ignored.
    const QString first =
        Evaluate(Trimmed(comma < 0 ? QStringView(argument) : QStringView(argument).first(comma)).toString());
    const QString rest = comma < 0 ? QString() : argument.sliced(comma + 1);
    if (function == TFunction::FileExt)
        return FileExtension(first);
    const auto number = ParseNumber(first);
    // A non-number still counts for INC and DEC, which then step the text itself; every other
    // function gives empty text.
    if (!number) {
        if (function == TFunction::Inc)
            return IncrementText(first);
        if (function == TFunction::Dec)
            return DecrementText(first);
        return QString();
    }
    const double x = *number;
    switch (function) {
    case TFunction::Sqrt:
        return FormatResultNumber(std::sqrt(x));
    case TFunction::Sqrti: {
        const double root = std::sqrt(x);
        if (std::isfinite(root) && root == std::trunc(root))
            return FormatResultNumber(root);
        // A root that is not whole comes back as words: SQRTI(2) gives "square root of 2".
        return QStringLiteral("square root of ") + first;
    }
    case TFunction::Sqr:
        return FormatResultNumber(x * x);
    case TFunction::Sin:
        return FormatResultNumber(std::sin(x));
    case TFunction::Cos:
        return FormatResultNumber(std::cos(x));
    case TFunction::Tan:
        return FormatResultNumber(std::sin(x) / std::cos(x));
    case TFunction::Abs:
        return FormatResultNumber(std::fabs(x));
    case TFunction::Exp:
        return FormatResultNumber(std::exp(x));
    case TFunction::Log:
        // LOG is base 10: LOG(1000) gives 3.
        return FormatResultNumber(std::log(x) / std::log(10.0));
    case TFunction::Ln:
        return FormatResultNumber(std::log(x));
    case TFunction::Round: {
        // ROUND(2.5, 0) gives 2; an unreadable place count gives empty text.
        const auto places = ParseInteger(Evaluate(NextItem(rest)));
        return places ? FormatResultNumber(RoundToPlaces(x, *places)) : QString();
    }
    case TFunction::Inc:
        // The result keeps the argument's width: INC(007) gives 008, and INC(9) gives 10.
        return PadWithZeros(FormatResultNumber(x + 1), first.size());
    case TFunction::Dec:
        return PadWithZeros(FormatResultNumber(x - 1), first.size());
    default:
        return FormatNumber(x, Evaluate(NextItem(rest)));
    }
}

// Needs a blank before "?" and ":": with "True ? yes : no" the condition is "True" and the result
// is "yes". The first " :" after the first " ?" closes the choice, and the last " ?" before that
// colon opens it, so the condition is all the text in front of that " ?".
QString TExpressionEvaluator::ApplyConditional(const QString& s) {
    const QStringView t = Trimmed(s);
    const qsizetype question = t.indexOf(u" ?");
    if (question < 0)
        return s;
    const qsizetype colon = t.indexOf(u" :", question + 2);
    if (colon < 0)
        return s;
    const qsizetype lastQuestion = t.first(colon).lastIndexOf(u" ?");
    const QString condition = t.first(lastQuestion).toString();
    const QStringView truePart = t.sliced(lastQuestion + 2, colon - lastQuestion - 2);
    const QStringView falsePart = t.sliced(colon + 2);
    return (IsTrue(condition) ? Trimmed(truePart) : Trimmed(falsePart)).toString();
}

// A loop rather than the recursion it reads as, so that a long run of "??" needs no stack.
QString TExpressionEvaluator::ApplyCoalesce(const QString& s) {
    QString current = s;
    for (;;) {
        Charge(current.size() + 1);
        const QStringView t = Trimmed(current);
        const qsizetype at = t.indexOf(u"??");
        if (at < 0)
            return current;
        if (at > 0)
            return t.first(at).toString();
        current = t.sliced(at + 2).toString();
    }
}

} // namespace

// Six decimals, with trailing zeros and a bare point cut: 2.5 gives "2.5", 3 gives "3", and
// 0.0000001 gives "0", as its digits lie beyond the sixth place.
QString FormatResultNumber(double Value) {
    if (std::isnan(Value))
        return QStringLiteral("Nan");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    QString text = QString::number(Value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString EvaluateExpression(const QString& Expression) {
    // A fresh evaluator per call, so depth and work start from zero each time; past a limit the
    // caller gets the expression unchanged.
    TExpressionEvaluator evaluator;
    try {
        return evaluator.Evaluate(Expression);
    } catch (const EEvaluationAborted&) {
        return Expression;
    }
}

bool IsTrueExpression(const QString& Expression) {
    return IsTrueValue(EvaluateExpression(Expression));
}
