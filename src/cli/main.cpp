/*
 * Entry point of the command-line tool. It sets up the application, settings, language, player
 * definitions and speech clips, then dispatches the first argument to help or to a command from
 * AllCommands. RunCommand parses the rest against the command's description, answers --help, and
 * runs it. It turns ECliError and other std::exception failures into error lines and a failed
 * exit. Usage mistakes exit with ExitUsage.
 */
#include <exception>

#include <QCoreApplication>
#include <QTextStream>

#include "CliCommand.h"
#include "CliUsage.h"
#include "HostServices.h"
#include "HugePageHeap.h"
#include "QelApplication.h"
#include "QelTranslate.h"
#include "SpeechModule.h"
#include "VelmoConst.h"
#include "VelmoCopyPlayers.h"

namespace {

// A linear search by exact, case-sensitive name. The pointer refers into commands, so that list
// must outlive its use.
const TCliCommand* FindCommand(const QList<TCliCommand>& commands, const QString& name) {
    for (const TCliCommand& c : commands)
        if (c.Name == name)
            return &c;
    return nullptr;
}

// "help" alone lists the commands; "help NAME" explains one.
int Help(const QList<TCliCommand>& commands, const QStringList& args) {
    if (args.isEmpty()) {
        WriteOut(UsageText(commands).toUtf8());
        return ExitOk;
    }
    // More than one name after help is refused like an unknown one.
    const TCliCommand* command = args.size() == 1 ? FindCommand(commands, args[0]) : nullptr;
    if (command == nullptr) {
        ErrorLine(args.size() == 1 ? QStringLiteral("unknown command \"%1\"").arg(args[0])
                                   : QStringLiteral("help explains one command"));
        WriteErr(CommandUsageLine(HelpCommand()) + u'\n');
        return ExitUsage;
    }
    WriteOut(CommandHelp(*command).toUtf8());
    return ExitOk;
}

int RunCommand(const TCliCommand& command, const QStringList& args) {
    TCliArgs parsed;
    QString error;
    // A parse failure prints the command's usage line and exits with ExitUsage, so the command
    // never runs.
    if (!ParseCliArgs(command, args, parsed, error)) {
        ErrorLine(QStringLiteral("%1: %2").arg(command.Name, error));
        WriteErr(CommandUsageLine(command) + u'\n');
        return ExitUsage;
    }
    // Checked after parsing, so --help answers only when the rest of the line parses too.
    if (parsed.Has(QStringLiteral("--help"))) {
        WriteOut(CommandHelp(command).toUtf8());
        return ExitOk;
    }
    try {
        return command.Run(parsed);
    } catch (const ECliError& e) {
        // Each line of an ECliError becomes its own error line.
        for (const QString& line : e.Lines())
            ErrorLine(line);
    } catch (const std::exception& e) {
        ErrorLine(QString::fromUtf8(e.what()));
    }
    // Reached only when an exception was caught.
    return ExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    UseHugePageHeap();
    QCoreApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    // The user's settings are read, never written: the tool leaves them to the program.
    LoadSettings();
    SetLanguage(QString(), SettingsFile());
    LoadPlayerDefinitions();
    // Notes about the player definitions go to standard error, keeping standard output for the
    // command's own result.
    for (const QString& note : PlayerDefinitionNotes())
        WriteErr(note + '\n');
    // Lives until main returns, so the pointer given to SetSpeechClips stays valid for the whole
    // run.
    TSpeechDataModule speech(CreateHostSpeechEngine(), TSpeechSetup::ForUser());
    SetSpeechClips(&speech);
    const QList<TCliCommand> commands = AllCommands();
    // Drops the program name, leaving the command name first.
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty()) {
        WriteErr(UsageText(commands));
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    // "help", "--help" and "-h" all lead to Help with the remaining arguments.
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h"))
        return Help(commands, args);
    if (const TCliCommand* command = FindCommand(commands, name))
        return RunCommand(*command, args);
    ErrorLine(QStringLiteral("unknown command \"%1\"").arg(name));
    WriteErr(
        QStringLiteral("Usage: dnxcopy-cli COMMAND [ARGUMENTS] (\"dnxcopy-cli help\" lists the commands)\n"));
    return ExitUsage;
}
