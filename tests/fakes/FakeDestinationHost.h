#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QStringList>

#include "DestinationHost.h"
#include "FakeFormatRunner.h"
#include "FakeVolumeServices.h"

// The application around the destination list, as a test sets it up: a fake host's volumes, the
// open projects, recorded main-log lines, questions with prepared answers, messages and progress.
class TFakeDestinationHost : public IDestinationHost {
public:
    TFakeVolumeServices Volumes;
    // The format runner the rows' jobs get; none when null.
    TFakeFormatRunner* Formats = nullptr;
    IProbeDevices* Probes = nullptr;
    QList<std::shared_ptr<TVelmoProject>> Projects;
    QStringList MainLog;
    QStringList Questions;
    // Answers to the next questions, in order; Yes (6) once they ran out.
    QList<int> Answers;
    QStringList Errors;
    QStringList CreatedProjects; // "title|dir|volume"
    int StandardModeRequests = 0;
    std::function<void()> OnSetStandardMode;
    // What attaching an image does; unset: the host refuses as one that attaches none.
    std::function<std::unique_ptr<IAttachedImage>(const QString& image, const QString& blankFileSystem)>
        OnAttachImage;
    bool ProgressActive = false;
    int ProgressPercent = 0;

    IVolumeServices& VolumeServices() override { return Volumes; }
    IFormatRunner* FormatRunner() override { return Formats; }
    IProbeDevices* ProbeDevices() override { return Probes; }
    std::unique_ptr<IAttachedImage> AttachImage(const QString& image,
                                                const QString& blankFileSystem) override;
    QString ProgramVersion() override { return QStringLiteral("1.2.3.4"); }
    QList<std::shared_ptr<TVelmoProject>> OpenProjects() override { return Projects; }
    void AddMainLog(const QString& text) override { MainLog << text; }
    void SetStandardMode() override;
    int AskYesNoCancel(const QString& text) override;
    void ShowErrorMessage(const QString& text) override { Errors << text; }
    void CreateProject(const QString& title, const QString& dir, const QString& volume) override;
    void ProjectIndicatorsChanged() override {}
    void ShowOverallProgress(bool active, int percent) override;
};
