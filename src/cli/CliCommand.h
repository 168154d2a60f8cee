#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include <QHash>
#include <QString>
#include <QStringList>

// Exit codes of the command-line tool.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Raised by a command for a failure the user must see (exit code 1): one line each.
class ECliError : public std::runtime_error {
public:
    explicit ECliError(const QString& text) : ECliError(QStringList{text}) {}
    explicit ECliError(const QStringList& lines)
        : std::runtime_error(lines.join(u'\n').toStdString()), FLines(lines) {}
    const QStringList& Lines() const { return FLines; }

private:
    QStringList FLines;
};

// An option a command accepts: "--name", the name of the value that follows it ("" for none) and
// what it does.
struct TCliOption {
    QString Name;
    QString Value;
    QString Help;
};

// A command's arguments once its options are taken out.
struct TCliArgs {
    QStringList Positional;
    QHash<QString, QString> Options;

    bool Has(const QString& option) const { return Options.contains(option); }
    QString Value(const QString& option) const { return Options.value(option); }
};

// One command of dnxcopy-cli: its name, the argument forms for the usage line, a one-line
// summary, what more its help says, the options it accepts, how many other arguments it takes,
// and what it does.
struct TCliCommand {
    QString Name;
    QString Arguments;
    QString Summary;
    QString Details;
    QList<TCliOption> Options;
    int MinArgs;
    int MaxArgs;
    std::function<int(const TCliArgs& args)> Run;
};

// Writes bytes to standard output unchanged (no newline translation).
void WriteOut(const QByteArray& bytes);
// Writes text to standard error, after what standard output still holds, so that both keep their
// order where they end up together.
void WriteErr(const QString& text);
// Writes "dnxcopy-cli: " + text as one line on standard error.
void ErrorLine(const QString& text);

class TVelmoProject;

// Loads a project file; a missing file is an error here, where the program would open an empty
// project: a typing mistake on the command line must not pass silently.
void LoadProject(TVelmoProject& project, const QString& fileName);
// LoadProject for a command that uses the plan: a source the plan could not read refuses it, one
// line each.
void LoadPlannedProject(TVelmoProject& project, const QString& fileName);

// LoadPlannedProject for a command that writes or verifies destinations: a project with critical
// errors is refused.
std::shared_ptr<TVelmoProject> LoadJobProject(const QString& fileName);

QList<TCliCommand> ProjectCommands();
QList<TCliCommand> PlayerCommands();
QList<TCliCommand> DriveCommands();
QList<TCliCommand> PlanCommands();
QList<TCliCommand> CheckCommands();
QList<TCliCommand> CopyCommands();
QList<TCliCommand> StationCommands();
QList<TCliCommand> ProbeCommands();
// Every command the tool runs, in the order its usage lists them.
QList<TCliCommand> AllCommands();

// Exit codes of the check command.
constexpr int ExitCheckFailed = 3;
constexpr int ExitCriticalCheck = 4;
// Exit code of the probe command for a counterfeit drive.
constexpr int ExitCounterfeit = 5;

// The check results of a planned project as the command line prints them, one per line, and
// a closing line with the overall outcome.
QByteArray CheckResultText(const TVelmoProject& project);
