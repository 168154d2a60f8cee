/*
 * Implements the desktop program's main window. A menu strip of mode, settings and help buttons
 * sits above a horizontal splitter holding the project list and the destination list, which in
 * turn sits above a log panel that starts hidden. The window connects device events, main log
 * lines and drive list signals to the panels. The operating mode (0 standard, 1 fast copy, 2 fast
 * verify) is kept in Settings and mirrored in the checked button, the colours and the enabled
 * actions. Geometry and splitter sizes are stored in the settings file, and the layout is restored
 * on first show. Closing asks the project list first, then confirms stopping running jobs and
 * waits for the workers while events keep running.
 */
#include "MainCopyForm.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "DestinationBridge.h"
#include "DestinationJobs.h"
#include "DriveList.h"
#include "DriveListFrame.h"
#include "IDeviceEvents.h"
#include "RunReport.h"
#include "MainFormLayout.h"
#include "SettingsForm.h"
#include "MainLog.h"
#include "OpenProjects.h"
#include "ProjectFile.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "QelApplication.h"
#include "QelFormat.h"
#include "QelIniFiles.h"
#include "QelMsgDlg.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "VelmoAbout.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "VolumeNotice.h"

namespace {

// Section of the settings file that holds the layout keys.
const QString LayoutSection = QStringLiteral("MainCopyForm");
// Also the width of the square settings and help buttons. Each button is 4 px shorter than the
// strip.
constexpr int MenuPanelHeight = 31;
// Also the threshold in Splitter2Moved: dragging the log panel to this height or less hides it.
constexpr int LogHeaderHeight = 20;
// Longest single wait between checks in ForceShutdownAllThreads.
constexpr int ShutdownPollMs = 400;
// Total time a close waits for the workers to stop: 20 s.
constexpr int CloseWaitMs = 20000;

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill the Window colour is not painted behind the widget.
    widget->setAutoFillBackground(true);
}

QToolButton* CreateButton(QWidget* parent, const QString& name, QAction* action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The button takes its text, icon, tooltip, checked state and enabling from the action.
    button->setDefaultAction(action);
    button->setFixedHeight(MenuPanelHeight - 4);
    return button;
}

} // namespace

TMainCopyForm::TMainCopyForm(std::unique_ptr<IDeviceEvents> deviceEvents, IProjectListHost& projectHost,
                             IVolumeServices& volumes, const QString& version, QWidget* parent)
    : QWidget(parent), FDeviceEvents(std::move(deviceEvents)) {
    setObjectName(QStringLiteral("MainCopyForm"));
    setWindowTitle(ApplicationTitle());
    setMinimumSize(762, 300);
    resize(984, 661);
    setAcceptDrops(true);
    CreateComponents(projectHost, volumes, version);
    // The frames are initialised only once the host, the destinations and the list exist.
    DriveListFrame1->List().InitialiseFrames();
    // Drops and command-line parameters both emit this signal, so every file opened from outside
    // takes the same path into the project list.
    connect(this, &TMainCopyForm::OpenProjectFromFile, ProjectListFrame1,
            [this](const QString& fileName) { ProjectListFrame1->OpenProjectFromFile(fileName); });
    connect(ProjectListFrame1, &TProjectListFrame::StandardModeRequested, this,
            &TMainCopyForm::SetStandardMode);

    // Without device events the window gets no volume notices at all.
    if (FDeviceEvents) {
        connect(FDeviceEvents.get(), &IDeviceEvents::VolumesArrived, this,
                [this](const QStringList& mountPoints) { VolumesChanged(mountPoints, true); });
        connect(FDeviceEvents.get(), &IDeviceEvents::VolumesRemoved, this,
                [this](const QStringList& mountPoints) { VolumesChanged(mountPoints, false); });
        connect(FDeviceEvents.get(), &IDeviceEvents::MountFailed, this,
                [](const QString& device, const QString& reason) {
                    // Logged as "Mount <device> [FAILED] - <reason>".
                    AddMainLog(QStringLiteral("Mount ") + device + QStringLiteral(" [FAILED] - ") + reason);
                });
    }
    if (MainLog())
        connect(MainLog(), &TMainLog::LineAdded, this, &TMainCopyForm::MainLogLineAdded);
    // An application-wide filter, so that eventFilter sees ApplicationDeactivate.
    qApp->installEventFilter(this);

    // Colours and language are applied last, since both reach into the panels.
    UpdateColors();
    UpdateLanguage();
}

