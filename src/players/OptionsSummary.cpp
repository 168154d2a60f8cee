/*
 * Builds the one-line text describing a project's effective copy options, and a longer line that
 * puts source errors before it and change and check results after it. A small builder collects
 * message texts in order, joined by separators, and passes the fallback-language choice to every
 * message lookup. ProjectOptionsSummary reads the player's "EnabledOptions" word list once and
 * checks each layout option against it, so an option the player does not offer is left out even
 * when the project sets it. ProjectOptionsSummaryWithReports puts that summary between the error
 * list and the two result summaries.
 */
#include "OptionsSummary.h"

#include <QVariantList>

#include "PlayerList.h"
#include "QelStrings.h"
#include "Reports.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"
#include "WordLists.h"

namespace {

// Accumulates summary items in the order they are added; FUseAlt is handed to every message
// lookup, so one summary never mixes languages.
class TSummaryBuilder {
public:
    explicit TSummaryBuilder(bool useAlt) : FUseAlt(useAlt) {}

    // A caller passes " " instead of the default "; " to attach an item to the previous one rather
    // than start a new part.
    void Add(const QString& item, const QString& separator = QStringLiteral("; ")) {
        FText = AppendWithSeparator(FText, separator, item);
    }
    QString Mesg(int n) const { return GetMesg(n, FUseAlt); }
    QString Mesg(int n, const QString& arg) const { return FormatMesg(n, {arg}, FUseAlt); }
    // The number is turned into decimal text and then formatted into the message like any other
    // argument.
    QString Mesg(int n, int number) const { return Mesg(n, QString::number(number)); }
    QString Text() const { return FText; }

private:
    bool FUseAlt;
    QString FText;
};

// Message base for "both", base + 1 for the first only, base + 2 for the second only.
void AddPair(TSummaryBuilder& summary, bool first, bool second, int base) {
    // Neither flag set adds nothing. Example: base 1530 with only end signals set gives message
    // 1532.
    if (first && second)
        summary.Add(summary.Mesg(base));
    else if (first)
        summary.Add(summary.Mesg(base + 1));
    else if (second)
        summary.Add(summary.Mesg(base + 2));
}

} // namespace

