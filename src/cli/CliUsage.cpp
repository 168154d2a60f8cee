/*
 * Splits a command's arguments into options and positional arguments, checked against the
 * command's declared options. It also builds every help text from the same TCliCommand records:
 * the per-command usage line, the full help of one command, and the tool-wide usage with the exit
 * codes from CliExitCodes. Parsing fills TCliArgs and reports the first problem through the error
 * string. The text builders only read the command records.
 */
#include "CliUsage.h"

namespace {

const QString HelpOption = QStringLiteral("--help");

const TCliOption* FindOption(const TCliCommand& command, const QString& name) {
    for (const TCliOption& option : command.Options)
        if (option.Name == name)
            return &option;
    return nullptr;
}

} // namespace

QList<TCliExitCode> CliExitCodes() {
    return {
        {ExitOk, "done",
         "Done: for copy and verify, every DEST ended Complete; for station, every finished drive; for "
         "check, no check failed (warnings allowed); for probe, the drive is genuine."},
        {ExitFailed, "failed",
         "Failed: a project file that cannot be read or is not a project, a source that does not exist or "
         "cannot be reached, "
         "a rewrite rule that cannot be applied, a file that cannot be written, or a DEST that did not "
         "end Complete."},
        {ExitUsage, "bad command line",
         "Bad command line: an unknown command or option, missing or extra arguments (the command's "
         "usage line follows), or a DEST refused before anything started."},
        {ExitCheckFailed, "a check failed", "check: a check of the player failed."},
        {ExitCriticalCheck, "a critical check failed", "check: a critical check of the player failed."},
        {ExitCounterfeit, "a counterfeit drive", "probe: the drive stores less than it claims."},
    };
}

TCliCommand HelpCommand() {
    return {"help", "[COMMAND]", "list the commands, or explain one (as \"COMMAND --help\" does)", {}, {}, 0,
            1,      nullptr};
}

bool ParseCliArgs(const TCliCommand& command, const QStringList& args, TCliArgs& parsed, QString& error) {
    bool options = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // After "--" every argument is positional, so "-- -x" gives the argument "-x". Any other
        // dash-led word except "-" alone is read as an option.
        if (!options || arg == QLatin1String("-") || !arg.startsWith(u'-')) {
            parsed.Positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        // Help returns at once, before the argument counts are checked, so "copy --help" succeeds
        // with no PROJECT. Anything after it is left unread.
        if (arg == HelpOption || arg == QLatin1String("-h")) {
            parsed.Options.insert(HelpOption, QString());
            return true;
        }
        const qsizetype equals = arg.indexOf(u'=');
        const QString name = equals < 0 ? arg : arg.left(equals);
        const TCliOption* option = FindOption(command, name);
        if (option == nullptr) {
            error = QStringLiteral("unknown option %1").arg(name);
            return false;
        }
        QString value;
        if (option->Value.isEmpty()) {
            if (equals >= 0) {
                error = QStringLiteral("%1 takes no value").arg(name);
                return false;
            }
        } else if (equals >= 0) {
            value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        // An empty value is refused either way, so "--log=" fails just as a bare final "--log"
        // does.
        if (!option->Value.isEmpty() && value.isEmpty()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        // A repeated option keeps its last value, because insert replaces the earlier one.
        parsed.Options.insert(name, value);
    }
    if (parsed.Positional.size() < command.MinArgs) {
        error = QStringLiteral("missing arguments");
        return false;
    }
    if (parsed.Positional.size() > command.MaxArgs) {
        error = QStringLiteral("too many arguments");
        return false;
    }
    return true;
}

QString CommandUsageLine(const TCliCommand& command) {
    // Trimmed so that a command without arguments, such as drives, leaves no trailing space.
    return (QStringLiteral("Usage: dnxcopy-cli ") + command.Name + u' ' + command.Arguments).trimmed();
}

QString CommandHelp(const TCliCommand& command) {
    QString text = CommandUsageLine(command) + QStringLiteral("\n\n") + command.Summary + u'\n';
    if (!command.Details.isEmpty())
        text += u'\n' + command.Details + u'\n';
    if (!command.Options.isEmpty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const TCliOption& option : command.Options) {
            const QString form = (option.Name + u' ' + option.Value).trimmed();
            // The option form is padded to 18 columns but not cut, so a longer form pushes its
            // help to the right.
            text += QStringLiteral("  %1%2\n").arg(form.leftJustified(18), option.Help);
        }
    }
    return text;
}

QString UsageText(const QList<TCliCommand>& commands) {
    QString text = QStringLiteral("Usage: dnxcopy-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const TCliCommand& c : commands) {
        const QString form = (c.Name + u' ' + c.Arguments).trimmed();
        text += QStringLiteral("  %1\n      %2\n").arg(form, c.Summary);
    }
    text += QStringLiteral("\n\"dnxcopy-cli help COMMAND\" or \"dnxcopy-cli COMMAND --help\" explains one "
                           "command.\nExit codes:");
    QStringList codes;
    for (const TCliExitCode& code : CliExitCodes())
        codes << QStringLiteral("%1 %2").arg(code.Code).arg(code.Brief);
    // The codes end the last line, e.g. "Exit codes: 0 done, 1 failed, 2 bad command line, ...".
    return text + u' ' + codes.join(QStringLiteral(", ")) + QStringLiteral(".\n");
}
