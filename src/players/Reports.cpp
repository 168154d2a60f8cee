/*
 * Turns a project's change list and last check results into HTML fragments and plain texts.
 * ToneLine, FailureOpening and ListLine choose a colour and symbol from a check's tone, state and
 * type. UpdatePlayerRulesStatus walks CheckStatusList once and sorts each check into a top block
 * or a list block. It then prepends player banners and writes its texts and critical flag back
 * into the project. CheckResultSummary likewise updates the project's failed flag as it runs.
 */
#include "Reports.h"

#include <QRegularExpression>
#include <QStringList>

#include "CheckStatus.h"
#include "PlayerList.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

// Symbols as complete character references: without the ";" QTextBrowser shows them literally.
const QString Failed = QStringLiteral("&#x2716; ");
const QString FailedCritically = QStringLiteral("&#x2716;&#x2716; ");
const QString FailedExcluded = QStringLiteral("&#x26d4; ");
const QString Warning = QStringLiteral("&#x2731; ");
const QString Passed = QStringLiteral("&#x2714; ");
const QString Information = QStringLiteral("&#x2794; ");

// Each paragraph is opened but never closed; the next "<p>" ends it.
const QString Paragraph = QStringLiteral("<p style=\"margin:0 0 8px 0\">");
const QString LineBreak = QStringLiteral("\r\n");

QString Font(const char* colour, const QString& text) {
    return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(colour)) + text +
           QStringLiteral("</font>");
}

// Errors, critical failures and exclusions all share the red colour and the cross symbols.
bool IsRedTone(TCheckTone tone) {
    return tone == ctError || tone == ctCritical || tone == ctExclude;
}

// A coloured line by tone, as alerts and INFO checks show: red, orange or teal, else an arrow.
QString ToneLine(TCheckTone tone, const QString& d) {
    if (IsRedTone(tone))
        return Font(ReportRed, Failed + d);
    if (tone == ctWarn)
        return Font(ReportOrange, Warning + d);
    if (tone == ctDebug)
        return Font(ReportTeal, Passed + d);
    return Information + d;
}

// The returned font tag is left open: the caller appends the text and closes it with "</font>".
// Excluding checks get the no-entry sign, critical ones a doubled cross, warnings an orange star,
// and every other tone a single red cross.
QString FailureOpening(TCheckTone tone) {
    switch (tone) {
    case ctExclude:
        return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(ReportRed)) + FailedExcluded;
    case ctCritical:
        return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(ReportRed)) + FailedCritically;
    case ctWarn:
        return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(ReportOrange)) + Warning;
    default:
        return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(ReportRed)) + Failed;
    }
}

// The order of the tests sets precedence. A bad rule is struck through with message 1770, and a
// missing rule gets message 1771, whatever the tone. Debug colours and the green pass mark need
// file specs. Without them, an INFO check falls to ToneLine and anything else shows the plain
// arrow.
QString ListLine(const TCheckStatus& s, const QString& d, bool hasFiles) {
    if (s.State == chsBadRule)
        return Failed + QStringLiteral("<s>") + d + QStringLiteral("</s><br><small>(") + GetMesg(1770) +
               QStringLiteral(")</small>");
    if (s.State == chsNoRule)
        return Information + d + QStringLiteral("<br><small>(") + GetMesg(1771) + QStringLiteral(")</small>");
    if (hasFiles && s.Tone == ctDebug && s.State == chsPassed)
        return Font(ReportTeal, Passed + d);
    if (hasFiles && s.Tone == ctDebug && s.State == chsFailed)
        return Font(ReportPurple, Failed + d);
    if (hasFiles && s.State == chsPassed)
        return Font(ReportGreen, Passed + d);
    if (s.Type == CheckInfo)
        return ToneLine(s.Tone, d);
    return Information + d;
}

// Avoids a stray leading or trailing break when one block is empty.
QString JoinBlocks(const QString& a, const QString& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + LineBreak + b;
}

} // namespace

QString WrapInColour(const QString& text, const char* colour, bool asHtml) {
    if (!asHtml)
        return text;
    return QStringLiteral("<font color=\"%1\"><b>").arg(QLatin1String(colour)) + text +
           QStringLiteral("</b></font>");
}

// Everything is escaped first. Then only tags whose escaped form matches exactly, with no
// attributes, are turned back into tags. For example "<b>x</b>" comes back as is, while "<b
// class=a>" stays escaped because the pattern needs "&gt;" right after the name. Tag names are
// lowercased.
QString EscapeReportText(const QString& text) {
    static const QRegularExpression kept(
        QStringLiteral("&lt;(/?)(b|i|u|s|small|big|sub|sup)&gt;|&lt;br ?/?&gt;"),
        QRegularExpression::CaseInsensitiveOption);
    QString escaped = text.toHtmlEscaped();
    QString result;
    qsizetype from = 0;
    for (auto it = kept.globalMatch(escaped); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(escaped).mid(from, m.capturedStart() - from);
        // Capture 2 is empty only for the br alternative, so "<br>", "<br/>" and "<br />" all
        // become "<br>".
        result += m.capturedView(2).isEmpty() ? QStringLiteral("<br>")
                                              : u'<' + m.captured(1) + m.captured(2).toLower() + u'>';
        from = m.capturedEnd();
    }
    result += QStringView(escaped).mid(from);
    return result;
}

