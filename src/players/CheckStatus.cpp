/*
 * Builds the rules status of a project's last check run by pairing each result line in
 * FCheckResultList with the definition of the check of the same number. CheckStatusList filters
 * and classifies the checks; CheckStatusLines renders that list as fixed-width plain text through
 * StatusWord and OneLine.
 */
#include "CheckStatus.h"

#include "QelTranslate.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

bool IsNoteType(TCheckType type) {
    return type == checkExcept || type == CheckInfo || type == CheckAlert;
}

} // namespace

QList<TCheckStatus> CheckStatusList(const TVelmoProject& project) {
    QList<TCheckStatus> list;
    // Check i's result sits at index i - 1, so only as many checks are looked at as there are
    // results.
    for (int i = 1; i <= project.FCheckResultList.size(); ++i) {
        const TCheckDefinition check = ReadCheckDefinition(project.FTargetPlayer, project.FTargetStruct, i);
        if (!check.Exists)
            continue;
        const QString def =
            IsNoteType(check.Type) || check.Rule.isEmpty() ? QString() : FormatMesg(1776, {check.Rule});
        const QString description = project.ParseRecord(ReadPlayerText(
            project.FTargetPlayer, QStringLiteral("Check%1Text").arg(i), project.FTargetStruct, def));
        QString result = project.FCheckResultList.at(i - 1);
        // Drops the one-character tone prefix.
        if (result.startsWith(u'!') || result.startsWith(u'?'))
            result.remove(0, 1);
        if (description.isEmpty() || (check.Tone == ctDebug && Settings().Debug == 0))
            continue;
        TCheckState state;
        // Order matters: a note type wins over everything, a missing rule over any result, and the
        // "[badregex]" marker over an ordinary failure text.
        if (IsNoteType(check.Type))
            state = chsNote;
        else if (check.Rule.isEmpty())
            state = chsNoRule;
        else if (result == QLatin1String("[badregex]"))
            state = chsBadRule;
        else if (result.isEmpty()) {
            if (check.Tone == ctInfo || check.Tone == ctWarn)
                continue;
            state = chsPassed;
        } else
            state = check.Tone == ctInfo ? chsNote : chsFailed;
        list << TCheckStatus{i, check.Type, check.Tone, state, description, result};
    }
    return list;
}

namespace {

QString StatusWord(const TCheckStatus& s) {
    switch (s.State) {
    case chsPassed:
        return QStringLiteral("passed");
    case chsBadRule:
        return QStringLiteral("bad rule");
    case chsFailed:
        // INFO never arrives here as failed, so ERROR is what reaches the default.
        switch (s.Tone) {
        case ctDebug:
            return QStringLiteral("debug");
        case ctWarn:
            return QStringLiteral("warning");
        case ctCritical:
            return QStringLiteral("CRITICAL");
        case ctExclude:
            return QStringLiteral("excluded");
        default:
            return QStringLiteral("FAILED");
        }
    default:
        return s.Type == CheckAlert ? QStringLiteral("alert") : QStringLiteral("note");
    }
}

QString OneLine(const QString& text) {
    return HtmlToPlainText(text).simplified();
}

} // namespace

QStringList CheckStatusLines(const TVelmoProject& project) {
    QStringList lines;
    for (const TCheckStatus& s : CheckStatusList(project)) {
        // The word is padded to 9 and the number to 2 columns, neither cut: check 3 failing gives
        // "FAILED    3 " before its description.
        QString line = StatusWord(s).leftJustified(9) + QString::number(s.Number).rightJustified(2) + u' ' +
                       OneLine(s.Description);
        if (s.State == chsBadRule)
            line += QStringLiteral(": ") + GetMesg(1770);
        else if (!s.Result.isEmpty())
            line += QStringLiteral(": ") + OneLine(s.Result);
        lines << line;
    }
    return lines;
}
