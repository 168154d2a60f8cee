// Writes the manual pages dnxcopy(1) and dnxcopy-cli(1) and the bash completion of dnxcopy-cli
// from the command tables the tool itself runs, so that a command or an option added there
// reaches both with no second edit.
//
//   dnxcopy-reference OUTDIR COMPLETION_TEMPLATE VERSION

#include <cstdio>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "CliCommand.h"
#include "CliUsage.h"
#include "ManPage.h"

namespace {

// A name and the text of its item in the ENVIRONMENT section.
struct TEntry {
    QString Name;
    QString Text;
};

// Each entry becomes one ENVIRONMENT item on both pages, in this order.
const QList<TEntry> Environment = {
    {"DNXCOPY_PROGRAM_DIR",
     "The program folder, where the language files (*.lng), the player definitions (*.ctl), the sounds "
     "and the about pages are read. Default: the folder of the program's real path (lib/dnxcopy below the "
     "installation prefix, /usr/lib/dnxcopy from the package)."},
    {"DNXCOPY_SHARED_DIR",
     "The shared data folder: definition overlays, \"Template Projects\" and application.ctl. Default: "
     "/var/lib/DNXCopy."},
    {"DNXCOPY_USER_DIR",
     "The per-user folder: the settings file DNXCopy.ini, the main logs and the speech cache. Default: "
     "DNXCopy in the user's data folder ($XDG_DATA_HOME, else ~/.local/share)."},
    {"DBUS_SYSTEM_BUS_ADDRESS",
     "The system bus, on which the disk service (udisks2) is reached to mount, format, eject and attach "
     "image files."},
    {"XDG_DATA_HOME",
     "The user's data folder, which holds the per-user folder unless DNXCOPY_USER_DIR is set."},
};

// ReadByCli picks the settings the command-line page lists; the window page lists them all.
struct TSetting {
    QString Key;
    QString Text;
    bool ReadByCli;
};

// Keys of the section [DNXCopy Options] of DNXCopy.ini, unless the key names its section.
const QList<TSetting> Settings = {
    {"[ProgramOptions] Language",
     "The interface language: the name of a language file in the program folder (default: the "
     "installer's choice in application.ctl, else English).",
     true},
    {"HashMethod",
     "How file contents are compared: 0 a 32-bit hash, 1 a 64-bit hash, 2 a 128-bit hash, 3 MD5 "
     "(default).",
     true},
    {"LogToDevice", "1 (default) writes the device log onto each destination after a copy.", true},
    {"Debug", "Above 0, the checks meant for debugging are shown and the main log says more (default 0).",
     true},
    {"OfferLoopDevices",
     "1 counts loop devices (image files attached to the system) as removable drives (default 0).", true},
    {"[ArchivedPlayers]", "CODE=1 lines: players offered as archived.", true},
    {"MountInsertedDrives",
     "1 (default) mounts a removable file system that arrives unmounted through the system's disk "
     "service, so that it is offered (the window, and the station).",
     true},
    {"RunReportFile",
     "The CSV file the run report of the window and the station is written to (default: "
     "\"DNXCopy runs.csv\" in the per-user folder).",
     true},
    {"MaxConcurrentFormats", "How many drives are formatted at the same time (default 2).", false},
    {"SoundNotifications", "1 (default) plays a sound when a job ends.", false},
    {"ShowUSBDetails", "1 shows the USB model and serial of each drive (default 0).", false},
    {"HideAbsentDrives", "1 hides the rows of removed drives (default 0).", false},
    {"HideMasterDrives", "1 (default) hides drives that hold a project's sources.", false},
};

// The last paragraph of both pages, after SEE ALSO.
const QString Guide = QStringLiteral(
    "The user guide DNXCopy.pdf lies in the program folder; the package also puts it and its source "
    "in /usr/share/doc/dnxcopy.");

// Upper-cases only the first character; empty text comes back as it is.
QString Capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// "copies files" gives "Copies files.", text already ending in a full stop keeps it, and empty
// text gives ".".
QString Sentence(const QString& text) {
    const QString capitalised = Capitalised(text);
    return capitalised.endsWith(u'.') ? capitalised : capitalised + u'.';
}

// Writes the ENVIRONMENT, FILES and SETTINGS sections of both pages. cli picks the wording for the
// settings file and limits SETTINGS to keys marked ReadByCli.
void Common(TManPage& page, bool cli) {
    page.Section(QStringLiteral("ENVIRONMENT"));
    for (const TEntry& variable : Environment)
        page.Item(variable.Name, QString(), variable.Text);
    page.Section(QStringLiteral("FILES"));
    page.Item(QStringLiteral("DNXCopy.ini"), QString(),
              cli ? QStringLiteral("The user's settings, in the per-user folder; the tool reads them and "
                                   "never writes them.")
                  : QStringLiteral("The user's settings, in the per-user folder; the window's Settings "
                                   "dialog changes them, and the folders and choices used last are kept "
                                   "there too."));
    page.Item(QStringLiteral("DNXCopy <start time>.log"), QString(),
              QStringLiteral("The main log of a run, in the per-user folder."));
    page.Item(QStringLiteral("slots.ini"), QString(),
              QStringLiteral("Names for the ports drives sit in, in the per-user folder: one \"ID_PATH = "
                             "name\" line each."));
    page.Item(QStringLiteral("/run/lock"), QString(),
              QStringLiteral("Holds a lock file for each destination a job runs on, so that no two jobs of "
                             "any program write the same destination."));
    page.Section(QStringLiteral("SETTINGS"));
    // Both lead-ins end with a colon; the cli one adds a clause before it.
    page.Paragraph(QStringLiteral("The settings of DNXCopy.ini (section [DNXCopy Options] unless named)") +
                   (cli ? QStringLiteral(" that change what the tool does:") : QStringLiteral(":")));
    for (const TSetting& setting : Settings)
        if (setting.ReadByCli || !cli)
            page.Item(setting.Key, QString(), setting.Text);
}

// One synopsis form per command: name and arguments, trimmed, so a command without arguments has
// no trailing space.
QString CliPage(const QList<TCliCommand>& commands, const QString& version) {
    TManPage page(QStringLiteral("dnxcopy-cli"), 1, QStringLiteral("DNXCopy ") + version);
    page.Name(QStringLiteral("plan, copy and verify DNXCopy projects from the command line"));
    QStringList forms;
    for (const TCliCommand& command : commands)
        forms << (command.Name + u' ' + command.Arguments).trimmed();
    page.Synopsis(forms);
    page.Section(QStringLiteral("DESCRIPTION"));
    page.Paragraph(QStringLiteral(
        "dnxcopy-cli runs the core of dnxcopy(1) without a window: it writes and shows project files, "
        "builds their plans and checks, and copies and verifies a project onto many destinations at "
        "once (folders, mount points or image files)."));
    page.Paragraph(QStringLiteral(
        "Options may stand anywhere after the command; \"--\" ends them. \"--name=value\" and "
        "\"--name value\" both give a value. Every command also takes --help (or -h), which explains it. "
        "A command that refuses says why on one line of standard error, starting with \"dnxcopy-cli: \", "
        "and writes nothing."));
    page.Section(QStringLiteral("COMMANDS"));
    // Each command is an item whose text is its summary as a sentence, then its details on a new
    // line. Its options follow one indent further in, and a command without options adds no
    // indent.
    for (const TCliCommand& command : commands) {
        page.Item(command.Name, command.Arguments,
                  Sentence(command.Summary) +
                      (command.Details.isEmpty() ? QString() : u'\n' + command.Details));
        if (command.Options.isEmpty())
            continue;
        page.BeginIndent();
        for (const TCliOption& option : command.Options)
            page.Item(option.Name, option.Value, Sentence(option.Help));
        page.EndIndent();
    }
    page.Section(QStringLiteral("EXIT STATUS"));
    // One item per exit code, from the table the tool itself returns.
    for (const TCliExitCode& code : CliExitCodes())
        page.Item(QString::number(code.Code), QString(), code.Meaning);
    Common(page, true);
    page.Section(QStringLiteral("SEE ALSO"));
    page.SeeAlso({QStringLiteral("dnxcopy(1)"), QStringLiteral("udisksctl(1)")});
    page.Paragraph(Guide);
    return page.Text();
}

// Apart from the version and the sections from Common, the window page is fixed text.
QString WindowPage(const QString& version) {
    TManPage page(QStringLiteral("dnxcopy"), 1, QStringLiteral("DNXCopy ") + version);
    page.Name(QStringLiteral("write prepared audio projects onto many USB drives at once and verify them"));
    page.Synopsis({QStringLiteral("[PROJECT...]")});
    page.Section(QStringLiteral("DESCRIPTION"));
    page.Paragraph(QStringLiteral(
        "dnxcopy is the desktop window of DNXCopy. It lists the open projects (source folders and "
        "files, usually MP3 audio, with rules that lay them out for a type of portable player) and the "
        "destinations: removable drives as they arrive and folders added by hand. It writes each project "
        "onto many destinations at once, prepares them first (test, empty, format, label), injects "
        "spoken announcements, checks the layout against the player's rules and verifies every "
        "destination."));
    page.Paragraph(QStringLiteral(
        "Each PROJECT (a .dnxcopy or .velmo file) is opened; other arguments are ignored. While the "
        "window runs, a second start hands its project files over to it and ends."));
    page.Section(QStringLiteral("EXIT STATUS"));
    page.Paragraph(
        QStringLiteral("0 when the window was closed, or when the project files were handed over."));
    Common(page, false);
    page.Section(QStringLiteral("SEE ALSO"));
    page.SeeAlso({QStringLiteral("dnxcopy-cli(1)")});
    page.Paragraph(Guide);
    return page.Text();
}

// The names of a command's positional arguments, "..." kept on one that repeats: "[--yes] [--log
// FILE] PROJECT DEST..." gives PROJECT DEST...
QStringList Positionals(const QString& arguments) {
    // Removes each bracketed group that opens with a dash, such as [--log FILE], then strips the
    // brackets left around positionals, so "[DEST]" gives DEST.
    static const QRegularExpression option(QStringLiteral("\\[-[^]]*\\]"));
    QString rest = arguments;
    rest.remove(option).remove(u'[').remove(u']');
    return rest.split(u' ', Qt::SkipEmptyParts);
}

// Joins the words with spaces inside double quotes as one shell word: {a, b} gives "a b", and an
// empty list gives "".
QString Words(const QStringList& words) {
    return u'"' + words.join(u' ') + u'"';
}

// A bash function that sets, for one command, its options without a value, its options with one
// ("--name:VALUE") and its positional arguments.
QString CompletionData(const QList<TCliCommand>& commands) {
    QStringList names;
    QString cases;
    for (const TCliCommand& command : commands) {
        names << command.Name;
        QStringList flags{QStringLiteral("--help")};
        QStringList valued;
        for (const TCliOption& option : command.Options) {
            if (option.Value.isEmpty())
                flags << option.Name;
            else
                valued << option.Name + u':' + option.Value;
        }
        cases += QStringLiteral("    %1) flags=%2 valued=%3 args=%4 ;;\n")
                     .arg(command.Name, Words(flags), Words(valued), Words(Positionals(command.Arguments)));
    }
    // The raw string is shell text: the command-name variable, then a function whose case sets
    // flags, valued and args for a known command and returns 1 for any other.
    return QStringLiteral(R"(_dnxcopy_cli_commands=%1

_dnxcopy_cli_spec() {
    case $1 in
%2    *) return 1 ;;
    esac
}
)")
        .arg(Words(names), cases);
}

