/*
 * Declares the adapters that join the destination list to the rest of the desktop window: one the
 * rows see as their host, one the project panels see as their destinations. Both keep references
 * to the project list and must not outlive it. The window creates them in CreateComponents and
 * deletes the drive list before the project list goes.
 */
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "DestinationHost.h"
#include "ProjectDestinations.h"

class TDriveList;
class TProjectListFrame;

// The destination rows' view of the desktop program: the host's volumes, the project list's
// projects (shared with the rows and their workers), the main log, the operating mode, the
// operator's dialogs and the overall progress. GUI thread only.
class TMainDestinationHost : public IDestinationHost {
public:
    using TProgressView = std::function<void(bool active, int percent)>;

    TMainDestinationHost(IVolumeServices& volumes, const QString& version, TProjectListFrame& projects,
                         std::function<void()> setStandardMode, TProgressView showProgress);

    IVolumeServices& VolumeServices() override { return FVolumes; }
    // Null until SetFormatRunner is called, so callers must cope with null.
    IFormatRunner* FormatRunner() override { return FFormatRunner; }
    void SetFormatRunner(IFormatRunner* runner) { FFormatRunner = runner; }
    // Null until SetProbeDevices is called.
    IProbeDevices* ProbeDevices() override { return FProbeDevices; }
    void SetProbeDevices(IProbeDevices* devices) { FProbeDevices = devices; }
    // Through the system's disk service.
    std::unique_ptr<IAttachedImage> AttachImage(const QString& image,
                                                const QString& blankFileSystem) override;
    QString ProgramVersion() override { return FVersion; }
    QList<std::shared_ptr<TVelmoProject>> OpenProjects() override;
    void AddMainLog(const QString& text) override;
    void SetStandardMode() override;
    int AskYesNoCancel(const QString& text) override;
    void ShowErrorMessage(const QString& text) override;
    void CreateProject(const QString& title, const QString& dir, const QString& volume) override;
    void ProjectIndicatorsChanged() override;
    void ShowOverallProgress(bool active, int percent) override;

private:
    // A reference: the volume services must outlive this host.
    IVolumeServices& FVolumes;
    IFormatRunner* FFormatRunner = nullptr;
    IProbeDevices* FProbeDevices = nullptr;
    QString FVersion;
    // A reference: the project list must outlive this host.
    TProjectListFrame& FProjects;
    std::function<void()> FSetStandardMode;
    TProgressView FShowProgress;
};

// The project panels' view of the destination list. GUI thread only.
class TDriveListDestinations : public IProjectDestinations {
public:
    TDriveListDestinations(TDriveList& list, TProjectListFrame& projects);

    bool AnyFramesConnectable() const override;
    bool AnyFramesConnected(const TVelmoProject* project) const override;
    bool AnyFramesDetachable(const TVelmoProject* project) const override;
    bool AnyFramesCopyable(const TVelmoProject* project) const override;
    bool AnyFramesExecuting(const TVelmoProject* project) const override;
    void AttachAllDrives(TVelmoProject* project) override;
    void CopyAllDrives(TVelmoProject* project) override;
    void CancelAllDrives(TVelmoProject* project) override;
    void DisconnectFromProject(TVelmoProject* project) override;
    void AutoAllDrives(TVelmoProject* project) override;
    void UpdateProjectLists() override;
    bool CanAcceptDroppedRow(const QMimeData& data, const TVelmoProject* project) const override;
    void AttachDroppedRow(const QMimeData& data, TVelmoProject* project) override;

private:
    // Maps a raw project pointer to the project list's shared pointer, or null if no frame holds
    // it.
    std::shared_ptr<TVelmoProject> Shared(const TVelmoProject* project) const;

    TDriveList& FList;
    TProjectListFrame& FProjects;
};
