#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "DriveFrame.h"

class IDestinationJobs;
class IFormatRunner;
class IProbeDevices;
class IDeviceEvents;
class IProjectListHost;
class IVolumeServices;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class TDriveListDestinations;
class TDriveListFrame;
class TMainDestinationHost;
class TProjectListFrame;

// The main window: the mode buttons, the project list on the left and the destination list
// beside it, the log panel below them. It keeps its layout in the settings file, switches the
// operating mode with its colours, shows the main log, logs volume arrivals and removals and
// passes them on, and decides whether the program may close. The project list is
// ProjectListFrame1; the destination list is hosted in the frame DriveListFrame1. GUI thread
// only.
class TMainCopyForm : public QWidget {
    Q_OBJECT
public:
    // Takes the source of volume notices (may be null); the two lists work through the host and
    // the volume services given, which outlive the window. version: the program's, for the
    // device logs.
    TMainCopyForm(std::unique_ptr<IDeviceEvents> deviceEvents, IProjectListHost& projectHost,
                  IVolumeServices& volumes, const QString& version, QWidget* parent = nullptr);
    ~TMainCopyForm() override;

    TProjectListFrame* ProjectList() const { return ProjectListFrame1; }
    TDriveListFrame* DriveList() const { return DriveListFrame1; }
    // The destinations' workers, consulted when the window closes: the destination list's
    // unless replaced (not owned; null: none run).
    void SetDestinationJobs(IDestinationJobs* jobs);
    // How the rows' jobs format destinations (not owned; outlives every job). Without one a
    // format step fails.
    void SetFormatRunner(IFormatRunner& runner);
    // How the rows' jobs reach drives for the capacity probe (not owned; outlives every job).
    void SetProbeDevices(IProbeDevices& devices);
    // Whether a worker still runs, one that stops or was detached included.
    bool AnyJobRunning() const;

    // Log panel: shows one row's device log, or the main log for none; hides it when it shows
    // that row's (or for none).
    void ShowDeviceLog(TDriveFrame* frame = nullptr);
    void HideDeviceLog(TDriveFrame* frame = nullptr);
    bool LogShown() const;
    void UpdateDeviceLogCaption();
    void InitLogMemo(const QString& text);
    void AddLogMemo(const QString& text);
    // The last line, a space and the text without surrounding blanks replace the last line.
    void UpdateLogMemo(const QString& text);
    void RemoveLogMemo();
    QString LogMemoText() const;

    void SetStandardMode();
    void SetFastCopyMode();
    void SetFastVerifyMode();
    void UpdateColors();
    void UpdateLanguage();

    // Stops every worker and waits, while events run, until none runs or maxWaitMs has passed.
    void ForceShutdownAllThreads(int maxWaitMs);
    // Ends the program as closing the window does, for the system (reason: why, for the main
    // log) rather than the operator: no question is asked, and a project's unsaved changes are
    // only named in the main log.
    void CloseUnattended(const QString& reason);
    // Opens the parameter as a project when it names an existing project file; else nothing.
    void ProcessCmdLineParameter(const QString& parameter);
    // Another start of the program handed its parameters over.
    void ReceiveParameters(const QStringList& parameters);

    int ProjectListWidth() const;
    int LogPanelHeight() const { return FLogPanelHeight; }
    void SetProjectListWidth(int width);
    void SetLogPanelHeight(int height);

signals:
    void OperatingModeChanged(int mode);
    // Posted after the notice was logged and has returned.
    void DrivesArrived(const QStringList& mountPoints);
    void DrivesRemoved(const QStringList& mountPoints);
    // A project file to open, from the command line, another start or a drop.
    void OpenProjectFromFile(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents(IProjectListHost& projectHost, IVolumeServices& volumes, const QString& version);
    QAction* CreateAction(const QString& name, const QString& caption, const QString& hint);
    void FastCopyModeActionExecute();
    void FastVerifyModeActionExecute();
    void SettingsActionExecute();
    void HelpActionExecute();
    void SelectMode(int mode, QAction* action);
    void VolumesChanged(const QStringList& mountPoints, bool arrived);
    void MainLogLineAdded(const QString& line);
    void ChangeLogMemo(const std::function<void()>& change);
    void SetLogMemoFrozen(bool frozen);
    void RestoreLayout();
    void StoreLayout();
    void Splitter1Moved();
    void Splitter2Moved();
    bool FormCloseQuery();
    void FollowDeviceLog(TDriveFrame* frame);
    void ShowOverallProgress(bool active, int percent);

    QFrame* MenuPanel;
    QToolButton* StandardModeButton;
    QToolButton* FastCopyModeButton;
    QToolButton* FastVerifyModeButton;
    QToolButton* SettingsButton;
    QToolButton* HelpButton;
    QSplitter* Splitter2;
    QSplitter* Splitter1;
    TProjectListFrame* ProjectListFrame1;
    TDriveListFrame* DriveListFrame1;
    QFrame* LogPanel;
    QFrame* LogHeaderPanel;
    QLabel* LogHeaderLabel;
    QToolButton* LogCloseButton;
    QPlainTextEdit* LogMemo;
    QActionGroup* ModeGroup;
    QAction* StandardModeAction;
    QAction* FastCopyModeAction;
    QAction* FastVerifyModeAction;
    QAction* SettingsAction;
    QAction* HelpAction;

    std::unique_ptr<IDeviceEvents> FDeviceEvents;
    std::unique_ptr<TMainDestinationHost> FDestinationHost;
    std::unique_ptr<TDriveListDestinations> FProjectDestinations;
    IDestinationJobs* FDestinationJobs = nullptr;
    // The row whose device log the log panel shows; null for the main log.
    QPointer<TDriveFrame> LogDriveFrame;
    QList<QMetaObject::Connection> FLogConnections;
    bool fFreezeLogMemo = false;
    bool FLayoutRestored = false;
    bool FClosingUnattended = false;
    int FLogPanelHeight = 74;
};
