#pragma once

#include <QString>
#include <QStringList>

// The project files opened or saved last, newest first, kept in the settings file so that the
// empty project list can offer them again. GUI thread only.
QStringList RecentProjectFiles();
// Puts a project file first in the list (once), keeping at most a handful.
void NoteRecentProject(const QString& fileName);

// The bundled example project beside the program, or "" when there is none.
QString ExampleProjectFile();
