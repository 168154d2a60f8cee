/*
 * Provides the "players" command. It writes each line from PlayerListingLines, each followed by a
 * newline, to standard output in a single write, and takes no arguments.
 */
#include "CliCommand.h"

#include "PlayerList.h"

namespace {

int Players(const TCliArgs&) {
    QByteArray text;
    for (const QString& line : PlayerListingLines())
        text += line.toUtf8() + '\n';
    WriteOut(text);
    return ExitOk;
}

} // namespace

QList<TCliCommand> PlayerCommands() {
    return {{"players",
             "",
             "list the offered players: code, title, structures (tab-separated)",
             {},
             {},
             0,
             0,
             Players}};
}
