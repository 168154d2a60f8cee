/*
 * Runs check numbers 1 to MaxPlayerChecks of the project's player and structure against its source
 * file and folder lists. CheckTargetExceptions must run before CheckTargetRules, because RunCheck
 * does not count failures of Excepted entries. For each entry, RunCheck matches Comp or the path
 * against Rule, then evaluates Test with the capture groups filled in. Relational types also
 * search related entries through Also. Failures are counted, the first one is named, and
 * FlagFailure marks or excludes the entry. Each check leaves one line in FCheckResultList.
 */
#include "VelmoCopyChecks.h"

#include <algorithm>

#include "Evaluate.h"
#include "ProjectRules.h"
#include "QelRegex.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

// Returned when a Rule fails to compile or a failing Also throws. A critical check with this
// result does not set CriticalError.
const QString BadRegex = QStringLiteral("[badregex]");

// Every "{{" + prefix + n + "}}" replaced by group n of the match, written as a literal.
QString FillGroups(QString text, const TQelRegexMatch& match, const QString& prefix, Qt::CaseSensitivity cs) {
    for (int n = 0; n < match.Count(); ++n)
        text.replace(QStringLiteral("{{") + prefix + QString::number(n) + QStringLiteral("}}"),
                     RegexLiteral(match.Group(n)), cs);
    return text;
}

// An empty result, meaning the check passed or did not run, gets no prefix. Otherwise warnings get
// '?', INFO gets '!', and other tones get nothing.
QString WithTonePrefix(TCheckTone tone, const QString& result) {
    if (result.isEmpty())
        return result;
    if (tone == ctWarn)
        return u'?' + result;
    if (tone == ctInfo)
        return u'!' + result;
    return result;
}

bool IsNotType(TCheckType type) {
    return type == checkNotso || type == checkNotPrev || type == checkNotNext || type == checkNotNear;
}

// ALL fails with no pass or any failure, ANY fails without a pass, and ONE fails unless exactly
// one passed; for example, ONE with 2 passes fails. Every other type fails on any failure.
bool FailsOverall(TCheckType type, int passed, int failed) {
    switch (type) {
    case checkAll:
        return passed == 0 || failed > 0;
    case checkAny:
        return passed == 0;
    case checkOne:
        return passed != 1;
    default:
        return failed > 0;
    }
}

// ANY, ONE and failure-free results report the pass count with 1750. One failure names it with
// 1751, or 1753 for folders. More failures add the number of others: with 3 failures, 1752 or 1754
// gets the first entry and 2.
QString FailureMessage(const TCheckDefinition& check, int passed, int failed, const QString& first) {
    if (check.Type == checkAny || check.Type == checkOne || failed == 0)
        return FormatMesg(1750, {QString::number(passed)});
    const bool folder = check.Kind == checkFolder;
    if (failed == 1)
        return FormatMesg(folder ? 1753 : 1751, {first});
    return FormatMesg(folder ? 1754 : 1752, {first, QString::number(failed - 1)});
}

// For example, CheckKey(3, "Text") gives "Check3Text".
QString CheckKey(int i, const char* field) {
    return QStringLiteral("Check") + QString::number(i) + QLatin1String(field);
}

} // namespace

TPlanChecker::TPlanChecker(TVelmoProject& project) : FProject(project) {}

TPlanChecker::~TPlanChecker() = default;

void TPlanChecker::CheckTargetExceptions() {
    for (int i = 1; i <= MaxPlayerChecks; ++i) {
        const TCheckDefinition check = ReadCheckDefinition(FProject.FTargetPlayer, FProject.FTargetStruct, i);
        if (check.Type != checkExcept || !check.Runs())
            continue;
        try {
            const TQelRegex rule(check.Rule, roCaseless);
            for (int k = 0; k < Count(check.Kind); ++k) {
                if (check.Kind == checkFolder) {
                    TSourceDirRec& dir = FProject.SourceDirItem(k);
                    // Folders match on their rules path and files on DerivePath, with omitted
                    // files left out. Exemption is only ever set here, never cleared.
                    if (!dir.Excepted && rule.Matches(dir.TargetDirForRules()))
                        dir.Excepted = true;
                } else {
                    TSourceRec& rec = FProject.SourceItem(k);
                    if (!rec.Omitted() && rule.Matches(rec.DerivePath))
                        rec.Excepted = true;
                }
            }
        } catch (const EQelRegexError&) {
            // A faulty exception rule exempts nothing and is not reported.
        }
    }
}

