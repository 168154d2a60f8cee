#pragma once

#include <QString>
#include <QStringList>

class TVelmoProject;

// What people read of a project's last re-plan: the change and check summaries, the rules status
// and the change report. Every view is an HTML fragment for QTextBrowser. Texts taken from file
// and folder names, labels and definition files are HTML-escaped before they enter a view.
// GUI thread only.

// Report colours.
inline constexpr const char* ReportRed = "#a00000";
inline constexpr const char* ReportOrange = "#b05000";
inline constexpr const char* ReportGreen = "#008000";
inline constexpr const char* ReportTeal = "#008080";
inline constexpr const char* ReportPurple = "#a00080";

// text inside a bold font of that colour when asHtml, else text alone.
QString WrapInColour(const QString& text, const char* colour, bool asHtml);
// Outside text for an HTML view: escaped, with the attribute-free formatting tags b, i, u, s,
// small, big, sub, sup and br kept, so that check descriptions keep their emphasis but can carry
// neither links nor pictures.
QString EscapeReportText(const QString& text);

// Empty without changes, else message 1630 in orange.
QString ChangeResultSummary(const TVelmoProject& project, bool asHtml);
// Message 1631 in red without file specs, nothing when every check passed, message
// 1632 in orange for warnings and in red for failures. Updates FChecksFailed first, which may
// play a sound.
QString CheckResultSummary(TVelmoProject& project, bool asHtml);
// One paragraph per line of the change report.
QString ChangeReportHtml(const TVelmoProject& project);
// The same report as plain text for logs and the command line: one line per message and per break
// in it, the arrow as its character, everything else as it stands.
QStringList ChangeReportLines(const TVelmoProject& project);

// The rules status of the project's player and the texts it leaves for the device log.
struct TRulesStatus {
    QString Html;
    QString DupeCheckText;
    QString RuleCheckText;
    bool CriticalError = false;
    int FailureCount = 0;
    // The error dialog's message (plain text) for a project with file specs and
    // something to report; empty otherwise.
    QString ErrorMessage;
};

// Builds the rules status from the project's last check run and stores DupeCheckText,
// RuleCheckText and CriticalError into the project.
TRulesStatus UpdatePlayerRulesStatus(TVelmoProject& project);
// The title of the rules status's error dialog: the editor's check button caption without its
// accelerator sign.
QString RulesErrorCaption();
