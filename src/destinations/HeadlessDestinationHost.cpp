/*
 * The headless host's behaviour beyond its header: it keeps the services, the project and a file
 * log, answers the deletion question from a flag, and hands errors to an optional callback.
 * WaitForJobs polls a drive list while events keep running.
 */
#include "HeadlessDestinationHost.h"

#include <QEventLoop>
#include <QTimer>

#include "DriveList.h"

THeadlessDestinationHost::THeadlessDestinationHost(IVolumeServices& services, IFormatRunner* formats,
                                                   std::shared_ptr<TVelmoProject> project,
                                                   const QString& logFile, bool allowDeleting,
                                                   const QString& version)
    : FServices(services), FFormats(formats), FProject(std::move(project)), FLog(logFile),
      FAllowDeleting(allowDeleting), FVersion(version) {}

// The text is ignored; one fixed answer code is returned when deleting was allowed at
// construction, another otherwise.
int THeadlessDestinationHost::AskYesNoCancel(const QString&) {
    return FAllowDeleting ? 6 : 7;
}

void THeadlessDestinationHost::ShowErrorMessage(const QString& text) {
    if (OnErrorMessage)
        OnErrorMessage(text);
}

// Each pass runs a fresh event loop for 20 ms so pending events are handled between checks. It
// returns at once when no job runs.
void WaitForJobs(const TDriveList& list) {
    while (list.AnyJobRunning()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
