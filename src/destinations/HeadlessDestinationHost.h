#pragma once

#include <functional>
#include <memory>

#include "DestinationHost.h"
#include "MainLog.h"

// The application around the destination rows when they run without a window: one open project
// (or none), the main log in a file, Standard mode, and the deletion question answered
// beforehand. The command-line tool and the job benchmarks run their rows with it.
class THeadlessDestinationHost : public IDestinationHost {
public:
    THeadlessDestinationHost(IVolumeServices& services, IFormatRunner* formats,
                             std::shared_ptr<TVelmoProject> project, const QString& logFile,
                             bool allowDeleting, const QString& version);

    TMainLog& Log() { return FLog; }
    // Where messages for the operator go; without one they are dropped.
    std::function<void(const QString& text)> OnErrorMessage;

    IVolumeServices& VolumeServices() override { return FServices; }
    IFormatRunner* FormatRunner() override { return FFormats; }
    IProbeDevices* ProbeDevices() override { return FProbes; }
    void SetProbeDevices(IProbeDevices* probes) { FProbes = probes; }
    QString ProgramVersion() override { return FVersion; }
    QList<std::shared_ptr<TVelmoProject>> OpenProjects() override {
        return FProject ? QList<std::shared_ptr<TVelmoProject>>{FProject}
                        : QList<std::shared_ptr<TVelmoProject>>{};
    }
    void AddMainLog(const QString& text) override { FLog.Add(text); }
    void SetStandardMode() override {}
    int AskYesNoCancel(const QString& text) override;
    void ShowErrorMessage(const QString& text) override;
    void CreateProject(const QString&, const QString&, const QString&) override {}
    void ProjectIndicatorsChanged() override {}
    void ShowOverallProgress(bool, int) override {}

private:
    IVolumeServices& FServices;
    IFormatRunner* FFormats;
    IProbeDevices* FProbes = nullptr;
    std::shared_ptr<TVelmoProject> FProject;
    TMainLog FLog;
    bool FAllowDeleting;
    QString FVersion;
};

class TDriveList;

// Runs events on the calling (main) thread until no row of the list has a job.
void WaitForJobs(const TDriveList& list);
