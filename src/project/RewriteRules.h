#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>

class TQelRegexMatch;

// A rewrite rule that cannot be applied: its pattern does not compile, or matching it ran into
// the limits. It ends the rebuild of the plan.
class ERewriteRuleError : public std::runtime_error {
public:
    explicit ERewriteRuleError(const QString& message);
};

// How a rule list reads its lines and fills its templates.
enum TRewriteForm : int {
    // Pattern and template trimmed; every group's text loses a leading drive and one leading
    // backslash, so that a result is always relative.
    rfSource,
    // Pattern and template as the store holds them; group texts unchanged.
    rfTarget,
};

// What the first matching rule made of a path.
struct TRewriteResult {
    // The rule's position in its list, from 1.
    int RuleNumber = 0;
    QString Path;
};

// One loaded rule list of a project, ready for the many paths of a rebuild. A rule's pattern is
// compiled the first time a path reaches the rule and kept, so each rule is compiled once; a rule
// that no path reaches is never compiled, just as it is never tried. Patterns match without
// regard to letter case. GUI thread only.
class TRewriteRules {
public:
    TRewriteRules(const QStringList& lines, TRewriteForm form);
    ~TRewriteRules();
    TRewriteRules(const TRewriteRules&) = delete;
    TRewriteRules& operator=(const TRewriteRules&) = delete;

    const QStringList& Lines() const { return FLines; }
    // The first rule (comment lines skipped) whose pattern matches path, with its template
    // filled in; nothing when no rule matches. Throws ERewriteRuleError.
    std::optional<TRewriteResult> FirstMatch(const QString& path);

private:
    struct TRule;
    QStringList FLines;
    TRewriteForm FForm;
    std::vector<TRule> FRules;
};

// The template with every "{{n}}" (exact letter case) replaced by the text of group n, for each
// group up to the highest that took part, in increasing order; a placeholder above that stays.
QString FillRewriteTemplate(const QString& Template, const TQelRegexMatch& match, TRewriteForm form);

// Whether a path relative to the destination root would lead out of it: an absolute path, a
// drive, or a ".." component (either slash separates).
bool LeavesDestinationRoot(const QString& path);
