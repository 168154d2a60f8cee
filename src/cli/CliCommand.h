#pragma once

#include <functional>
#include <stdexcept>

#include <QString>
#include <QStringList>

// Exit codes of the command-line tool.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Raised by a command for a failure the user must see as one line (exit code 1).
class ECliError : public std::runtime_error {
public:
    explicit ECliError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// One command of dnxcopy-cli: its name, the argument forms for the usage text, how many
// arguments it takes, and what it does.
struct TCliCommand {
    QString Name;
    QString Arguments;
    QString Summary;
    int MinArgs;
    int MaxArgs;
    std::function<int(const QStringList& args)> Run;
};

// Writes bytes to standard output unchanged (no newline translation).
void WriteOut(const QByteArray& bytes);
// Writes text to standard error, after what standard output still holds, so that both keep their
// order where they end up together.
void WriteErr(const QString& text);

class TVelmoProject;

// Loads a project file; a missing file is an error here, where the program would open an empty
// project: a typing mistake on the command line must not pass silently.
void LoadProject(TVelmoProject& project, const QString& fileName);

QList<TCliCommand> ProjectCommands();
QList<TCliCommand> PlayerCommands();
QList<TCliCommand> DriveCommands();
QList<TCliCommand> PlanCommands();
QList<TCliCommand> CheckCommands();
QList<TCliCommand> CopyCommands();

// Exit codes of the check command.
constexpr int ExitCheckFailed = 3;
constexpr int ExitCriticalCheck = 4;

// The check results of a planned project as the command line prints them, one per line, and
// a closing line with the overall outcome.
QByteArray CheckResultText(const TVelmoProject& project);