void TPlanChecker::CheckTargetRules() {
    const bool hasFiles = !FProject.FFileSpecList.empty();
    for (int i = 1; i <= MaxPlayerChecks; ++i) {
        const TCheckDefinition check = ReadCheckDefinition(FProject.FTargetPlayer, FProject.FTargetStruct, i);
        QString result;
        // A check of another type, or one that does not run, still appends an empty line, so the
        // position of each line in FCheckResultList matches its check number.
        if (check.Type <= checkNotNear && check.Runs())
            result = RunCheck(check);
        // A critical check sets the flag only with file specs and a real failure, not when the
        // regex was faulty.
        if (check.Tone == ctCritical && hasFiles && !result.isEmpty() && result != BadRegex)
            FProject.CriticalError = true;
        FProject.FCheckResultList << WithTonePrefix(check.Tone, result);
    }
}

QString TPlanChecker::RunCheck(const TCheckDefinition& check) {
    // The failure text is the check's Text for the current language, defaulting to its Rule,
    // expanded by the project and shown as a bulleted plain-text line.
    const QString text = FProject.ParseRecord(ReadPlayerText(
        FProject.FTargetPlayer, CheckKey(check.Number, "Text"), FProject.FTargetStruct, check.Rule));
    const QString failText = QStringLiteral("\u25CF ") + HtmlToPlainText(text);
    // ANY and ONE describe the set as a whole, so they never flag single entries; neither do tones
    // below warn.
    const bool flags = check.Type != checkAny && check.Type != checkOne && check.Tone >= ctWarn;
    int passed = 0;
    int failed = 0;
    QString first;
    // Also patterns are cached for one check only, since they depend on that check's text.
    FAlsoCache.clear();
    try {
        const TQelRegex rule(check.Rule, roCaseless);
        const int count = Count(check.Kind);
        for (int index = 0; index < count; ++index) {
            if (!Skipped(check.Kind, index)) {
                const QString compare = ParseRecord(check.Kind, index, check.Comp, QString());
                if (CheckTargetEntry(check, index, compare, RulePath(check.Kind, index), rule)) {
                    ++passed;
                    // ANY needs only one pass, so the search stops at the first.
                    if (check.Type == checkAny)
                        break;
                } else if (!(check.Kind == checkFolder ? FProject.SourceDirItem(index).Excepted
                                                       : FProject.SourceItem(index).Excepted)) {
                    if (++failed == 1)
                        first = check.Kind == checkFolder
                                    ? FProject.SourceDirItem(index).TargetDirForDisplay()
                                    : FProject.SourceItem(index).DerivePath;
                    if (flags)
                        FlagFailure(check, index, failText);
                }
            }
            // FIRST always stops after index 0, even when that entry was skipped.
            if (check.Type == checkFirst)
                break;
        }
    } catch (const EQelRegexError&) {
        return BadRegex;
    }
    if (!FailsOverall(check.Type, passed, failed))
        return {};
    return FailureMessage(check, passed, failed, first);
}

// Each failure adds one to the entry's count and a line to its fail text, but an entry is excluded
// only once.
void TPlanChecker::FlagFailure(const TCheckDefinition& check, int index, const QString& failText) {
    const auto addFailure = [&](int& failures, QString& text) {
        ++failures;
        text = text.isEmpty() ? failText : text + QStringLiteral("\r\n") + failText;
    };
    if (check.Kind == checkFolder) {
        TSourceDirRec& dir = FProject.SourceDirItem(index);
        if (check.Tone == ctExclude && !dir.Excluded) {
            dir.Excluded = true;
            // Excluding a folder also excludes the files beneath it.
            FProject.ReportFolderRuleExclusion(dir.TargetDir);
            // With its backslash, so that excluding "Extra" leaves "Extras" alone.
            FProject.ExcludeFilesInDir(dir.TargetDirForRules());
        }
        addFailure(dir.Failures, dir.FailText);
        return;
    }
    TSourceRec& rec = FProject.SourceItem(index);
    if (check.Tone == ctExclude && !rec.Excluded) {
        rec.Excluded = true;
        // Folder entries are marked excluded but add nothing to the excluded count or size.
        if (!rec.IsFolderEntry()) {
            ++FProject.FExcludedCount;
            FProject.FExcludedSize += rec.FileSize;
        }
        FProject.ReportFileRuleExclusion(rec.DerivePath);
    }
    addFailure(rec.Failures, rec.FailText);
}

