/*
 * QelFormat walks the format once, copying plain characters, turning "%%" into "%" and parsing
 * each placeholder's index, alignment, width and precision. Convert then renders one argument by
 * its type letter, and the result is padded with spaces to the width. TPlaceholder coerces the
 * argument to integer, double or text, accepting numeric strings. Every mismatch reaches Fail,
 * which throws EQelFormatError quoting the whole format. An explicit index repositions the
 * argument cursor.
 */
#include "QelFormat.h"

#include <QLocale>
#include <QMetaType>

namespace {

[[noreturn]] void Fail(const QString& format, const char* why) {
    throw EQelFormatError(QStringLiteral("Format '%1' invalid or incompatible with argument: %2")
                              .arg(format, why)
                              .toStdString());
}

bool IsIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// One placeholder being filled; knows the whole format for error texts.
class TPlaceholder {
public:
    TPlaceholder(const QString& format, const QVariant& arg) : FFormat(format), FArg(arg) {}

    // Accepts integer types, or a decimal string with surrounding blanks: " 42 " gives 42, while a
    // double such as 4.0 fails.
    qlonglong Integer() const {
        if (IsIntegral(FArg))
            return FArg.toLongLong();
        if (FArg.typeId() == QMetaType::QString) {
            bool ok = false;
            const qlonglong value = FArg.toString().trimmed().toLongLong(&ok);
            if (ok)
                return value;
        }
        Fail(FFormat, "integer expected");
    }

    double Floating() const {
        if (IsIntegral(FArg) || IsFloating(FArg))
            return FArg.toDouble();
        if (FArg.typeId() == QMetaType::QString) {
            bool ok = false;
            // The string is parsed with the default QLocale, so the decimal separator follows the
            // current locale.
            const double value = QLocale().toDouble(FArg.toString().trimmed(), &ok);
            if (ok)
                return value;
        }
        Fail(FFormat, "number expected");
    }

    QString Text() const {
        if (!FArg.isValid() || !FArg.canConvert<QString>())
            Fail(FFormat, "text expected");
        return FArg.toString();
    }

private:
    // These are references, not copies: each is valid only while the caller's format and argument
    // live, which holds because every object ends within one call.
    const QString& FFormat;
    const QVariant& FArg;
};

QString Digits(qlonglong value, int precision) {
    // Negating through unsigned keeps the magnitude even for the most negative value. Padding
    // counts digits only, so -7 with precision 3 gives "-007".
    QString digits =
        QString::number(value < 0 ? -static_cast<qulonglong>(value) : static_cast<qulonglong>(value));
    if (precision > digits.size())
        digits = QString(precision - digits.size(), u'0') + digits;
    return value < 0 ? u'-' + digits : digits;
}

QString Scientific(double value, int precision, const QLocale& locale) {
    // Three exponent digits at least, as the language files were written against.
    QString text = locale.toString(value, 'E', qMax(precision, 1) - 1);
    // Qt gives a sign and two exponent digits, e.g. 15 with precision 3 is "1.50E+01"; the digits
    // after the sign are padded, giving "1.50E+001". Precision counts significant digits, hence
    // the minus one above.
    const qsizetype e = text.lastIndexOf(u'E');
    if (e >= 0 && e + 2 <= text.size()) {
        QString exponent = text.mid(e + 2);
        if (exponent.size() < 3)
            exponent = QString(3 - exponent.size(), u'0') + exponent;
        text = text.left(e + 2) + exponent;
    }
    return text;
}

QString Convert(const QString& format, QChar type, const QVariant& arg, int precision) {
    const TPlaceholder p(format, arg);
    QLocale plain;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // A precision below zero means none was given: f and n then use 2 decimals, e and g use 15.
    switch (type.unicode()) {
    case u'd':
        return Digits(p.Integer(), precision);
    case u'u':
        // Only the low 32 bits count, so -1 prints as 4294967295.
        return Digits(static_cast<qlonglong>(static_cast<quint32>(p.Integer())), precision);
    case u'x': {
        // Negative values show their 64-bit two's complement, e.g. -1 gives sixteen Fs.
        QString hex = QString::number(static_cast<qulonglong>(p.Integer()), 16).toUpper();
        return precision > hex.size() ? QString(precision - hex.size(), u'0') + hex : hex;
    }
    case u'p':
        return QStringLiteral("%1").arg(static_cast<qulonglong>(p.Integer()), 16, 16, QChar(u'0')).toUpper();
    case u'f':
        return plain.toString(p.Floating(), 'f', precision < 0 ? 2 : precision);
    case u'n': {
        QLocale grouped;
        // Default options keep the group separator that the plain locale omits.
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        return grouped.toString(p.Floating(), 'f', precision < 0 ? 2 : precision);
    }
    case u'e':
        return Scientific(p.Floating(), precision < 0 ? 15 : precision, plain);
    case u'g':
        return plain.toString(p.Floating(), 'g', precision < 0 ? 15 : precision).toUpper();
    case u's': {
        const QString text = p.Text();
        return precision >= 0 ? text.left(precision) : text;
    }
    default:
        Fail(format, "unknown type");
    }
}

} // namespace

QString QelFormat(const QString& format, const QVariantList& args) {
    QString result;
    result.reserve(format.size());
    const qsizetype n = format.size();
    qsizetype i = 0;
    qsizetype argPos = 0;

    auto nextArg = [&]() -> const QVariant& {
        // A negative cursor comes from an index taken by "*" from a negative argument; both bounds
        // throw.
        if (argPos < 0 || argPos >= args.size())
            Fail(format, "missing argument");
        return args[argPos++];
    };
    // A decimal number or "*" (taken from the next argument); false when neither is there.
    auto readNumber = [&](int& value) -> bool {
        if (i < n && format[i] == u'*') {
            ++i;
            value = static_cast<int>(TPlaceholder(format, nextArg()).Integer());
            return true;
        }
        const qsizetype start = i;
        while (i < n && format[i].isDigit())
            ++i;
        if (i == start)
            return false;
        value = format.mid(start, i - start).toInt();
        return true;
    };

    while (i < n) {
        const QChar c = format[i++];
        if (c != u'%') {
            result += c;
            continue;
        }
        if (i < n && format[i] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        int width = -1;
        int precision = -1;
        bool leftAligned = false;
        int value = 0;
        // A leading number followed by ":" is a zero-based index, otherwise it is the width: "%3d"
        // is width 3, while "%3:d" takes argument 3 and later placeholders go on from 4.
        if (readNumber(value)) {
            if (i < n && format[i] == u':') {
                ++i;
                argPos = value;
            } else {
                width = value;
            }
        }
        // Reached after an index or when no leading number was read, as in "%-5s", where
        // readNumber stops at "-".
        if (width < 0) {
            if (i < n && format[i] == u'-') {
                leftAligned = true;
                ++i;
            }
            if (readNumber(value))
                width = value;
        }
        if (i < n && format[i] == u'.') {
            ++i;
            // A dot must be followed by a number or "*"; "%.f" throws.
            if (!readNumber(precision))
                Fail(format, "precision expected");
        }
        if (i >= n)
            Fail(format, "type expected");
        const QChar type = format[i++].toLower();
        const QString text = Convert(format, type, nextArg(), precision);
        // Padding never truncates: "%-5s" of "ab" gives "ab" and three spaces.
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            result += leftAligned ? text + pad : pad + text;
        } else {
            result += text;
        }
    }
    return result;
}
