/*
 * Parses rewrite-rule lines of the form pattern=template and applies the first rule whose pattern
 * matches a path. TRewriteRules compiles its patterns lazily. TVelmoProject keeps one list for
 * source paths and one for target paths, and rebuilds a list only when its lines change.
 * RewritePath rewrites one source path, and RewriteTargetList rewrites the derived path of each
 * planned entry; both report each change and refuse a result that would leave the destination
 * root.
 */
#include "RewriteRules.h"

#include "ProjectRules.h"
#include "QelRegex.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

// Only an ASCII letter counts: "c:" qualifies, but a non-ASCII letter before the colon does not,
// even though isLetter accepts it.
bool StartsWithDrive(const QString& text) {
    return text.size() >= 2 && text[1] == u':' && text[0].isLetter() && text[0].unicode() < 128;
}

// Strips at most one drive and then one backslash: "C:\Rock\a" gives "Rock\a", while "\\x" keeps
// one backslash as "\x".
QString RelativeGroupText(QString text) {
    if (StartsWithDrive(text))
        text.remove(0, 2);
    if (text.startsWith(u'\\'))
        text.remove(0, 1);
    return text;
}

} // namespace

ERewriteRuleError::ERewriteRuleError(const QString& message) : std::runtime_error(message.toStdString()) {}

// Number is the line's 1-based position in the whole list, comment lines and lines without "="
// included; Compiled stays empty until FirstMatch first reaches the rule.
struct TRewriteRules::TRule {
    int Number = 0;
    QString Pattern;
    QString Template;
    std::unique_ptr<TQelRegex> Compiled;
};

TRewriteRules::TRewriteRules(const QStringList& lines, TRewriteForm form) : FLines(lines), FForm(form) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(u';'))
            continue;
        // An entry without "=" is no rule; it keeps its number all the same.
        const QString line = form == rfSource ? trimmed : lines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        TRule rule;
        rule.Number = i + 1;
        rule.Pattern = line.left(eq);
        rule.Template = line.mid(eq + 1);
        if (form == rfSource) {
            rule.Pattern = rule.Pattern.trimmed();
            rule.Template = rule.Template.trimmed();
        }
        FRules.push_back(std::move(rule));
    }
}

TRewriteRules::~TRewriteRules() = default;

// Non-const because compiling fills a rule's Compiled member; the loop returns on the first match,
// so the rules after it stay uncompiled.
std::optional<TRewriteResult> TRewriteRules::FirstMatch(const QString& path) {
    for (TRule& rule : FRules) {
        try {
            if (!rule.Compiled)
                rule.Compiled = std::make_unique<TQelRegex>(rule.Pattern, roCaseless);
            const TQelRegexMatch match = rule.Compiled->Match(path);
            if (match.Matched())
                return TRewriteResult{rule.Number, FillRewriteTemplate(rule.Template, match, FForm)};
        } catch (const EQelRegexError& e) {
            throw ERewriteRuleError(FormatMesg(
                1918, {QString::number(rule.Number), rule.Pattern, QString::fromStdString(e.what())}));
        }
    }
    return std::nullopt;
}

QString FillRewriteTemplate(const QString& Template, const TQelRegexMatch& match, TRewriteForm form) {
    QString result = Template;
    for (int n = 0; n < match.Count(); ++n) {
        const QString text = form == rfSource ? RelativeGroupText(match.Group(n)) : match.Group(n);
        result.replace(QStringLiteral("{{%1}}").arg(n), text, Qt::CaseSensitive);
    }
    return result;
}

// Example: "a/../b" becomes "a\..\b", whose components include "..", so it leaves the root; "a..b"
// and "..." stay inside, since only a whole component ".." counts.
bool LeavesDestinationRoot(const QString& path) {
    if (path.startsWith(u'\\') || path.startsWith(u'/') || StartsWithDrive(path))
        return true;
    QString unified = path;
    unified.replace(u'/', u'\\');
    return unified.split(u'\\').contains(QStringLiteral(".."));
}

void TVelmoProject::UpdateRewriteRules() {
    FSourceRewriteList = ProjectRules().RewriteRuleLines(FSourceRewriteRules);
    FTargetRewriteList = ProjectRules().RewriteRuleLines(FTargetRewriteRules);
}

// Rebuilding only when the lines differ keeps compiled patterns across rebuilds with unchanged
// rules. The form is not compared; each caller passes its own pointer with a fixed form.
TRewriteRules& TVelmoProject::LoadedRules(std::unique_ptr<TRewriteRules>& rules, const QStringList& lines,
                                          TRewriteForm form) {
    if (!rules || rules->Lines() != lines)
        rules = std::make_unique<TRewriteRules>(lines, form);
    return *rules;
}

// Rules are written against backslash paths, whatever the host writes.
bool TVelmoProject::RewritePath(QString& Path) {
    if (FSourceRewriteList.isEmpty())
        return false;
    QString subject = Path;
    subject.replace(u'/', u'\\');
    const auto match = LoadedRules(FSourceRules, FSourceRewriteList, rfSource).FirstMatch(subject);
    // The result is compared with the backslash form, so "a/b" rewritten to "a\b" counts as no
    // change and Path keeps its slashes; the messages name Path as it was given.
    if (!match || match->Path == subject)
        return false;
    const QVariantList args{Path, match->Path, QString::number(match->RuleNumber)};
    if (LeavesDestinationRoot(match->Path)) {
        ReportMessage(FormatMesg(1917, args));
        return false;
    }
    ReportMessage(FormatMesg(1904, args));
    Path = match->Path;
    return true;
}

void TVelmoProject::RewriteTargetList() {
    if (FTargetRewriteList.isEmpty())
        return;
    TRewriteRules& rules = LoadedRules(FTargetRules, FTargetRewriteList, rfTarget);
    // An ERewriteRuleError from FirstMatch leaves the loop at once, and entries rewritten before
    // it keep their new paths.
    for (const auto& rec : FSourceList) {
        const auto match = rules.FirstMatch(rec->DerivePath);
        if (!match || match->Path == rec->DerivePath)
            continue;
        const QVariantList args{rec->DerivePath, match->Path, QString::number(match->RuleNumber)};
        if (LeavesDestinationRoot(match->Path)) {
            ReportMessage(FormatMesg(1917, args));
            continue;
        }
        // An entry without a path is left out once the checks have run; the rule is named here.
        if (match->Path.isEmpty())
            ReportMessage(
                FormatMesg(1922, {rec->SourcePath, QString::number(match->RuleNumber), rec->DerivePath}));
        else
            ReportMessage(FormatMesg(1910, args));
        // An emptied path is stored as it is; ExcludeUnsafeTargets excludes an entry whose path is
        // empty without reporting it again.
        rec->DerivePath = match->Path;
    }
}