bool TPlanChecker::CheckTargetEntry(const TCheckDefinition& check, int index, const QString& compare,
                                    const QString& path, const TQelRegex& rule) {
    // An empty compare falls back to the path.
    const TQelRegexMatch m = rule.Match(compare.isEmpty() ? path : compare);
    if (!m.Matched())
        return check.Type >= checkNone && check.Type <= checkNotNear;
    QString test = check.Test;
    if (!test.isEmpty())
        test = FillGroups(FProject.ParseProjectOptions(ParseRecord(check.Kind, index, test, QString())), m,
                          QString(), Qt::CaseSensitive);
    if (!check.Relational()) {
        const bool t = test.isEmpty() || IsTrueExpression(test);
        // NONE inverts the outcome of the test.
        return check.Type == checkNone ? !t : t;
    }
    // The NOT types invert the outcome of the search for a related entry.
    return RelatedEntryQualifies(check, index, test, m) != IsNotType(check.Type);
}

bool TPlanChecker::RelatedEntryQualifies(const TCheckDefinition& check, int index, const QString& test,
                                         const TQelRegexMatch& m) {
    // Also gets the Rule groups filled in. It is then compiled caselessly, with a throw
    // propagating to RunCheck.
    const TQelRegex& also = CompiledAlso(FillGroups(check.Also, m, QString(), Qt::CaseSensitive));
    const TCheckKind akin = check.Akin;
    const bool sameKind = akin == check.Kind;
    int from = 0;
    int to = Count(akin) - 1;
    // Only a related list of the same kind narrows to a window around the entry. Otherwise, every
    // entry of the other kind is searched.
    if (sameKind) {
        switch (check.Type) {
        case checkPrev:
        case checkNotPrev:
            from = to = index - 1;
            break;
        case checkNext:
        case checkNotNext:
            from = to = index + 1;
            break;
        case checkNear:
        case checkNotNear:
            from = index - 1;
            to = index + 1;
            break;
        default:
            break;
        }
    }
    // Clamping empties the window at the ends. For example, PREV at index 0 gives from 0 and to
    // -1, so no entry qualifies.
    from = std::max(from, 0);
    to = std::min(to, Count(akin) - 1);
    const QString prefix = QStringLiteral("A");
    for (int k = from; k <= to; ++k) {
        // The entry never qualifies as its own neighbour.
        if ((sameKind && k == index) || Skipped(akin, k))
            continue;
        const QString subject =
            check.ACom.isEmpty() ? RulePath(akin, k) : ParseRecord(akin, k, check.ACom, prefix);
        const TQelRegexMatch a = also.Match(subject);
        if (!a.Matched())
            continue;
        // The related entry expands Test again under prefix "A", and Also's groups fill "{{A n}}",
        // case-insensitively.
        const QString u =
            test.isEmpty() ? test
                           : FillGroups(ParseRecord(akin, k, test, prefix), a, prefix, Qt::CaseInsensitive);
        // With no Test, a matching related entry is enough.
        if (u.isEmpty() || IsTrueExpression(u))
            return true;
    }
    return false;
}

// shared_ptr keeps each compiled object at a fixed address when the hash grows, so returned
// references last until the next clear. A pattern that throws is not inserted.
const TQelRegex& TPlanChecker::CompiledAlso(const QString& pattern) {
    auto found = FAlsoCache.constFind(pattern);
    if (found == FAlsoCache.constEnd())
        found = FAlsoCache.insert(pattern, std::make_shared<TQelRegex>(pattern, roCaseless));
    return **found;
}

int TPlanChecker::Count(TCheckKind kind) const {
    return static_cast<int>(kind == checkFolder ? FProject.FSourceDirList.size()
                                                : FProject.FSourceList.size());
}

// Only duplicate files are skipped; folders never are.
bool TPlanChecker::Skipped(TCheckKind kind, int index) const {
    return kind == checkFile && FProject.SourceItem(index).Duplicate;
}

QString TPlanChecker::RulePath(TCheckKind kind, int index) const {
    return kind == checkFolder ? FProject.SourceDirItem(index).TargetDirForRules()
                               : FProject.SourceItem(index).DerivePath;
}

// An empty expression is returned without asking the record.
QString TPlanChecker::ParseRecord(TCheckKind kind, int index, const QString& s, const QString& prefix) const {
    if (s.isEmpty())
        return s;
    return kind == checkFolder ? FProject.SourceDirItem(index).ParseRecord(s, prefix)
                               : FProject.SourceItem(index).ParseRecord(s, prefix);
}
