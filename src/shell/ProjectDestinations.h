#pragma once

class QMimeData;
class TVelmoProject;

// What the project panels ask of the destination rows: queries that enable their buttons and
// colour them, and the bulk commands they run for one project. The destination list provides
// it; without one, no row exists. GUI thread only.
class IProjectDestinations {
public:
    virtual ~IProjectDestinations() = default;

    // Some row without a project could take one.
    virtual bool AnyFramesConnectable() const = 0;
    // Some row is attached to the project.
    virtual bool AnyFramesConnected(const TVelmoProject* project) const = 0;
    // Some row attached to the project is not running a job that copies.
    virtual bool AnyFramesDetachable(const TVelmoProject* project) const = 0;
    // Some row attached to the project could start copying it.
    virtual bool AnyFramesCopyable(const TVelmoProject* project) const = 0;
    // Some row attached to the project runs a job.
    virtual bool AnyFramesExecuting(const TVelmoProject* project) const = 0;

    virtual void AttachAllDrives(TVelmoProject* project) = 0;
    virtual void CopyAllDrives(TVelmoProject* project) = 0;
    virtual void CancelAllDrives(TVelmoProject* project) = 0;
    virtual void DisconnectFromProject(TVelmoProject* project) = 0;
    // The rows attached to the project run their automatic commands.
    virtual void AutoAllDrives(TVelmoProject* project) = 0;
    // Every row refreshes its choice of open projects.
    virtual void UpdateProjectLists() = 0;

    // A row dragged onto a project panel: whether it names a row that can take the project,
    // and attaching it.
    virtual bool CanAcceptDroppedRow(const QMimeData& data, const TVelmoProject* project) const = 0;
    virtual void AttachDroppedRow(const QMimeData& data, TVelmoProject* project) = 0;
};
