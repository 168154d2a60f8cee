#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "CliCommand.h"

// The command line of dnxcopy-cli read and explained: how a command's arguments are split into
// options and the rest, and the usage and help texts.

// Options may stand anywhere; "--" ends them, and "-" alone is an argument. "--name=value" and
// "--name value" both give a value. "--help" and "-h" are read as the option "--help". False,
// with the reason, for an option the command does not know, a missing value, or too few or too
// many other arguments.
bool ParseCliArgs(const TCliCommand& command, const QStringList& args, TCliArgs& parsed, QString& error);

// An exit code of the tool: the few words of the usage text and what the manual page says.
struct TCliExitCode {
    int Code;
    QString Brief;
    QString Meaning;
};
QList<TCliExitCode> CliExitCodes();

// "help", which the tool answers itself before any command runs: its usage and summary only.
TCliCommand HelpCommand();

// "Usage: dnxcopy-cli NAME ARGUMENTS".
QString CommandUsageLine(const TCliCommand& command);
// The usage line, the summary, the details and every option, for "help NAME" and "NAME --help".
QString CommandHelp(const TCliCommand& command);
// The tool's usage line and a line per command, with the exit codes.
QString UsageText(const QList<TCliCommand>& commands);
