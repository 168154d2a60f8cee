/*
 * Runs the destination checks and rates their results. CheckTargetList logs the check and clears
 * the result lines and the flags, failure counts and failure texts on every source record and
 * folder. It then applies the exception check and then the rule check, both handed to
 * ProjectRules. CheckResultLevel reads the result lines those checks leave.
 */
#include "VelmoCopyDataMod.h"

#include "MainLog.h"
#include "ProjectRules.h"

void TVelmoProject::CheckTargetList() {
    AddMainLog(QStringLiteral("Checking destination folder and file structure for project ") + FProjectTitle);
    // The results and flags are cleared first, so a repeated check reports only what this run
    // finds.
    FCheckResultList.clear();
    for (const auto& rec : FSourceList) {
        rec->Excepted = false;
        rec->Excluded = false;
        rec->Failures = 0;
        rec->FailText.clear();
    }
    for (const auto& dir : FSourceDirList) {
        dir->Excepted = false;
        dir->Excluded = false;
        dir->Failures = 0;
        dir->FailText.clear();
    }
    CriticalError = false;
    // Exceptions are checked before the rules, in this fixed order.
    CheckTargetExceptions();
    CheckTargetRules();
}

void TVelmoProject::CheckTargetExceptions() {
    ProjectRules().CheckTargetExceptions(*this);
}

void TVelmoProject::CheckTargetRules() {
    ProjectRules().CheckTargetRules(*this);
}

// A faulty rule of a WARN check counts as a warning; any other faulty rule does not count.
int TVelmoProject::CheckResultLevel() const {
    // Level 0 means no file specs and 1 means nothing to report. A line starting with '?' raises
    // the level to 2, and any other line that counts returns 3 at once. For example, {"?a", "!b"}
    // gives 2, and {"?a", "x"} gives 3.
    if (FFileSpecList.empty())
        return 0;
    int level = 1;
    for (const QString& line : FCheckResultList) {
        if (line.isEmpty() || line.startsWith(u'!') || line == QLatin1String("[badregex]"))
            continue;
        if (!line.startsWith(u'?'))
            return 3;
        level = 2;
    }
    return level;
}