// Creates or truncates the file, writes UTF-8 and flushes. If any step fails, it names the file on
// standard error and returns false.
bool Write(const QString& fileName, const QString& text) {
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 &&
        file.flush())
        return true;
    std::fprintf(stderr, "dnxcopy-reference: cannot write %s\n", qPrintable(fileName));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2; read and write failures exit with 1.
    if (argc != 4) {
        std::fprintf(stderr, "Usage: dnxcopy-reference OUTDIR COMPLETION_TEMPLATE VERSION\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString version = QString::fromLocal8Bit(argv[3]);
    QFile templateFile(QString::fromLocal8Bit(argv[2]));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dnxcopy-reference: cannot read %s\n", argv[2]);
        return 1;
    }
    const QString completion = QString::fromUtf8(templateFile.readAll());
    // The help command is added to the tool's commands, so it appears on the page and in the
    // completion too.
    const QList<TCliCommand> commands = AllCommands() << HelpCommand();
    // The placeholder must be a whole line with its newline; the text that replaces it ends with
    // its own newline.
    const QString placeholder = QStringLiteral("@DNX_COMMAND_TABLE@\n");
    if (!completion.contains(placeholder)) {
        std::fprintf(stderr, "dnxcopy-reference: %s has no line @DNX_COMMAND_TABLE@\n", argv[2]);
        return 1;
    }
    // && stops at the first failed write, so no later file is written. The template text is copied
    // because replace changes its string in place and completion is const.
    const bool written = Write(folder + QStringLiteral("/dnxcopy-cli.1"), CliPage(commands, version)) &&
                         Write(folder + QStringLiteral("/dnxcopy.1"), WindowPage(version)) &&
                         Write(folder + QStringLiteral("/dnxcopy-cli"),
                               QString(completion).replace(placeholder, CompletionData(commands)));
    return written ? 0 : 1;
}
