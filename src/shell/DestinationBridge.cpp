/*
 * Holds two adapters. TMainDestinationHost passes the destination rows' requests to the main log,
 * the message dialogs, the project list and two callbacks supplied by the window.
 * TDriveListDestinations passes the project panels' questions and commands to the drive list.
 * Projects reach the rows as shared pointers, found by scanning the project list's frames. This
 * lets rows and their workers keep a project alive while they use it.
 */
#include "DestinationBridge.h"

#include "DriveList.h"
#include "HostServices.h"
#include "IAttachedImage.h"
#include "MainLog.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "QelMsgDlg.h"
#include "VelmoCopyDataMod.h"

TMainDestinationHost::TMainDestinationHost(IVolumeServices& volumes, const QString& version,
                                           TProjectListFrame& projects, std::function<void()> setStandardMode,
                                           TProgressView showProgress)
    : FVolumes(volumes), FVersion(version), FProjects(projects), FSetStandardMode(std::move(setStandardMode)),
      FShowProgress(std::move(showProgress)) {}

std::unique_ptr<IAttachedImage> TMainDestinationHost::AttachImage(const QString& image,
                                                                  const QString& blankFileSystem) {
    // The leading :: calls the free function of that name, not this member.
    return ::AttachImage(image, blankFileSystem);
}

QList<std::shared_ptr<TVelmoProject>> TMainDestinationHost::OpenProjects() {
    // One entry per project frame, in frame order. It is empty when no project is open.
    QList<std::shared_ptr<TVelmoProject>> projects;
    for (const TProjectFrame* frame : FProjects.Frames())
        projects << frame->SharedProject();
    return projects;
}

void TMainDestinationHost::AddMainLog(const QString& text) {
    ::AddMainLog(text);
}

void TMainDestinationHost::SetStandardMode() {
    FSetStandardMode();
}

int TMainDestinationHost::AskYesNoCancel(const QString& text) {
    // The caller reads the answer as ShowMessageDialog returns it for qmtYesNoCancel.
    return ShowMessageDialog(text, qmtYesNoCancel);
}

void TMainDestinationHost::ShowErrorMessage(const QString& text) {
    ShowErrorMesg(text);
}

void TMainDestinationHost::CreateProject(const QString& title, const QString& dir, const QString& volume) {
    FProjects.CreateProject(title, dir, volume);
}

void TMainDestinationHost::ProjectIndicatorsChanged() {
    FProjects.UpdateProjectIndicators();
}

void TMainDestinationHost::ShowOverallProgress(bool active, int percent) {
    FShowProgress(active, percent);
}

TDriveListDestinations::TDriveListDestinations(TDriveList& list, TProjectListFrame& projects)
    : FList(list), FProjects(projects) {}

// A linear search by address. It returns null for a project that no frame holds, for example one
// already closed.
std::shared_ptr<TVelmoProject> TDriveListDestinations::Shared(const TVelmoProject* project) const {
    for (const TProjectFrame* frame : FProjects.Frames())
        if (frame->GetProject() == project)
            return frame->SharedProject();
    return nullptr;
}

bool TDriveListDestinations::AnyFramesConnectable() const {
    return FList.AnyFramesConnectable();
}

bool TDriveListDestinations::AnyFramesConnected(const TVelmoProject* project) const {
    return FList.AnyFramesConnected(project);
}

bool TDriveListDestinations::AnyFramesDetachable(const TVelmoProject* project) const {
    return FList.AnyFramesDetachable(project);
}

bool TDriveListDestinations::AnyFramesCopyable(const TVelmoProject* project) const {
    return FList.AnyFramesCopyable(project);
}

bool TDriveListDestinations::AnyFramesExecuting(const TVelmoProject* project) const {
    return FList.AnyFramesExecuting(project);
}

void TDriveListDestinations::AttachAllDrives(TVelmoProject* project) {
    // Only attaching needs shared ownership. A project not in the list attaches nothing.
    if (const std::shared_ptr<TVelmoProject> shared = Shared(project))
        FList.AttachAllDrives(shared);
}

void TDriveListDestinations::CopyAllDrives(TVelmoProject* project) {
    // The remaining commands and questions pass the raw pointer straight to the drive list.
    FList.CopyAllDrives(project);
}

void TDriveListDestinations::CancelAllDrives(TVelmoProject* project) {
    FList.CancelAllDrives(project);
}

void TDriveListDestinations::DisconnectFromProject(TVelmoProject* project) {
    FList.DisconnectFromProject(project);
}

void TDriveListDestinations::AutoAllDrives(TVelmoProject* project) {
    FList.AutoAllDrives(project);
}

void TDriveListDestinations::UpdateProjectLists() {
    FList.UpdateProjectLists();
}

bool TDriveListDestinations::CanAcceptDroppedRow(const QMimeData& data, const TVelmoProject* project) const {
    return FList.CanAcceptDroppedRow(data, project);
}

void TDriveListDestinations::AttachDroppedRow(const QMimeData& data, TVelmoProject* project) {
    FList.AttachDroppedRow(data, project);
}