TMainCopyForm::~TMainCopyForm() {
    // Removed first, so that no event is filtered by a half-destroyed window.
    qApp->removeEventFilter(this);
    // The rows call their host while they go, and the panels ask the rows: the destination
    // list goes first, while the host and the project list still exist.
    FollowDeviceLog(nullptr);
    ProjectListFrame1->SetShuttingDown();
    // The panels stop asking the rows before the rows go.
    ProjectListFrame1->SetDestinations(nullptr);
    // From here on, AnyJobRunning reports false.
    FDestinationJobs = nullptr;
    // Deleted explicitly, ahead of the children QWidget's destructor would delete later.
    delete DriveListFrame1;
}

void TMainCopyForm::CreateComponents(IProjectListHost& projectHost, IVolumeServices& volumes,
                                     const QString& version) {
    // F8 and F9 select the first two modes. Fast Verify has no shortcut.
    StandardModeAction = CreateAction(QStringLiteral("StandardModeAction"), QStringLiteral("Standard Mode"),
                                      QStringLiteral("Manually connect each drive to any project"));
    StandardModeAction->setShortcut(Qt::Key_F8);
    FastCopyModeAction = CreateAction(QStringLiteral("FastCopyModeAction"), QStringLiteral("Fast Copy Mode"),
                                      QStringLiteral("Automatically copy one project to all drives"));
    FastCopyModeAction->setShortcut(Qt::Key_F9);
    FastVerifyModeAction =
        CreateAction(QStringLiteral("FastVerifyModeAction"), QStringLiteral("Fast Verify Mode"),
                     QStringLiteral("Automatically verify one project against all drives"));
    SettingsAction = CreateAction(QStringLiteral("SettingsAction"), QStringLiteral("Settings"),
                                  QStringLiteral("Update application settings"));
    SettingsAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    // Uses the theme's icon if there is one, otherwise a standard style icon.
    SettingsAction->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system"),
                                             style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    HelpAction = CreateAction(QStringLiteral("HelpAction"), QStringLiteral("Help"),
                              QStringLiteral("Get help about this program"));
    HelpAction->setShortcut(Qt::Key_F1);
    HelpAction->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    connect(SettingsAction, &QAction::triggered, this, &TMainCopyForm::SettingsActionExecute);
    connect(HelpAction, &QAction::triggered, this, &TMainCopyForm::HelpActionExecute);

    // An exclusive group: checking one mode unchecks the others.
    ModeGroup = new QActionGroup(this);
    for (QAction* action : {StandardModeAction, FastCopyModeAction, FastVerifyModeAction}) {
        action->setCheckable(true);
        ModeGroup->addAction(action);
    }
    StandardModeAction->setChecked(true);
    // Standard mode is set at once. The two fast modes go through handlers that may refuse and
    // fall back.
    connect(StandardModeAction, &QAction::triggered, this, &TMainCopyForm::SetStandardMode);
    connect(FastCopyModeAction, &QAction::triggered, this, &TMainCopyForm::FastCopyModeActionExecute);
    connect(FastVerifyModeAction, &QAction::triggered, this, &TMainCopyForm::FastVerifyModeActionExecute);

    MenuPanel = new QFrame(this);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    MenuPanel->setFixedHeight(MenuPanelHeight);
    auto* menuLayout = new QHBoxLayout(MenuPanel);
    menuLayout->setContentsMargins(2, 2, 2, 2);
    menuLayout->setSpacing(2);
    StandardModeButton = CreateButton(MenuPanel, QStringLiteral("StandardModeButton"), StandardModeAction);
    StandardModeButton->setFixedWidth(159);
    FastCopyModeButton = CreateButton(MenuPanel, QStringLiteral("FastCopyModeButton"), FastCopyModeAction);
    FastCopyModeButton->setFixedWidth(159);
    FastVerifyModeButton =
        CreateButton(MenuPanel, QStringLiteral("FastVerifyModeButton"), FastVerifyModeAction);
    FastVerifyModeButton->setFixedWidth(169);
    SettingsButton = CreateButton(MenuPanel, QStringLiteral("SettingsButton"), SettingsAction);
    SettingsButton->setFixedWidth(MenuPanelHeight);
    SettingsButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    HelpButton = CreateButton(MenuPanel, QStringLiteral("HelpButton"), HelpAction);
    HelpButton->setFixedWidth(MenuPanelHeight);
    HelpButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    menuLayout->addWidget(StandardModeButton);
    menuLayout->addWidget(FastCopyModeButton);
    menuLayout->addWidget(FastVerifyModeButton);
    menuLayout->addStretch();
    menuLayout->addWidget(SettingsButton);
    menuLayout->addWidget(HelpButton);

    // Has no parent until the splitter takes it.
    ProjectListFrame1 = new TProjectListFrame(projectHost, volumes);
    // Its designed width; the width rule alone limits it afterwards.
    ProjectListFrame1->resize(223, ProjectListFrame1->height());
    // The host calls back into the window to reset the mode and to show overall progress.
    FDestinationHost = std::make_unique<TMainDestinationHost>(
        volumes, version, *ProjectListFrame1, [this] { SetStandardMode(); },
        [this](bool active, int percent) { ShowOverallProgress(active, percent); });
    DriveListFrame1 = new TDriveListFrame(*FDestinationHost);
    DriveListFrame1->setObjectName(QStringLiteral("DriveListFrame1"));
    FProjectDestinations =
        std::make_unique<TDriveListDestinations>(DriveListFrame1->List(), *ProjectListFrame1);
    ProjectListFrame1->SetDestinations(FProjectDestinations.get());
    // The default source of running jobs. SetDestinationJobs may replace it.
    FDestinationJobs = &DriveListFrame1->List();
    auto* recorder =
        new TRunRecorder(DriveListFrame1->List(), TRunReport(RunReportFileName(Settings())), this);
    connect(recorder, &TRunRecorder::ReportFailed, this, [](const QString& reason) { AddMainLog(reason); });
    connect(DriveListFrame1, &TDriveListFrame::ShowMainLogRequested, this, [this] { ShowDeviceLog(); });
    connect(DriveListFrame1, &TDriveListFrame::ShowDeviceLogRequested, this,
            [this](TDriveFrame* frame) { ShowDeviceLog(frame); });
    connect(&DriveListFrame1->List(), &TDriveList::FrameRemoving, this,
            [this](TDriveFrame* frame) { HideDeviceLog(frame); });
    // On arrival, drive types are updated before frames are made. On removal, frames go first and
    // types are updated afterwards.
    connect(this, &TMainCopyForm::DrivesArrived, this, [this](const QStringList& mountPoints) {
        DriveListFrame1->List().UpdateAllDriveTypes();
        DriveListFrame1->List().InitFrames(mountPoints);
    });
    connect(this, &TMainCopyForm::DrivesRemoved, this, [this](const QStringList& mountPoints) {
        DriveListFrame1->List().RemoveFrames(mountPoints);
        DriveListFrame1->List().UpdateAllDriveTypes();
    });

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged shut.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(ProjectListFrame1);
    Splitter1->addWidget(DriveListFrame1);
    // Extra width goes to the destination list. The project list keeps its own.
    Splitter1->setStretchFactor(1, 1);

    LogPanel = new QFrame;
    LogPanel->setObjectName(QStringLiteral("LogPanel"));
    auto* logLayout = new QVBoxLayout(LogPanel);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->setSpacing(0);
    LogHeaderPanel = new QFrame(LogPanel);
    LogHeaderPanel->setObjectName(QStringLiteral("LogHeaderPanel"));
    LogHeaderPanel->setFixedHeight(LogHeaderHeight);
    auto* headerLayout = new QHBoxLayout(LogHeaderPanel);
    headerLayout->setContentsMargins(4, 0, 0, 0);
    headerLayout->setSpacing(0);
    LogHeaderLabel = new QLabel(LogHeaderPanel);
    LogHeaderLabel->setObjectName(QStringLiteral("LogHeaderLabel"));
    QFont headerFont = LogHeaderLabel->font();
    headerFont.setPointSize(10);
    LogHeaderLabel->setFont(headerFont);
    LogCloseButton = new QToolButton(LogHeaderPanel);
    LogCloseButton->setObjectName(QStringLiteral("LogCloseButton"));
    LogCloseButton->setFixedSize(LogHeaderHeight, LogHeaderHeight);
    LogCloseButton->setAutoRaise(true);
    LogCloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    LogCloseButton->setToolTip(QStringLiteral("Close Log Window"));
    connect(LogCloseButton, &QToolButton::clicked, this, [this] { HideDeviceLog(); });
    headerLayout->addWidget(LogHeaderLabel, 1);
    headerLayout->addWidget(LogCloseButton);
    LogMemo = new QPlainTextEdit(LogPanel);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setFrameShape(QFrame::NoFrame);
    LogMemo->setReadOnly(true);
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Shown until a log is first opened, when ShowDeviceLog replaces it.
    LogMemo->setPlainText(QStringLiteral("ERROR LOG:\n"));
    // Focus on the memo freezes its scrolling (see eventFilter).
    LogMemo->installEventFilter(this);
    logLayout->addWidget(LogHeaderPanel);
    logLayout->addWidget(LogMemo, 1);

    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(LogPanel);
    Splitter2->setStretchFactor(0, 1);
    // Only the log pane can collapse. Splitter2Moved hides it once it is dragged small enough.
    Splitter2->setCollapsible(0, false);
    // Hidden at start. UpdateLanguage shows it when Debug is above 0.
    LogPanel->hide();
    connect(Splitter1, &QSplitter::splitterMoved, this, &TMainCopyForm::Splitter1Moved);
    connect(Splitter2, &QSplitter::splitterMoved, this, &TMainCopyForm::Splitter2Moved);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MenuPanel);
    layout->addWidget(Splitter2, 1);
}

