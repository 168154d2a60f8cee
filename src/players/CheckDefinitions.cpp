/*
 * Reads a player's content checks from its "Check" + number keys, turns keyword values into the
 * check enums, and prepares texts for matching and display. ReadCheckDefinition reads each field
 * through ReadPlayerString and hands keyword fields to the Parse functions. Those look only at the
 * first word of a value, through CheckKeyword, so trailing words and letter case are ignored.
 * RegexLiteral and HtmlToPlainText are independent text helpers.
 */
#include "CheckDefinitions.h"

#include <QRegularExpression>

#include "VelmoConst.h"
#include "VelmoCopyPlayers.h"

namespace {

// CheckKey(3, "Rule") gives "Check3Rule".
QString CheckKey(int i, const char* field) {
    return QStringLiteral("Check") + QString::number(i) + QLatin1String(field);
}

} // namespace

bool TCheckDefinition::Runs() const {
    return Exists && !Rule.isEmpty() && (Tone != ctDebug || Settings().Debug > 0);
}

TCheckDefinition ReadCheckDefinition(const QString& player, int structIndex, int i) {
    const auto read = [&](const char* field) {
        return ReadPlayerString(player, CheckKey(i, field), structIndex, {});
    };
    TCheckDefinition check;
    check.Number = i;
    check.Exists = PlayerCheckExists(player, i, structIndex);
    check.Kind = ParseCheckKind(read("Kind"), checkFile);
    check.Type = ParseCheckType(read("Type"));
    // Type is parsed first because the default tone depends on it; Akin defaults to whatever Kind
    // came out as.
    check.Tone = ParseCheckTone(read("Tone"), check.Type);
    check.Rule = read("Rule");
    check.Comp = read("Comp");
    check.Test = read("Test");
    check.Akin = ParseCheckKind(read("Akin"), check.Kind);
    check.Also = read("Also");
    check.ACom = read("ACom");
    return check;
}

QString CheckKeyword(const QString& value) {
    const QString trimmed = value.trimmed();
    qsizetype end = 0;
    // Stops at the first white space: "  folder and more" gives "FOLDER". An empty or blank value
    // gives an empty keyword, which no parser matches, so the default applies.
    while (end < trimmed.size() && !trimmed[end].isSpace())
        ++end;
    return trimmed.left(end).toUpper();
}

TCheckKind ParseCheckKind(const QString& value, TCheckKind def) {
    const QString word = CheckKeyword(value);
    if (word == QLatin1String("FILE"))
        return checkFile;
    if (word == QLatin1String("FOLDER"))
        return checkFolder;
    return def;
}

TCheckType ParseCheckType(const QString& value) {
    static const char* const Keywords[] = {"ALL",     "EVERY", "ANY",     "ONE",    "FIRST",   "NONE",
                                           "TEST",    "ALSO",  "NOTSO",   "PREV",   "NOTPREV", "NEXT",
                                           "NOTNEXT", "NEAR",  "NOTNEAR", "EXCEPT", "INFO",    "ALERT"};
    const QString word = CheckKeyword(value);
    // The position in Keywords is the enum value, so the list must keep the order of TCheckType.
    for (int t = 0; t < int(std::size(Keywords)); ++t)
        if (word == QLatin1String(Keywords[t]))
            return static_cast<TCheckType>(t);
    return checkAll;
}

TCheckTone ParseCheckTone(const QString& value, TCheckType type) {
    static const char* const Keywords[] = {"DEBUG", "INFO", "WARN", "ERROR", "CRITICAL", "EXCLUDE"};
    const QString word = CheckKeyword(value);
    // As with types, positions in Keywords follow the values of TCheckTone.
    for (int t = 0; t < int(std::size(Keywords)); ++t)
        if (word == QLatin1String(Keywords[t]))
            return static_cast<TCheckTone>(t);
    return type == CheckInfo || type == CheckAlert ? ctInfo : ctError;
}

QString RegexLiteral(const QString& text) {
    static const QString Special = QStringLiteral(".[]()?*+{}^$|\\");
    QString result;
    result.reserve(text.size() * 2);
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        // Only a CR LF pair becomes the escape text; a lone CR or LF is copied as it is.
        if (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') {
            result += QStringLiteral("\\r\\n");
            ++k;
        } else if (c == QChar(0)) {
            // "\0" would read a following octal digit as part of the code.
            const bool digitFollows = k + 1 < text.size() && text[k + 1] >= u'0' && text[k + 1] <= u'7';
            result += digitFollows ? QStringLiteral("\\000") : QStringLiteral("\\0");
        } else {
            // Only the listed characters are escaped: "a.b" gives "a\.b", while "-" or "," stay as
            // they are.
            if (Special.contains(c))
                result += u'\\';
            result += c;
        }
    }
    return result;
}

QString HtmlToPlainText(const QString& s) {
    static const char* const Tags[] = {"b", "i", "s", "u", "big", "small", "sub", "sup", "font"};
    QString text = s;
    for (const char* tag : Tags) {
        // Innermost pairs first: the text between them holds no tag.
        const QRegularExpression pair(
            QStringLiteral("<%1(?:[ \\t][^>]*)?>([^<]*)</%1>").arg(QLatin1String(tag)));
        // Repeats until the text stops changing, so nested pairs of the same tag unwrap:
        // "<b>a<b>b</b></b>" becomes "<b>ab</b>" and then "ab". The pattern is case-sensitive, so
        // only lower-case tag names match.
        for (QString before; before != text;) {
            before = text;
            text.replace(pair, QStringLiteral("\\1"));
        }
    }
    // Only these exact spellings, in any letter case; "<br/>" is left alone.
    text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("<p>"), QStringLiteral("\r\n\r\n"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("</p>"), QStringLiteral("\r\n\r\n"), Qt::CaseInsensitive);
    return text;
}
