/*
 * Implements the check command. It loads and plans a project, then prints the player's check
 * lines, the source entries the plan left out, and an outcome line. The exit code comes from the
 * same two inputs, the check level and the left-out list, so the printed outcome and the exit code
 * agree.
 */
#include "CliCommand.h"

#include "CheckStatus.h"
#include "VelmoCopyDataMod.h"

namespace {

// A plan that leaves source entries out fills no destination completely, whatever the player's
// checks say.
bool LeavesSourcesOut(const TVelmoProject& project) {
    return !project.FLeftOutSources.isEmpty();
}

QString LevelText(const TVelmoProject& project) {
    // Left-out sources override levels 0 to 2: a level 2 plan with one left-out entry reads
    // "failed". Level 3 keeps its own wording, critical or not.
    if (LeavesSourcesOut(project) && project.CheckResultLevel() < 3)
        return QStringLiteral("failed");
    switch (project.CheckResultLevel()) {
    case 0:
        return QStringLiteral("no file specs");
    case 1:
        return QStringLiteral("passed");
    case 2:
        return QStringLiteral("passed with warnings");
    default:
        return project.CriticalError ? QStringLiteral("failed critically") : QStringLiteral("failed");
    }
}

int Check(const TCliArgs& args) {
    TVelmoProject project(QString{});
    LoadPlannedProject(project, args.Positional[0]);
    QByteArray text = CheckResultText(project);
    WriteOut(text);
    if (project.CriticalError)
        return ExitCriticalCheck;
    // Exit 3 for level 3 or for any left-out source, which matches the "failed" text above.
    return project.CheckResultLevel() == 3 || LeavesSourcesOut(project) ? ExitCheckFailed : ExitOk;
}

} // namespace

QByteArray CheckResultText(const TVelmoProject& project) {
    QByteArray text;
    for (const QString& line : CheckStatusLines(project))
        text += line.toUtf8() + '\n';
    for (const QString& line : project.FLeftOutSources)
        text += line.toUtf8() + '\n';
    text += QStringLiteral("Checks %1\n").arg(LevelText(project)).toUtf8();
    return text;
}

QList<TCliCommand> CheckCommands() {
    return {{"check",
             "PROJECT",
             "plan the project and print only its check results (exit 3 failed, 4 critical)",
             "One line per check of the player: status, number, description, result; one per source entry\n"
             "the plan leaves out (unreadable, or a name no destination can hold), which fails it; then\n"
             "the outcome.",
             {},
             1,
             1,
             Check}};
}
