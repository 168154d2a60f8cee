/*
 * Holds the rules of the project list with no widgets of their own: which template project files a
 * folder offers, how a dropped path that is not a project file is named, where panel and list
 * buttons sit across a client width, and which panel commands are enabled. Each function works
 * only from its arguments, the file system or the services passed in, and keeps no state, so the
 * widgets can call them again on every refresh.
 */
#include "ProjectListRules.h"

#include <QDir>
#include <QFileInfo>

#include "DriveUtils.h"
#include "ProjectDestinations.h"
#include "ProjectFile.h"
#include "VelmoCopyDataMod.h"

namespace {

QStringList ProjectFilesIn(const QString& folder) {
    // The filter is "*" plus the project extension; Hidden and System let dot-files and special
    // entries through, and Unsorted keeps the file system's own order. entryList returns bare
    // names, not paths.
    const QDir dir(folder, QStringLiteral("*") + QLatin1String(ProjectFileExt), QDir::Unsorted,
                   QDir::Files | QDir::Hidden | QDir::System);
    return dir.entryList();
}

QString WithoutTrailingSeparator(const QString& path) {
    QString result = path;
    // Strips every trailing slash or backslash but never the last character, so "/" stays "/" and
    // "/data//" becomes "/data".
    while (result.size() > 1 && (result.endsWith(u'/') || result.endsWith(u'\\')))
        result.chop(1);
    return result;
}

TButtonColumns Columns(int width, int count, int first, int gap) {
    TButtonColumns columns;
    columns.Width = width;
    // Each left edge steps on by width + gap from first: width 100, first 2, gap 2 gives 2, 104
    // and 206. count must not exceed the three slots of Left.
    for (int i = 0; i < count; ++i)
        columns.Left[i] = first + i * (width + gap);
    return columns;
}

} // namespace

QList<TTemplateMenuItem> TemplateMenuItems(const QString& folder) {
    QList<TTemplateMenuItem> items;
    for (const QString& name : ProjectFilesIn(folder))
        items.append({QFileInfo(name).completeBaseName(), name});
    return items;
}

bool HasArchivedTemplates(const QString& folder) {
    // The archive folder is joined with '/', so folder is expected without a trailing separator.
    return !ProjectFilesIn(folder + QStringLiteral("/Archive")).isEmpty();
}

TDroppedProjectNames DroppedProjectNames(IVolumeServices& volumes, const QString& path) {
    // Only a drive root with a non-empty label is named after the label; an unlabelled root falls
    // through and is treated as a folder.
    if (HostPathKind(volumes, path) == pkDriveRoot) {
        const std::optional<TVolumeInformation> information = volumes.VolumeInformation(path);
        if (information && !information->Label.isEmpty())
            return {information->Label, information->Label};
    }
    if (path.endsWith(u'/') || path.endsWith(u'\\') || QFileInfo(path).isDir()) {
        const QString folder = WithoutTrailingSeparator(path);
        return {folder, QFileInfo(folder).fileName()};
    }
    return {path, QString()};
}

TButtonColumns PanelButtonColumns(int clientWidth) {
    // Client width 308 gives (308 - 8) / 3 = 100, so the lefts are 2, 104 and 206 and the last
    // button ends 2 pixels from the right edge.
    return Columns((clientWidth - 8) / 3, 3, 2, 2);
}

TButtonColumns ListButtonColumns(int clientWidth) {
    // Client width 204 gives (204 - 4) / 2 = 100, with lefts 1 and 103.
    return Columns((clientWidth - 4) / 2, 2, 1, 2);
}

TProjectIndicators ProjectIndicators(const TVelmoProject& project, bool loading,
                                     const IProjectDestinations* destinations) {
    TProjectIndicators result;
    // With no rows, only Edit depends on loading; Attach, Detach, Copy and Cancel keep their false
    // defaults, and Close and ShowAttach stay true.
    if (destinations == nullptr) {
        result.Edit = !loading;
        return result;
    }
    const bool executing = destinations->AnyFramesExecuting(&project);
    const bool connectable = destinations->AnyFramesConnectable();
    result.Close = !executing;
    result.Edit = !loading && !executing;
    result.Attach = !project.CriticalError && connectable;
    result.Detach = destinations->AnyFramesDetachable(&project);
    result.Copy = destinations->AnyFramesCopyable(&project);
    result.Cancel = executing;
    // Attach is shown when some row could be attached, or when no row is attached to this project
    // so Detach would have nothing to act on.
    result.ShowAttach = connectable || !destinations->AnyFramesConnected(&project);
    return result;
}