QAction* TMainCopyForm::CreateAction(const QString& name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // Added to the window so that its shortcuts work anywhere in the window.
    addAction(action);
    return action;
}

void TMainCopyForm::SetDestinationJobs(IDestinationJobs* jobs) {
    // Null makes AnyJobRunning false and ForceShutdownAllThreads do nothing.
    FDestinationJobs = jobs;
}

void TMainCopyForm::SetFormatRunner(IFormatRunner& runner) {
    // Only a pointer is kept: the runner must outlive the host.
    FDestinationHost->SetFormatRunner(&runner);
}

void TMainCopyForm::SetProbeDevices(IProbeDevices& devices) {
    FDestinationHost->SetProbeDevices(&devices);
}

// ---- Log panel

void TMainCopyForm::ShowDeviceLog(TDriveFrame* frame) {
    // Follows the frame first, so the caption and later lines belong to it.
    FollowDeviceLog(frame);
    UpdateDeviceLogCaption();
    if (frame == nullptr) {
        // A null frame shows the main log's lines, or nothing if there is no main log.
        InitLogMemo(MainLog() ? MainLog()->Lines().join(u'\n') : QString());
    } else {
        QStringList lines = frame->DeviceLog();
        if (frame->ShowErrorsOnly())
            lines.removeIf([](const QString& line) { return line.contains(QLatin1String("[OK]")); });
        InitLogMemo(lines.join(u'\n'));
    }
    LogPanel->show();
    // Sized after showing, because SetLogPanelHeight changes the splitter only while the panel is
    // shown.
    SetLogPanelHeight(FLogPanelHeight);
    SettingsFile().WriteInteger(LayoutSection, QStringLiteral("HSplitter"), FLogPanelHeight);
}

