/*
 * Keeps the list of open projects and turns a project into drag data and back. Add ignores a
 * project already listed, and Remove drops every entry equal to the pointer. ProjectFromDragData
 * builds the drag data of each open project and compares it with the given bytes, so only projects
 * still in the list can be returned.
 */
#include "OpenProjects.h"

#include <QCoreApplication>

#include "VelmoCopyDataMod.h"

void TOpenProjects::Add(TVelmoProject* project) {
    if (!FItems.contains(project))
        FItems.append(project);
}

void TOpenProjects::Remove(const TVelmoProject* project) {
    FItems.removeIf([project](const TVelmoProject* item) { return item == project; });
}

bool TOpenProjects::TitleInUse(const QString& title, const TVelmoProject* except) const {
    // Titles are compared ignoring case, so "Music" and "MUSIC" count as the same title.
    for (const TVelmoProject* item : FItems)
        if (item != except && item->FProjectTitle.compare(title, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TOpenProjects& OpenProjects() {
    static TOpenProjects projects;
    return projects;
}

QByteArray ProjectDragData(const TVelmoProject* project) {
    // The data is "pid:address", for example "4711:140234". The process id keeps data dragged from
    // another running copy of the program from matching a project here, even if the addresses are
    // equal.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(project));
}

// The address is only compared with the open projects, never followed.
TVelmoProject* ProjectFromDragData(const QByteArray& data) {
    for (TVelmoProject* project : OpenProjects().Items())
        if (ProjectDragData(project) == data)
            return project;
    return nullptr;
}
