#include <cstddef>
#include <cstdint>

#include <QString>

#include "CheckDefinitions.h"
#include "QelRegex.h"
#include "RewriteRules.h"

// Any bytes, read as UTF-8, are a rule line of a definition file ("pattern=template") and, after
// the first line break, a path. Applying the rule in both forms, and using its groups as a check
// does, must end without a fault; an error is the only other outcome. A group written as a
// literal must match its own text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = text.indexOf(u'\n');
    const QString line = cut < 0 ? text : text.left(cut);
    const QString path = cut < 0 ? QStringLiteral("C:\\Audio\\Book (1)\\01.mp3") : text.mid(cut + 1);
    for (const TRewriteForm form : {rfSource, rfTarget}) {
        TRewriteRules rules({line}, form);
        try {
            rules.FirstMatch(path);
        } catch (const ERewriteRuleError&) {
        }
    }
    try {
        const TQelRegexMatch m = TQelRegex(line.section(u'=', 0, 0), roCaseless).Match(path);
        QString also = line.section(u'=', 1);
        for (int n = 0; n < m.Count(); ++n) {
            const QString literal = RegexLiteral(m.Group(n));
            if (!TQelRegex(literal, roNone).Match(m.Group(n)).Matched())
                __builtin_trap();
            also.replace(QStringLiteral("{{%1}}").arg(n), literal);
        }
        TQelRegex(also, roCaseless).Match(path);
    } catch (const EQelRegexError&) {
    }
    return 0;
}