void TMainCopyForm::HideDeviceLog(TDriveFrame* frame) {
    // Only the row being shown can hide the panel, so removing another row leaves it open. A null
    // frame hides the panel whatever it shows.
    if (frame != nullptr && frame != LogDriveFrame)
        return;
    FollowDeviceLog(nullptr);
    LogPanel->hide();
}

// The memo follows the shown row's device log as it grows.
void TMainCopyForm::FollowDeviceLog(TDriveFrame* frame) {
    // The previous row's connections go first, so only one row feeds the memo.
    for (const QMetaObject::Connection& connection : FLogConnections)
        disconnect(connection);
    FLogConnections.clear();
    LogDriveFrame = frame;
    // With no row followed, MainLogLineAdded feeds the memo instead.
    if (frame == nullptr)
        return;
    FLogConnections << connect(frame, &TDriveFrame::LogLineAdded, this, &TMainCopyForm::AddLogMemo)
                    << connect(frame, &TDriveFrame::LogLastLineAppended, this, &TMainCopyForm::UpdateLogMemo)
                    << connect(frame, &TDriveFrame::LogLastLineRemoved, this, &TMainCopyForm::RemoveLogMemo)
                    << connect(frame, &TDriveFrame::LogReset, this, &TMainCopyForm::InitLogMemo);
}