QString ProjectOptionsSummary(const TVelmoProject& project, const TOptionsSummaryForm& form) {
    const TVelmoProject& p = project;
    // Read and normalized once, so each enabled() test below is a word lookup in the same list.
    const QString enabledList = NormalizeWordList(ReadPlayerString(
        p.FTargetPlayer, QStringLiteral("EnabledOptions"), p.FTargetStruct, QStringLiteral("0")));
    auto enabled = [&](const char* option) { return WordInList(QLatin1String(option), enabledList); };
    TSummaryBuilder summary(form.InFallbackLanguage);

    // Titles and extension lists are data, never markup.
    const auto text = [&form](const QString& value) { return form.AsHtml ? value.toHtmlEscaped() : value; };
    summary.Add(summary.Mesg(1501, text(PlayerTitle(p.FTargetPlayer))));
    if (p.FTestDestinationDrive)
        summary.Add(summary.Mesg(1502));
    // Values 1 to 4 map to messages 1503 to 1506; 0 or any other value adds nothing.
    if (p.FInitializeDrive >= 1 && p.FInitializeDrive <= 4)
        summary.Add(summary.Mesg(1502 + p.FInitializeDrive));
    // Values 0 to 3 map to messages 1507 to 1510, so 2 gives 1509; other values add nothing.
    if (p.FOverwriteFiles >= 0 && p.FOverwriteFiles <= 3)
        summary.Add(summary.Mesg(1507 + p.FOverwriteFiles));
    // Only the upper bound is checked; the level is formatted into the message as a number.
    if (enabled("MultiLevelFolders") && p.FMultiLevelFolders <= 3)
        summary.Add(summary.Mesg(1511, p.FMultiLevelFolders));
    if (enabled("SequenceFileNames") && p.FSequenceFileNames) {
        summary.Add(summary.Mesg(1512));
        // Both sequence details are attached with spaces to the 1512 item, giving one part such as
        // "<1512> (<1513>) <1515>".
        summary.Add(u'(' + summary.Mesg(p.FSixDigitSequence ? 1513 : 1514) + u')', QStringLiteral(" "));
        summary.Add(summary.Mesg(p.FSequenceBefore ? 1515 : 1516), QStringLiteral(" "));
    }
    // On/off layout options that each need their word in the enabled list as well as the project
    // flag.
    const struct {
        const char* Option;
        bool Value;
        int Mesg;
    } flags[] = {{"AllInOneFolder", p.FAllInOneFolder, 1517},
                 {"ProjectAsTopFolder", p.FProjectAsTopFolder, 1518},
                 {"IncludeHiddenFiles", p.FIncludeHiddenFiles, 1519},
                 {"IncludeEmptyDirs", p.FIncludeEmptyDirs, 1520}};
    for (const auto& flag : flags)
        if (enabled(flag.Option) && flag.Value)
            summary.Add(summary.Mesg(flag.Mesg));
    if (enabled("OnlyExts") && !p.FOnlyExts.isEmpty()) {
        // In HTML form the escaped extension list has its semicolons turned into spaces; the plain
        // form keeps the list as written.
        summary.Add(summary.Mesg(1521, form.AsHtml ? text(p.FOnlyExts).replace(u';', u' ') : p.FOnlyExts));
        if (p.FOnlyExtsNotRoot)
            summary.Add(summary.Mesg(1522), QStringLiteral(" "));
    }
    if (enabled("StripTitleTags") && p.FStripTitleTags)
        summary.Add(summary.Mesg(1523));
    if (enabled("DestinationSpaceFree") && p.FDestinationSpaceFree > 0)
        summary.Add(summary.Mesg(1524, p.FDestinationSpaceFree));
    // Shown whenever the free-space setting is below the warning threshold, including when the
    // free-space setting is 0 and so left out above.
    if (enabled("DestinationSpaceWarn") && p.FDestinationSpaceFree < p.FDestinationSpaceWarn)
        summary.Add(summary.Mesg(1525, p.FDestinationSpaceWarn));
    if (enabled("MaxDriveSize") && p.FMaxDriveSize > 0)
        summary.Add(summary.Mesg(1526, p.FMaxDriveSize));
    // Announcements, end signals and ejecting are not checked against the enabled list.
    AddPair(summary, p.FFolderAnnouncements, p.FFolderEndSignals, 1530);
    AddPair(summary, p.FTrackAnnouncements, p.FTrackEndSignals, 1533);
    if (p.FEjectAfterCopy)
        summary.Add(summary.Mesg(1536));
    return summary.Text();
}

// Source errors come first, each escaped for HTML when needed and wrapped in the report red.
QString ProjectOptionsSummaryWithReports(TVelmoProject& project, const TOptionsSummaryForm& form) {
    const QString separator = QStringLiteral("; ");
    QString text;
    for (const QString& error : project.FSourceErrorList)
        text = AppendWithSeparator(
            text, separator,
            WrapInColour(form.AsHtml ? error.toHtmlEscaped() : error, ReportRed, form.AsHtml));
    text = AppendWithSeparator(text, separator, ProjectOptionsSummary(project, form));
    text = AppendWithSeparator(text, separator, ChangeResultSummary(project, form.AsHtml));
    text = AppendWithSeparator(text, separator, CheckResultSummary(project, form.AsHtml));
    // The modified marker is joined with a space, not "; ", so it stays attached to the last part.
    if (project.Modified)
        text = AppendWithSeparator(text, QStringLiteral(" "),
                                   form.AsHtml ? QStringLiteral("<b>*</b>") : QStringLiteral("*"));
    return text;
}
