#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TVelmoProject;

// The application's list of open projects, in the order they were opened. Project panels add the
// project they own and remove it before freeing it; titles are made unique against this list.
// It also keeps the title counter, which starts at 0 with the program and is never reset.
// GUI thread only; the projects are not owned.
class TOpenProjects {
public:
    void Add(TVelmoProject* project);
    void Remove(const TVelmoProject* project);
    const QList<TVelmoProject*>& Items() const { return FItems; }
    // Whether an open project other than except has the title, ignoring letter case.
    bool TitleInUse(const QString& title, const TVelmoProject* except) const;
    int NextTitleNumber() { return ++FTitleCounter; }

private:
    QList<TVelmoProject*> FItems;
    int FTitleCounter = 0;
};

TOpenProjects& OpenProjects();

// A project panel dragged onto a destination row carries this type, with data naming the
// project only while it stays open in this run of the program.
inline constexpr char ProjectDragMimeType[] = "application/x-dnxcopy-project";
QByteArray ProjectDragData(const TVelmoProject* project);
// The open project the data names; nullptr for data of another program or a closed project.
TVelmoProject* ProjectFromDragData(const QByteArray& data);
