#include "CliCommand.h"

#include <QFile>
#include <QFileInfo>

#include "VelmoCopyDataMod.h"

void LoadProject(TVelmoProject& project, const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        throw ECliError(QStringLiteral("project file not found: %1").arg(fileName));
    project.LoadFromFile(info.absoluteFilePath(), {});
}

namespace {

int Show(const QStringList& args) {
    TVelmoProject project(QString{});
    LoadProject(project, args[0]);
    const QStringList lines = project.SaveToLines(QFileInfo(args[0]).absoluteFilePath());
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    WriteOut(text);
    return ExitOk;
}

int Resave(const QStringList& args) {
    const QString source = QFileInfo(args[0]).absoluteFilePath();
    const QString target = QFileInfo(args[1]).absoluteFilePath();
    TVelmoProject project(QString{});
    LoadProject(project, source);
    // The copy carries the entries this program does not write into the new file.
    if (source != target) {
        QFile::remove(target);
        if (!QFile::copy(source, target))
            throw ECliError(QStringLiteral("cannot write %1").arg(target));
    }
    if (!project.SaveToFile(target))
        throw ECliError(QStringLiteral("cannot save project file %1").arg(target));
    return ExitOk;
}

} // namespace

QList<TCliCommand> ProjectCommands() {
    return {
        {"show", "PROJECT", "print the project file as the program would save it", 1, 1, Show},
        {"resave", "PROJECT OUT", "load PROJECT and save it as OUT", 2, 2, Resave},
    };
}
