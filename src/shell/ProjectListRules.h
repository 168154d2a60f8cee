#pragma once

#include <QList>
#include <QString>

class IProjectDestinations;
class IVolumeServices;
class TVelmoProject;

// The rules of the project list and its panels, apart from the widgets that follow them.

// One template offered by the new-project menu: the file name without its extension, and the
// file name itself, which finds it again.
struct TTemplateMenuItem {
    QString Caption;
    QString Hint;
};

// The project files in a template folder, hidden ones included, in the order the file system
// lists them.
QList<TTemplateMenuItem> TemplateMenuItems(const QString& folder);
// Whether the folder's "Archive" subfolder holds a project file.
bool HasArchivedTemplates(const QString& folder);

// Title and volume label of the project that gathers a dropped path that is not a project file:
// a volume's mount point with a label is named after the label; a folder after its path, with
// its own name as label; anything else after its path, without a label.
struct TDroppedProjectNames {
    QString Title;
    QString Volume;
};
TDroppedProjectNames DroppedProjectNames(IVolumeServices& volumes, const QString& path);

// The panel's two rows of three buttons share the client width: each is (width - 8) / 3 wide,
// with their left edges 2, w + 4 and 2w + 6.
struct TButtonColumns {
    int Width = 0;
    int Left[3] = {};
};
TButtonColumns PanelButtonColumns(int clientWidth);
// The list's two header buttons: each (width - 4) / 2 wide, at left 1 and at that width + 3.
TButtonColumns ListButtonColumns(int clientWidth);

// Which of a panel's commands may run now. "Executing" means that a destination attached to the
// project runs a job; the lower-left button shows Attach rather than Detach when a row could
// be attached or none is.
struct TProjectIndicators {
    bool Close = true;
    bool Edit = true;
    bool Attach = false;
    bool Detach = false;
    bool Copy = false;
    bool Cancel = false;
    bool ShowAttach = true;
};
// destinations may be null: no rows exist.
TProjectIndicators ProjectIndicators(const TVelmoProject& project, bool loading,
                                     const IProjectDestinations* destinations);
