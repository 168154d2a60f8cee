/*
 * Keeps the recent project list in the settings file under the keys "1" to "5" of one section, and
 * finds the bundled example project.
 */
#include "RecentProjects.h"

#include <algorithm>

#include <QFileInfo>

#include "QelApplication.h"
#include "QelIniFiles.h"
#include "VelmoConst.h"

namespace {

const QString Section = QStringLiteral("RecentProjects");
constexpr int MaxRecent = 5;

} // namespace

QStringList RecentProjectFiles() {
    QStringList files;
    for (int i = 1; i <= MaxRecent; ++i) {
        // A missing or empty key is skipped, so gaps in the numbering never yield empty entries.
        const QString file = SettingsFile().ReadString(Section, QString::number(i), QString());
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

void NoteRecentProject(const QString& fileName) {
    QStringList files = RecentProjectFiles();
    files.removeAll(fileName);
    files.prepend(fileName);
    // The section is cleared before rewriting, so a list that shrank leaves no stale keys; after
    // the prepend up to six names exist, and only the first five are written.
    SettingsFile().EraseSection(Section);
    for (int i = 0; i < std::min<int>(MaxRecent, files.size()); ++i)
        SettingsFile().WriteString(Section, QString::number(i + 1), files[i]);
}

// Installed beside the programs, or in the build tree one folder up.
QString ExampleProjectFile() {
    for (const QString& folder :
         {ProgFilesDir() + QStringLiteral("/examples"), ProgFilesDir() + QStringLiteral("/../examples")}) {
        // The installed folder is tried first; the first one holding the file wins.
        const QFileInfo file(folder + QStringLiteral("/Example.dnxcopy"));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}