QString ChangeResultSummary(const TVelmoProject& project, bool asHtml) {
    if (project.FChangeResultList.isEmpty())
        return {};
    return WrapInColour(GetMesg(1630), ReportOrange, asHtml);
}

// The flag is set before the switch. Level 0 gives red 1631, level 1 gives nothing, level 2 gives
// orange 1632, and the default covers 3 and any higher level. Only a level of exactly 3 sets the
// flag.
QString CheckResultSummary(TVelmoProject& project, bool asHtml) {
    const int level = project.CheckResultLevel();
    project.SetChecksFailed(level == 3);
    switch (level) {
    case 0:
        return WrapInColour(GetMesg(1631), ReportRed, asHtml);
    case 1:
        return {};
    case 2:
        return WrapInColour(GetMesg(1632), ReportOrange, asHtml);
    default:
        return WrapInColour(GetMesg(1632), ReportRed, asHtml);
    }
}

// Escaping turns "&#x2794" into "&amp;#x2794". The replace then restores it as a complete
// reference with its ";", so a pair like "a &#x2794 b" shows its arrow.
QString ChangeReportHtml(const TVelmoProject& project) {
    QStringList paragraphs;
    for (const QString& line : project.FChangeResultList) {
        // The report keeps a message's line breaks as "<br>" and the arrow between a renamed
        // pair; everything else in it is text.
        QStringList parts = line.split(QStringLiteral("<br>"));
        for (QString& part : parts)
            part = part.toHtmlEscaped().replace(QStringLiteral("&amp;#x2794"), QStringLiteral("&#x2794;"));
        paragraphs << QStringLiteral("<p style=\"margin:0 0 4px 0\">") + parts.join(QStringLiteral("<br>"));
    }
    return paragraphs.join(LineBreak);
}

// Each "<br>" piece becomes its own line, and nothing is escaped or stripped.
QStringList ChangeReportLines(const TVelmoProject& project) {
    QStringList lines;
    for (const QString& line : project.FChangeResultList)
        for (const QString& part : line.split(QStringLiteral("<br>")))
            lines << QString(part).replace(QStringLiteral("&#x2794"), QStringLiteral("\u2794"));
    return lines;
}

// Alerts go to the top block. So do failures of tone warn or above, but only when the project has
// file specs. Every other check goes to the list block.
TRulesStatus UpdatePlayerRulesStatus(TVelmoProject& project) {
    TRulesStatus status;
    status.DupeCheckText = GetCountMesgOrEmpty(project.FDuplicateCount, 1760, 1761);
    const bool hasFiles = !project.FFileSpecList.empty();
    QStringList top;
    QStringList list;
    for (const TCheckStatus& s : CheckStatusList(project)) {
        const QString d = EscapeReportText(s.Description);
        if (s.Type == CheckAlert) {
            top << Paragraph + ToneLine(s.Tone, d);
        } else if (s.State == chsFailed && hasFiles && s.Tone >= ctWarn) {
            QString line = FailureOpening(s.Tone) + d + QStringLiteral("<br><small>(") +
                           s.Result.toHtmlEscaped() + QStringLiteral(")</small>");
            if (s.Tone == ctCritical) {
                line += QStringLiteral("<br><b>") + GetMesg(1775) + QStringLiteral("</b>");
                status.CriticalError = true;
            }
            top << Paragraph + line + QStringLiteral("</font>");
            // The device log text uses the raw, unescaped Result and Description, with a blank
            // line between failures.
            const QString failure = s.Result + QStringLiteral(": ") + s.Description;
            status.RuleCheckText = status.RuleCheckText.isEmpty()
                                       ? failure
                                       : status.RuleCheckText + QStringLiteral("\r\n\r\n") + failure;
            ++status.FailureCount;
        } else {
            list << Paragraph + ListLine(s, d, hasFiles);
        }
    }
    status.Html = JoinBlocks(top.join(LineBreak), list.join(LineBreak));
    // With no checks at all, message 1772 stands alone.
    if (status.Html.isEmpty())
        status.Html = Paragraph + GetMesg(1772);
    const auto banner = [](int mesg) { return Paragraph + Font(ReportRed, GetMesg(mesg)) + LineBreak; };
    // Each banner is prepended, so the no-title banner added next ends up above the archived one.
    if (PlayerIsArchived(project.FTargetPlayer))
        status.Html = banner(1773) + status.Html;
    if (PlayerHasNoTitle(project.FTargetPlayer))
        status.Html = banner(1774) + status.Html;
    // The count heading is added only once all failures are known.
    if (status.FailureCount > 0)
        status.RuleCheckText = GetCountMesg(status.FailureCount, 1762, 1763) + QStringLiteral(":\r\n\r\n") +
                               status.RuleCheckText;
    // The dialog message needs file specs and at least one non-empty text; it joins them with a
    // blank line and is converted to plain text.
    if (hasFiles && !(status.DupeCheckText.isEmpty() && status.RuleCheckText.isEmpty()))
        status.ErrorMessage = HtmlToPlainText(
            AppendWithSeparator(status.DupeCheckText, QStringLiteral("\r\n\r\n"), status.RuleCheckText));
    project.DupeCheckText = status.DupeCheckText;
    project.RuleCheckText = status.RuleCheckText;
    project.CriticalError = status.CriticalError;
    return status;
}

// Takes the first field of the caption text and removes "&", the accelerator sign.
QString RulesErrorCaption() {
    return TQelFieldReader(GetObjectText(QStringLiteral("ProjectForm.CheckButton"))).Next().remove(u'&');
}
