/*
 * Gathers every command group into one list and writes the tool's output. Standard output is
 * flushed around each write, so it and standard error keep their order.
 */
#include "CliCommand.h"

#include <cstdio>

QList<TCliCommand> AllCommands() {
    return ProjectCommands() + PlayerCommands() + DriveCommands() + PlanCommands() + CheckCommands() +
           CopyCommands() + StationCommands() + ProbeCommands();
}

void WriteErr(const QString& text) {
    std::fflush(stdout);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

void ErrorLine(const QString& text) {
    WriteErr(QStringLiteral("dnxcopy-cli: ") + text + u'\n');
}

void WriteOut(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}