bool TMainCopyForm::LogShown() const {
    return !LogPanel->isHidden();
}

void TMainCopyForm::UpdateDeviceLogCaption() {
    // The caption text is filled with the row's drive, or with the application title for the main
    // log.
    LogHeaderLabel->setText(QelFormat(GetObjectText(QStringLiteral("MainCopyForm.LogHeaderPanel")),
                                      {LogDriveFrame ? LogDriveFrame->Drive() : ApplicationTitle()}));
}

void TMainCopyForm::InitLogMemo(const QString& text) {
    // A fresh text unfreezes the memo, so it scrolls to the end.
    SetLogMemoFrozen(false);
    LogMemo->setPlainText(text);
    LogMemo->moveCursor(QTextCursor::End);
}

void TMainCopyForm::AddLogMemo(const QString& text) {
    ChangeLogMemo([&] { LogMemo->appendPlainText(text); });
}

void TMainCopyForm::UpdateLogMemo(const QString& text) {
    ChangeLogMemo([&] {
        QTextCursor cursor(LogMemo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        // Replaces the last line with itself, a space and the trimmed text. For example, "Copy
        // file" and "  [OK] " give "Copy file [OK]".
        cursor.insertText(cursor.selectedText() + u' ' + text.trimmed());
    });
}

void TMainCopyForm::RemoveLogMemo() {
    ChangeLogMemo([&] {
        QTextCursor cursor(LogMemo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        // Takes the line break before the last line with it.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        // On a single-line memo there is no line break to take, and only the line's text goes.
        cursor.removeSelectedText();
    });
}

QString TMainCopyForm::LogMemoText() const {
    return LogMemo->toPlainText();
}

void TMainCopyForm::ChangeLogMemo(const std::function<void()>& change) {
    QScrollBar* bar = LogMemo->verticalScrollBar();
    // The scroll position from before the change, kept for a frozen memo.
    const int kept = bar->value();
    change();
    // While the operator reads or selects in the log, new lines must not move the text.
    if (fFreezeLogMemo)
        bar->setValue(kept);
    else
        bar->setValue(bar->maximum());
}

void TMainCopyForm::SetLogMemoFrozen(bool frozen) {
    fFreezeLogMemo = frozen;
    QPalette palette = LogMemo->palette();
    palette.setColor(QPalette::Base,
                     frozen ? QColor(255, 235, 205) : QApplication::palette().color(QPalette::Base));
    LogMemo->setPalette(palette);
}

void TMainCopyForm::MainLogLineAdded(const QString& line) {
    // Main log lines reach the memo only while the panel shows the main log.
    if (LogShown() && !LogDriveFrame)
        AddLogMemo(line);
}

// ---- Operating modes

void TMainCopyForm::SetStandardMode() {
    AddMainLog(QStringLiteral("Standard Mode selected"));
    SelectMode(0, StandardModeAction);
}

void TMainCopyForm::SetFastCopyMode() {
    AddMainLog(QStringLiteral("Fast Copy Mode selected"));
    SelectMode(1, FastCopyModeAction);
}

void TMainCopyForm::SetFastVerifyMode() {
    AddMainLog(QStringLiteral("Fast Verify Mode selected"));
    SelectMode(2, FastVerifyModeAction);
}

void TMainCopyForm::SettingsActionExecute() {
    AddMainLog(QStringLiteral("Settings selected"));
    // A cancelled dialog changes nothing and logs nothing more.
    if (!RunSettingsDialog(this))
        return;
    // The language may have changed: every text on screen takes it at once.
    UpdateLanguage();
    // The lists and drive states are rebuilt with the new settings.
    ProjectListFrame1->UpdateSourceLists();
    DriveListFrame1->List().UpdateAllDriveStates();
    UpdateDeviceLogCaption();
    AddMainLog(QStringLiteral("Application Settings updated - ") +
               SettingsSummary(Settings(), CurrentLanguage()));
}

void TMainCopyForm::HelpActionExecute() {
    AddMainLog(QStringLiteral("Help selected"));
    // Modal: returns when the about box is closed.
    TAboutForm about(TAboutFiles::FromApplication(), this);
    about.exec();
}

void TMainCopyForm::SelectMode(int mode, QAction* action) {
    // The mode index is stored in the settings.
    Settings().OperatingMode = mode;
    // Checks the action even when the mode is set from code, for example on deactivation.
    action->setChecked(true);
    // Project editing and adding folders or images stay enabled only in standard mode.
    ProjectListFrame1->SetProjectActionsEnabled(mode == 0);
    DriveListFrame1->AddFolderAction->setEnabled(mode == 0);
    DriveListFrame1->AddImageAction->setEnabled(mode == 0);
    UpdateColors();
    DriveListFrame1->List().OperatingModeChanged(mode);
    // The drive list is told first; then the signal goes to other listeners.
    emit OperatingModeChanged(mode);
}

void TMainCopyForm::FastCopyModeActionExecute() {
    // Pressing the active fast copy button again returns to standard mode.
    if (Settings().OperatingMode == 1)
        SetStandardMode();
    else if (OpenProjects().Items().size() != 1) {
        ShowErrorMesg(2002);
        SetStandardMode();
    } else if (ConfirmOkCancel(2003))
        SetFastCopyMode();
    else
        SetStandardMode();
}

void TMainCopyForm::FastVerifyModeActionExecute() {
    if (Settings().OperatingMode == 2)
        SetStandardMode();
    else if (OpenProjects().Items().size() != 1) {
        ShowErrorMesg(2002);
        SetStandardMode();
    } else
        SetFastVerifyMode();
}

void TMainCopyForm::UpdateColors() {
    // The light colour goes to the menu strip and the drive list, the deep colour to the log
    // header and the drive list.
    const TModeColors colours = ModeColors(Settings().OperatingMode);
    SetBackground(MenuPanel, colours.Light);
    ProjectListFrame1->UpdateColors();
    DriveListFrame1->SetColors(colours.Light, colours.Deep);
    SetBackground(LogHeaderPanel, colours.Deep);
}

void TMainCopyForm::UpdateLanguage() {
    TranslateComponent(this);
    ProjectListFrame1->UpdateLanguage();
    DriveListFrame1->UpdateLanguage();
    UpdateDeviceLogCaption();
    // Reopens the log in debug mode or while it is shown, so its text is rebuilt in the new
    // language.
    if (Settings().Debug > 0 || LogShown())
        ShowDeviceLog(LogDriveFrame);
}

// ---- Volumes

void TMainCopyForm::VolumesChanged(const QStringList& mountPoints, bool arrived) {
    // Each mount point's notice is logged at once. The drive list changes later.
    for (const QString& mountPoint : mountPoints)
        AddMainLog(VolumeNoticeText(DriveListFrame1->List(), mountPoint, arrived));
    // Acting later lets the system finish its own handling of the device first.
    QTimer::singleShot(0, this, [this, mountPoints, arrived] {
        // mountPoints and arrived were copied into the lambda, since it runs after this call
        // returns.
        if (arrived)
            emit DrivesArrived(mountPoints);
        else
            emit DrivesRemoved(mountPoints);
    });
}

// For example, active at 42 gives "<title> - 42%". Inactive restores the plain title.
void TMainCopyForm::ShowOverallProgress(bool active, int percent) {
    // The window's title stands in for a taskbar's progress bar.
    setWindowTitle(active ? ApplicationTitle() + QStringLiteral(" - ") + QString::number(percent) + u'%'
                          : ApplicationTitle());
}

// ---- Layout

int TMainCopyForm::ProjectListWidth() const {
    return ProjectListFrame1->width();
}

void TMainCopyForm::SetProjectListWidth(int width) {
    // Clamped against the window's width. The other pane's share is never negative.
    width = LimitProjectListWidth(width, this->width());
    const int rest = std::max(Splitter1->width() - Splitter1->handleWidth() - width, 0);
    Splitter1->setSizes({width, rest});
    // Resized as well, so ProjectListWidth reads the new width before the layout runs.
    ProjectListFrame1->resize(width, ProjectListFrame1->height());
}

void TMainCopyForm::SetLogPanelHeight(int height) {
    // Stored even while the panel is hidden, so the next ShowDeviceLog uses it.
    FLogPanelHeight = LimitLogPanelHeight(height, this->height(), MenuPanelHeight, LogHeaderHeight);
    if (LogShown()) {
        const int rest = std::max(Splitter2->height() - Splitter2->handleWidth() - FLogPanelHeight, 0);
        Splitter2->setSizes({rest, FLogPanelHeight});
    }
}

void TMainCopyForm::Splitter1Moved() {
    // value(0) gives 0 if the splitter reports no sizes.
    SetProjectListWidth(Splitter1->sizes().value(0));
    SettingsFile().WriteInteger(LayoutSection, QStringLiteral("Width"), width());
    SettingsFile().WriteInteger(LayoutSection, QStringLiteral("VSplitter"), ProjectListWidth());
}

void TMainCopyForm::Splitter2Moved() {
    const int shown = Splitter2->sizes().value(1);
    // Dragging the panel to the header's height or less hides it. FLogPanelHeight then keeps its
    // last value, and that value is stored.
    if (shown > LogHeaderHeight)
        SetLogPanelHeight(shown);
    else
        HideDeviceLog();
    SettingsFile().WriteInteger(LayoutSection, QStringLiteral("Height"), height());
    // Height and HSplitter are stored together, since resizeEvent scales the log height from this
    // pair.
    SettingsFile().WriteInteger(LayoutSection, QStringLiteral("HSplitter"), FLogPanelHeight);
}

void TMainCopyForm::RestoreLayout() {
    const TQelIniFile& file = SettingsFile();
    // A missing key falls back to the current geometry.
    const QRect stored(file.ReadInteger(LayoutSection, QStringLiteral("Left"), x()),
                       file.ReadInteger(LayoutSection, QStringLiteral("Top"), y()),
                       file.ReadInteger(LayoutSection, QStringLiteral("Width"), width()),
                       file.ReadInteger(LayoutSection, QStringLiteral("Height"), height()));
    // Kept within the screen's available area.
    const QRect limited = LimitWindowRect(stored, screen()->availableGeometry().size());
    move(limited.topLeft());
    resize(limited.size());
    SetProjectListWidth(file.ReadInteger(LayoutSection, QStringLiteral("VSplitter"), ProjectListWidth()));
    SetLogPanelHeight(file.ReadInteger(LayoutSection, QStringLiteral("HSplitter"), FLogPanelHeight));
    // The disabled drives are stored as one string.
    DriveListFrame1->List().SetDisabledDrives(
        file.ReadString(LayoutSection, QStringLiteral("DisabledDrives"), QString()));
}

void TMainCopyForm::StoreLayout() {
    TQelIniFile& file = SettingsFile();
    file.WriteInteger(LayoutSection, QStringLiteral("Left"), x());
    file.WriteInteger(LayoutSection, QStringLiteral("Top"), y());
    file.WriteInteger(LayoutSection, QStringLiteral("Width"), width());
    file.WriteInteger(LayoutSection, QStringLiteral("Height"), height());
    file.WriteInteger(LayoutSection, QStringLiteral("VSplitter"), ProjectListWidth());
    file.WriteInteger(LayoutSection, QStringLiteral("HSplitter"), FLogPanelHeight);
    file.WriteString(LayoutSection, QStringLiteral("DisabledDrives"),
                     DriveListFrame1->List().GetDisabledDrives());
}

void TMainCopyForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show restores the layout. Later shows keep the current one.
    if (FLayoutRestored)
        return;
    FLayoutRestored = true;
    RestoreLayout();
    ProjectListFrame1->UpdateCaption();
    AddMainLog(QStringLiteral("Application Settings - ") + SettingsSummary(Settings(), CurrentLanguage()));
}

void TMainCopyForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width rule is reapplied on every resize.
    SetProjectListWidth(ProjectListWidth());
    const TQelIniFile& file = SettingsFile();
    // The log height is derived from the stored log height, the stored window height and the new
    // window height.
    SetLogPanelHeight(ProportionalLogHeight(
        height(), file.ReadInteger(LayoutSection, QStringLiteral("HSplitter"), FLogPanelHeight),
        file.ReadInteger(LayoutSection, QStringLiteral("Height"), height())));
}

