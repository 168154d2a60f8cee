#pragma once

#include <memory>

#include <QList>
#include <QString>

class IAttachedImage;
class IFormatRunner;
class IProbeDevices;
class IVolumeServices;
class TVelmoProject;

// What the destination rows and their list need from the application around them: the host's
// volumes, the open projects, the main log, the operating mode, questions and messages to the
// operator. The main window provides it for the desktop program, the command-line tool its own
// headless form. GUI thread only.
class IDestinationHost {
public:
    virtual ~IDestinationHost() = default;

    virtual IVolumeServices& VolumeServices() = 0;
    // How jobs format destinations; none: they format nothing and fail a format step.
    virtual IFormatRunner* FormatRunner() { return nullptr; }
    // How jobs reach drives for the capacity probe; none: a job that asks for the probe fails.
    virtual IProbeDevices* ProbeDevices() { return nullptr; }
    // Attaches an image file as a drive and mounts it; a blank one gets blankFileSystem first, or
    // is refused when that is empty. Raises EOSError with the reason; a host that attaches no
    // images refuses every one.
    virtual std::unique_ptr<IAttachedImage> AttachImage(const QString& image, const QString& blankFileSystem);
    // The program's four-part version, for the device log header.
    virtual QString ProgramVersion() = 0;
    // The open projects in the order of the open-project list.
    virtual QList<std::shared_ptr<TVelmoProject>> OpenProjects() = 0;
    // Adds a time-stamped line to the main log.
    virtual void AddMainLog(const QString& text) = 0;
    // Leaves a fast mode: the application returns to Standard mode.
    virtual void SetStandardMode() = 0;
    // A question with Yes, No and Cancel: 6, 7 or 2.
    virtual int AskYesNoCancel(const QString& text) = 0;
    virtual void ShowErrorMessage(const QString& text) = 0;
    // A master destination is the source of a new project (title, source folder, volume name).
    virtual void CreateProject(const QString& title, const QString& dir, const QString& volume) = 0;
    // Attachments or states changed: project panels refresh what they show.
    virtual void ProjectIndicatorsChanged() = 0;
    // The overall progress of the running jobs, for the launcher or taskbar; inactive: none.
    virtual void ShowOverallProgress(bool active, int percent) = 0;
};
