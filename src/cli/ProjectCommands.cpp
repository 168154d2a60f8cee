/*
 * Provides the project commands "new", "show" and "resave", plus the LoadProject and
 * LoadPlannedProject helpers that other commands use to read a project file. LoadProject checks
 * that the file exists and loads it by absolute path. LoadPlannedProject also turns any source
 * errors into an ECliError. "new" builds a project from the command line the way the window does
 * and saves it. "show" prints the lines a save would write. "resave" copies the file first so
 * entries this program does not write survive, then saves over the copy.
 */
#include "CliCommand.h"

#include <QFile>
#include <QFileInfo>

#include "PlayerList.h"
#include "VelmoCopyPlayers.h"
#include "VelmoCopyDataMod.h"

void LoadProject(TVelmoProject& project, const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        throw ECliError(QStringLiteral("project file not found: %1").arg(fileName));
    // The absolute path gives the project a full file name to resolve sources named relative to
    // it.
    project.LoadFromFile(info.absoluteFilePath(), {});
}

void LoadPlannedProject(TVelmoProject& project, const QString& fileName) {
    LoadProject(project, fileName);
    if (!project.FSourceErrorList.isEmpty())
        throw ECliError(project.FSourceErrorList);
}

namespace {

// The deepest folder layout: "Any folder levels".
constexpr int AnyFolderLevels = 4;

int Show(const TCliArgs& args) {
    const QString file = args.Positional[0];
    TVelmoProject project(QString{});
    LoadProject(project, file);
    // The project's own absolute path is passed, so relative sources are written as a save beside
    // the original would write them.
    const QStringList lines = project.SaveToLines(QFileInfo(file).absoluteFilePath());
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    WriteOut(text);
    return ExitOk;
}

int Resave(const TCliArgs& args) {
    // Both paths are made absolute, so "a.x" and "./a.x" compare equal and no copy is made onto
    // itself.
    const QString source = QFileInfo(args.Positional[0]).absoluteFilePath();
    const QString target = QFileInfo(args.Positional[1]).absoluteFilePath();
    TVelmoProject project(QString{});
    LoadProject(project, source);
    // The copy carries the entries this program does not write into the new file.
    if (source != target) {
        // QFile::copy does not replace an existing file, so the target is removed first.
        QFile::remove(target);
        if (!QFile::copy(source, target))
            throw ECliError(QStringLiteral("cannot write %1").arg(target));
    }
    if (!project.SaveToFile(target))
        throw ECliError(QStringLiteral("cannot save project file %1").arg(target));
    return ExitOk;
}

// The player as the list offers it, in the list's spelling; an unknown code is refused.
QString OfferedPlayer(const QString& code) {
    LoadPlayerList(QString());
    // The match ignores case but returns the list's own spelling, so "abc" finds an offered "ABC"
    // and the project stores "ABC".
    for (const QString& offered : PlayerList())
        if (offered.compare(code, Qt::CaseInsensitive) == 0)
            return offered;
    throw ECliError(QStringLiteral("unknown player \"%1\" (\"dnxcopy-cli players\" lists them)").arg(code));
}

// What the window saves for a new project with these sources added and these choices made.
int New(const TCliArgs& args) {
    const QString file = QFileInfo(args.Positional[0]).absoluteFilePath();
    // An existing PROJECT is refused unless --force is given. It is removed only after the project
    // builds without source errors.
    if (QFileInfo::exists(file) && !args.Has(QStringLiteral("--force")))
        throw ECliError(QStringLiteral("%1 exists (--force replaces it)").arg(file));
    QString title = args.Value(QStringLiteral("--title"));
    // completeBaseName drops only the last suffix, so "mix.v2.dnx" gives the title "mix.v2".
    if (title.isEmpty())
        title = QFileInfo(file).completeBaseName();
    TVelmoProject project(title);
    project.FProjectUntitled = false;
    if (args.Has(QStringLiteral("--player")))
        project.SetTargetPlayer(OfferedPlayer(args.Value(QStringLiteral("--player"))), -1);
    // As the editor does when a player is chosen: a player that leaves the folder depth open keeps
    // every level of the sources.
    project.FMultiLevelFolders = ReadPlayerInteger(project.FTargetPlayer, QStringLiteral("MultiLevelFolders"),
                                                   project.FTargetStruct, AnyFolderLevels);
    const QString folder = args.Value(QStringLiteral("--folder"));
    for (const QString& source : args.Positional.mid(1))
        project.AddFileSpec(QFileInfo(source).absoluteFilePath(), folder.isEmpty() ? folder : folder + u'\\',
                            QString());
    // Builds the planned list from the added specs. Any source error stops the command before
    // anything is written.
    project.UpdateSourceList();
    if (!project.FSourceErrorList.isEmpty())
        throw ECliError(project.FSourceErrorList);
    if (QFileInfo::exists(file))
        QFile::remove(file);
    if (!project.SaveToFile(file))
        throw ECliError(QStringLiteral("cannot save project file %1").arg(file));
    return ExitOk;
}

} // namespace

QList<TCliCommand> ProjectCommands() {
    return {
        {"new",
         "PROJECT SOURCE... [--title T] [--player CODE] [--folder NAME] [--force]",
         "write a new project file of the source folders and files",
         "Each SOURCE (a folder, a file or a pattern such as music/*.mp3) becomes a line of the\n"
         "project, as adding it in the window does. Without --title the title is the file's name.",
         {{"--title", "T", "the project's title"},
          {"--player", "CODE", "the player to lay the files out for (\"players\" lists the codes)"},
          {"--folder", "NAME", "put the sources into this folder on each destination"},
          {"--force", "", "replace PROJECT if it exists"}},
         2,
         100000,
         New},
        {"show", "PROJECT", "print the project file as the program would save it", {}, {}, 1, 1, Show},
        {"resave",
         "PROJECT OUT",
         "load PROJECT and save it as OUT (OUT is replaced)",
         "Sources named relative to PROJECT are written relative to OUT, so both plan the same files.",
         {},
         2,
         2,
         Resave},
    };
}
