#pragma once

#include <QString>

class TVelmoProject;

// How an options summary is written.
struct TOptionsSummaryForm {
    bool AsHtml = false;
    // Messages from the English language file, for the logs.
    bool InFallbackLanguage = false;
};

// One line describing the effective options of a project: its player, preparation, overwrite
// mode, the layout options its player lets the operator change (as "EnabledOptions" read through
// the fallback chain says), announcements, signals and ejecting. Reads player keys and
// messages only, so a copy worker may build it while the project is stable.
QString ProjectOptionsSummary(const TVelmoProject& project, const TOptionsSummaryForm& form);
// The options summary followed by the change and check summaries and, for a modified project,
// "*", as the project panels show it. Building the check summary updates FChecksFailed, which
// may play a sound.
QString ProjectOptionsSummaryWithReports(TVelmoProject& project, const TOptionsSummaryForm& form);
