/*
 * Checks the shipped English language file against the program's sources. MessageNumbersIn finds
 * calls to the message functions and collects integer literals passed as whole arguments or in
 * brace lists. One test checks this scanner on a sample. Another runs it over every .cpp and .h
 * file under src and requires each number as a key in Messages. Every message must also have a
 * numeric key and a nonempty text that QelFormat accepts.
 */
#include <gtest/gtest.h>

#include <set>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "EnvironmentGuard.h"
#include "QelFormat.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"

namespace {

// The message numbers passed as literals to the message functions in a piece of source code.
std::set<int> MessageNumbersIn(const QString& code) {
    // The pattern ends at the opening parenthesis, so the argument scan starts just after it. The
    // word boundary stops longer names that end in these names from matching.
    static const QRegularExpression call(QStringLiteral(
        R"(\b(GetMesg|FormatMesg|ShowErrorMesg|ShowWarningMesg|ConfirmOkCancel|ConfirmYesNo|AskYesNoCancel|)"
        R"(GetCountMesg|GetCountMesgOrEmpty|JoinMesg)\s*\()"));
    static const QRegularExpression number(QStringLiteral(R"(^\d+$)"));
    // This matches brace lists such as {2010, 2012}. An empty {} matches too but adds no numbers.
    static const QRegularExpression numberList(QStringLiteral(R"(^\{[\d\s,]*\}$)"));
    std::set<int> numbers;
    for (auto match = call.globalMatch(code); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // Split the arguments at the commas outside brackets.
        QStringList args(QString{});
        int depth = 0;
        // depth counts the brackets opened inside the call. A closing bracket at depth 0 ends the
        // call, so commas in {path, size} or in nested calls do not split arguments.
        for (qsizetype i = m.capturedEnd(); i < code.size(); ++i) {
            const QChar c = code[i];
            if (c == u'(' || c == u'{' || c == u'[')
                ++depth;
            else if ((c == u')' || c == u'}' || c == u']') && depth-- == 0)
                break;
            if (c == u',' && depth == 0)
                args << QString();
            else
                args.last() += c;
        }
        // The count functions take the count first.
        if (m.captured(1).startsWith(QStringLiteral("GetCountMesg")))
            args.removeFirst();
        for (const QString& arg : args) {
            const QString a = arg.trimmed();
            // Only arguments that are wholly literals count, so GetMesg(n) and GetMesg(1000 + i)
            // add nothing.
            if (number.match(a).hasMatch() || numberList.match(a).hasMatch())
                for (const QString& n :
                     a.split(QRegularExpression(QStringLiteral(R"([^\d]+)")), Qt::SkipEmptyParts))
                    numbers.insert(n.toInt());
        }
    }
    return numbers;
}

QString ShippedEnglish() {
    // The program folder is the test program's own folder, where the build puts the language files.
    const TEnvironmentGuard programDir("DNXCOPY_PROGRAM_DIR", QByteArray());
    return FindLanguageFile(QStringLiteral("english"));
}

} // namespace

TEST(EnglishLanguage, ScannerFindsLiteralMessageNumbers) {
    const QString code = QStringLiteral(R"(
        ShowErrorMesg(2002);
        if (!ConfirmOkCancel(2003, {}, caption)) return;
        text = FormatMesg( 1121 , {path, QString::number(size)}, true);
        label = GetCountMesg(count, 1640, 1641) + GetCountMesgOrEmpty(1, 1642, 1643, alt);
        AskYesNoCancel({2010, 2012}, {SizeText(4096)});
        JoinMesg(1650, a, b); GetMesg(n); GetMesg(1000 + i);
    )");
    EXPECT_EQ(MessageNumbersIn(code),
              std::set<int>({1121, 1640, 1641, 1642, 1643, 1650, 2002, 2003, 2010, 2012}));
}

TEST(EnglishLanguage, IsBuiltBesideThePrograms) {
    const QString english = ShippedEnglish();
    ASSERT_FALSE(english.isEmpty());
    EXPECT_TRUE(english.endsWith(QStringLiteral("/English.lng")));
}

TEST(EnglishLanguage, HasEveryMessageTheProgramUses) {
    const TQelIniFile english(ShippedEnglish());
    std::set<int> used;
    // Subdirectories makes the scan reach every source file below src.
    QDirIterator files(QStringLiteral(DNX_SOURCE_DIR "/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        for (int n : MessageNumbersIn(QString::fromUtf8(file.readAll())))
            used.insert(n);
    }
    for (int n : used)
        EXPECT_TRUE(english.ValueExists(QStringLiteral("Messages"), QString::number(n))) << "message " << n;
}

TEST(EnglishLanguage, MessagesAreNumberedAndWellFormed) {
    const TQelIniFile english(ShippedEnglish());
    const QStringList keys = english.ReadSection(QStringLiteral("Messages"));
    ASSERT_FALSE(keys.isEmpty());
    // Four string arguments fill texts with up to four placeholders. A text that needs more
    // throws, as does any specifier that refuses a string.
    const QVariantList args(4, QStringLiteral("x"));
    for (const QString& key : keys) {
        bool numeric = false;
        key.toInt(&numeric);
        EXPECT_TRUE(numeric) << key.toStdString();
        const QString text = english.ReadString(QStringLiteral("Messages"), key, {});
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_NO_THROW(QelFormat(text, args)) << key.toStdString() << ": " << text.toStdString();
    }
}