// ---- Events

bool TMainCopyForm::eventFilter(QObject* watched, QEvent* event) {
    // Switching away from the program returns it to standard mode.
    if (watched == qApp && event->type() == QEvent::ApplicationDeactivate)
        SetStandardMode();
    else if (watched == LogMemo && event->type() == QEvent::FocusIn)
        SetLogMemoFrozen(true);
    else if (watched == LogMemo && event->type() == QEvent::FocusOut)
        SetLogMemoFrozen(false);
    // No event is consumed: each one goes on to its target.
    return QWidget::eventFilter(watched, event);
}

// ---- Opening projects from outside

void TMainCopyForm::ProcessCmdLineParameter(const QString& parameter) {
    const QFileInfo info(parameter);
    // Only an existing file with a project name is opened, by its absolute path. Other parameters
    // are ignored.
    if (IsProjectFileName(parameter) && info.isFile())
        emit OpenProjectFromFile(info.absoluteFilePath());
}

void TMainCopyForm::ReceiveParameters(const QStringList& parameters) {
    // The window comes to the front before the files open.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    for (const QString& parameter : parameters)
        ProcessCmdLineParameter(parameter);
}

void TMainCopyForm::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted here. Only local files are used on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainCopyForm::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            emit OpenProjectFromFile(url.toLocalFile());
    event->acceptProposedAction();
}

