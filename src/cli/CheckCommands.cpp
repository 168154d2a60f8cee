#include "CliCommand.h"

#include "CheckStatus.h"
#include "VelmoCopyDataMod.h"

namespace {

QString LevelText(const TVelmoProject& project) {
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
    return project.CheckResultLevel() == 3 ? ExitCheckFailed : ExitOk;
}

} // namespace

QByteArray CheckResultText(const TVelmoProject& project) {
    QByteArray text;
    for (const QString& line : CheckStatusLines(project))
        text += line.toUtf8() + '\n';
    text += QStringLiteral("Checks %1\n").arg(LevelText(project)).toUtf8();
    return text;
}

QList<TCliCommand> CheckCommands() {
    return {{"check",
             "PROJECT",
             "plan the project and print only its check results (exit 3 failed, 4 critical)",
             "One line per check of the player: status, number, description, result; then the outcome.",
             {},
             1,
             1,
             Check}};
}