// ---- Closing

bool TMainCopyForm::AnyJobRunning() const {
    return FDestinationJobs != nullptr && FDestinationJobs->AnyJobRunning();
}

bool TMainCopyForm::FormCloseQuery() {
    // The project list can refuse first, before any question about jobs.
    if (!ProjectListFrame1->OkToClose())
        return false;
    if (!AnyJobRunning())
        return true;
    // Declining error 2004's confirmation keeps the window open.
    if (!ConfirmYesNo(2004))
        return false;
    // The close goes ahead even if workers are still running when the wait ends.
    ForceShutdownAllThreads(CloseWaitMs);
    return true;
}

void TMainCopyForm::ForceShutdownAllThreads(int maxWaitMs) {
    if (FDestinationJobs == nullptr)
        return;
    // Asks every worker to stop, then polls until none runs or the deadline passes.
    FDestinationJobs->ShutDownAllThreads();
    const QDeadlineTimer deadline(maxWaitMs);
    // Events keep running while we wait: a stopping worker may still be blocked on a call into
    // this thread.
    while (AnyJobRunning() && !deadline.hasExpired()) {
        QEventLoop loop;
        // Each wait lasts at most 400 ms, shorter near the deadline. For example, 150 ms remaining
        // gives a 150 ms wait.
        QTimer::singleShot(std::min<qint64>(ShutdownPollMs, deadline.remainingTime()), &loop,
                           &QEventLoop::quit);
        // User input is held back, so the operator cannot act while the workers stop.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Nobody is there to answer, and the project files stay as the operator last saved them.
void TMainCopyForm::CloseUnattended(const QString& reason) {
    AddMainLog(reason + QStringLiteral(" received: ending as on closing the window"));
    // Unsaved projects are only logged, not saved.
    for (const TProjectFrame* frame : ProjectListFrame1->Frames())
        if (frame->GetProject()->Modified)
            AddMainLog(QStringLiteral("Project ") + frame->GetProject()->FProjectTitle +
                       QStringLiteral(" has changes that were not saved"));
    ForceShutdownAllThreads(CloseWaitMs);
    // Set before close(), so closeEvent skips FormCloseQuery.
    FClosingUnattended = true;
    close();
}

void TMainCopyForm::closeEvent(QCloseEvent* event) {
    // An unattended close skips every question.
    if (!FClosingUnattended && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The project list is marked as shutting down before the log stops following a row and the
    // layout is stored.
    ProjectListFrame1->SetShuttingDown();
    FollowDeviceLog(nullptr);
    StoreLayout();
    event->accept();
}
