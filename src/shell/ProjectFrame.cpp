/*
 * A panel for one open project in the project list. It creates and owns the project, keeps it
 * registered among the open projects while the panel lives, shows its title and a summary of
 * totals and options, and offers its commands as actions, most of them shown as buttons. Commands
 * on destination rows go through FDestinations, which may be null, in which case they do nothing.
 * ProjectIndicators decides which actions are enabled, and the panel colour follows CloseAction's
 * state, so UpdateProjectIndicators runs after each change of FLoading or of the destinations. The
 * panel can be dragged onto rows, and rows dropped on it are attached to the project.
 */
#include "ProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "DriveUtils.h"
#include "MainFormLayout.h"
#include "MainLog.h"
#include "OpenProjects.h"
#include "OptionsSummary.h"
#include "PlanTotals.h"
#include "ProjectDestinations.h"
#include "ProjectListHost.h"
#include "ProjectListRules.h"
#include "QelMsgDlg.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Pixel layout for resizeEvent inside the fixed PanelHeight: a focus bar at the top, a title row
// CloseButtonSize high, then the summary, then two rows of buttons at the bottom, each
// ButtonHeight high with 2 px gaps.
constexpr int PanelHeight = 170;
constexpr int ButtonHeight = 25;
constexpr int CloseButtonSize = 20;
constexpr int ExploreButtonSize = 25;
constexpr int FocusBarHeight = 3;
// Each timer tick flips the panel between the deep mode colour and its normal colour.
constexpr int FlashIntervalMs = 160;
constexpr int DragDistance = 5;
// The panel colour that UpdateProjectColor chooses whenever CloseAction is disabled.
const QColor ExecutingColour(255, 184, 96);
// Goes before the summary HTML, and again between its totals and its options.
const QString Paragraph = QStringLiteral("<p style=\"margin:0 2px 4px 7px\">");

// Fixed disks and RAM disks share the hard-disk icon; any other type gets a plain folder icon.
QIcon DriveTypeIcon(const QStyle* style, quint16 driveType) {
    switch (driveType) {
    case dtRemovable:
        return style->standardIcon(QStyle::SP_DriveFDIcon);
    case dtRemote:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case dtCDROM:
        return style->standardIcon(QStyle::SP_DriveCDIcon);
    case dtFixed:
    case dtRAMDisk:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    default:
        return style->standardIcon(QStyle::SP_DirIcon);
    }
}

} // namespace

// The project is created from the title and registered by raw pointer in the open-projects list,
// and the destructor removes it. With a non-empty dir, that folder is added as a file spec and the
// source list is built before the controls are first filled.
TProjectFrame::TProjectFrame(IProjectListHost& host, IVolumeServices& volumes,
                             IProjectDestinations* destinations, const QString& title, const QString& dir,
                             const QString& volume, QWidget* parent)
    : QFrame(parent), FHost(host), FVolumes(volumes), FDestinations(destinations),
      FProject(std::make_shared<TVelmoProject>(title)) {
    SetTranslationOwner(this);
    CreateComponents();
    TranslateComponent(this);
    OpenProjects().Add(FProject.get());
    FProject->FDriveVolume = CleanVolumeLabel(volume, QString(), true);
    if (!dir.isEmpty()) {
        FProject->FInitializeDrive = 3;
        FProject->AddFileSpec(dir, QString(), QString());
        FProject->UpdateSourceList();
    }
    LoadProjectControls();
}

TProjectFrame::~TProjectFrame() {
    // This runs before the FProject member is destroyed, so the list drops the pointer while this
    // panel's reference still keeps the project alive.
    OpenProjects().Remove(FProject.get());
}

// The actions are made first because each button takes one as its default action and mirrors its
// caption, icon and enabled state. Attach, Copy and Cancel stay disabled until
// UpdateProjectIndicators runs.
void TProjectFrame::CreateComponents() {
    setFixedHeight(PanelHeight);
    setAcceptDrops(true);

    CloseAction = CreateAction(QStringLiteral("CloseAction"), QStringLiteral("Close project"),
                               QStringLiteral("Close project"));
    CloseAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    CloseAction->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    EditAction = CreateAction(QStringLiteral("EditAction"), QStringLiteral("&Edit"),
                              QStringLiteral("Edit files and options for this project"));
    SaveAction =
        CreateAction(QStringLiteral("SaveAction"), QStringLiteral("&Save"), QStringLiteral("Save project"));
    PrintAction = CreateAction(QStringLiteral("PrintAction"), QStringLiteral("&Print"),
                               QStringLiteral("Print project"));
    AttachAction = CreateAction(QStringLiteral("AttachAction"), QStringLiteral("A&ttach All"),
                                QStringLiteral("Connect all unconnected drives to this project"));
    AttachAction->setEnabled(false);
    DetachAction = CreateAction(QStringLiteral("DetachAction"), QStringLiteral("Detach All"),
                                QStringLiteral("Disconnect all connected drives from this project"));
    CopyAction = CreateAction(QStringLiteral("CopyAction"), QStringLiteral("Cop&y All"),
                              QStringLiteral("Copy to all drives attached to this project"));
    CopyAction->setEnabled(false);
    CancelAction = CreateAction(QStringLiteral("CancelAction"), QStringLiteral("Cance&l All"),
                                QStringLiteral("Cancel copying on all drives attached to this project"));
    CancelAction->setEnabled(false);
    ExploreAction = CreateAction(QStringLiteral("ExploreAction"), QStringLiteral("Explore Folder"),
                                 QStringLiteral("Open in Explorer"));
    ExploreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // The shortcuts (Ctrl+F4, Ctrl+E) fire only while focus is inside this frame, so when there
    // are several project panels only the focused one reacts.
    for (QAction* action : actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(CloseAction, &QAction::triggered, this, &TProjectFrame::CloseActionExecute);
    connect(EditAction, &QAction::triggered, this, &TProjectFrame::EditActionExecute);
    connect(SaveAction, &QAction::triggered, this, &TProjectFrame::SaveActionExecute);
    connect(PrintAction, &QAction::triggered, this, &TProjectFrame::PrintActionExecute);
    connect(AttachAction, &QAction::triggered, this, &TProjectFrame::AttachActionExecute);
    connect(DetachAction, &QAction::triggered, this, &TProjectFrame::DetachActionExecute);
    connect(CopyAction, &QAction::triggered, this, &TProjectFrame::CopyActionExecute);
    connect(CancelAction, &QAction::triggered, this, &TProjectFrame::CancelActionExecute);
    connect(ExploreAction, &QAction::triggered, this, &TProjectFrame::ExploreActionExecute);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // Strong focus lets a click or Tab focus the panel; eventFilter then shows or hides
    // FocusIndicator.
    Panel1->setFocusPolicy(Qt::StrongFocus);
    Panel1->setAutoFillBackground(true);
    Panel1->installEventFilter(this);

    FocusIndicator = new QFrame(Panel1);
    FocusIndicator->setObjectName(QStringLiteral("FocusIndicator"));
    FocusIndicator->setAutoFillBackground(true);
    QPalette bar = FocusIndicator->palette();
    bar.setColor(QPalette::Window, QApplication::palette().color(QPalette::Highlight));
    FocusIndicator->setPalette(bar);
    FocusIndicator->hide();

    TitleLabel = new QLabel(Panel1);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    // A title is the operator's text, never markup.
    TitleLabel->setTextFormat(Qt::PlainText);
    // Presses on the title also reach eventFilter, so clicking the title focuses the panel and can
    // start a drag.
    TitleLabel->installEventFilter(this);

    ProjectInfoHtml = new QTextBrowser(Panel1);
    ProjectInfoHtml->setObjectName(QStringLiteral("ProjectInfoHtml"));
    ProjectInfoHtml->setFrameShape(QFrame::NoFrame);
    ProjectInfoHtml->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ProjectInfoHtml->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ProjectInfoHtml->document()->setDocumentMargin(0);
    ProjectInfoHtml->setFocusPolicy(Qt::NoFocus);
    // The viewport gets the same filter. Because drops are off on it and on the viewer, a row
    // dragged over the summary goes to this frame's drag handlers.
    ProjectInfoHtml->viewport()->installEventFilter(this);
    ProjectInfoHtml->viewport()->setAcceptDrops(false);
    ProjectInfoHtml->setAcceptDrops(false);

    CloseButton = CreateButton(QStringLiteral("CloseButton"), CloseAction);
    CloseButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    CloseButton->setAutoRaise(true);
    CloseButton->setFixedSize(CloseButtonSize, CloseButtonSize);
    ExploreButton = CreateButton(QStringLiteral("ExploreButton"), ExploreAction);
    ExploreButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ExploreButton->setAutoRaise(true);
    ExploreButton->setFixedSize(ExploreButtonSize, ExploreButtonSize);
    EditButton = CreateButton(QStringLiteral("EditButton"), EditAction);
    SaveButton = CreateButton(QStringLiteral("SaveButton"), SaveAction);
    PrintButton = CreateButton(QStringLiteral("PrintButton"), PrintAction);
    AttachButton = CreateButton(QStringLiteral("AttachButton"), AttachAction);
    CopyButton = CreateButton(QStringLiteral("CopyButton"), CopyAction);
    CancelButton = CreateButton(QStringLiteral("CancelButton"), CancelAction);

    FlashTimer = new QTimer(this);
    FlashTimer->setObjectName(QStringLiteral("FlashTimer"));
    connect(FlashTimer, &QTimer::timeout, this, &TProjectFrame::FlashTimerTimer);
}

// Adding the action to the frame makes its shortcut work here and puts it in actions() for the
// shortcut-context loop.
QAction* TProjectFrame::CreateAction(const QString& name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    addAction(action);
    return action;
}

QToolButton* TProjectFrame::CreateButton(const QString& name, QAction* action) {
    auto* button = new QToolButton(Panel1);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setFixedHeight(ButtonHeight);
    return button;
}

// Null is allowed. The indicators depend on the destinations, so they are recomputed at once.
void TProjectFrame::SetDestinations(IProjectDestinations* destinations) {
    FDestinations = destinations;
    UpdateProjectIndicators();
}

QString TProjectFrame::TitleText() const {
    return TitleLabel->text();
}

// ---- Content

void TProjectFrame::LoadProjectControls() {
    // The summary is built twice from the same totals: plain text for the accessible description,
    // and highlighted HTML for the viewer, which is kept in FDescriptionHtml. While FLoading is
    // set, a fixed message from GetMesg replaces both.
    TVelmoProject& project = *FProject;
    TitleLabel->setText(project.FProjectTitle);
    // The title is escaped and laid out with pre spacing, so markup characters and runs of spaces
    // show as typed.
    TitleLabel->setToolTip(QStringLiteral("<p style=\"white-space:pre\">") +
                           project.FProjectTitle.toHtmlEscaped() + QStringLiteral("</p>"));
    QString plain;
    if (FLoading) {
        plain = GetMesg(1811);
        FDescriptionHtml = plain;
    } else {
        const auto totals = [&project](bool highlight) {
            return PlanTotalsText(project.TargetFileCount(), project.FTargetDirCount, project.FDuplicateCount,
                                  project.FExcludedCount, project.TargetFileSize(), 0, highlight, false);
        };
        plain = totals(false) + QStringLiteral(".\r\n") +
                ProjectOptionsSummaryWithReports(project, {false, false});
        FDescriptionHtml =
            totals(true) + Paragraph + ProjectOptionsSummaryWithReports(project, {true, false});
    }
    Panel1->setAccessibleName(project.FProjectTitle);
    Panel1->setAccessibleDescription(project.FProjectTitle + QStringLiteral(".\r\n") + plain);
    ProjectInfoHtml->setHtml(Paragraph + FDescriptionHtml);

    // Explore applies only when there is exactly one file spec and that spec names a source
    // folder. The icon then follows that folder's drive type.
    const bool oneFolder =
        project.FFileSpecList.size() == 1 && !project.FFileSpecList.front()->FSourceDir.isEmpty();
    ExploreButton->setVisible(oneFolder);
    if (oneFolder)
        ExploreAction->setIcon(DriveTypeIcon(style(), GetDriveType(FVolumes, ExploreFolder())));
}

// Setting the same value does nothing. A change redraws the summary and recomputes the indicators,
// since both read FLoading.
void TProjectFrame::SetLoading(bool value) {
    if (value == FLoading)
        return;
    FLoading = value;
    LoadProjectControls();
    UpdateProjectIndicators();
}

// The callback repaints the controls immediately while the load runs. Both the normal path and the
// failing path clear loading and refresh the rows' project lists, and the failing path then passes
// the exception on.
void TProjectFrame::OpenProjectFromFile(const QString& fileName) {
    SetLoading(true);
    try {
        FProject->LoadFromFile(fileName, [this] {
            LoadProjectControls();
            repaint();
        });
    } catch (...) {
        SetLoading(false);
        if (FDestinations != nullptr)
            FDestinations->UpdateProjectLists();
        throw;
    }
    SetLoading(false);
    if (FDestinations != nullptr)
        FDestinations->UpdateProjectLists();
}

void TProjectFrame::UpdateSourceList() {
    // Does nothing while shutting down or while any row attached to this project runs a job.
    if (FShuttingDown || AnyExecuting())
        return;
    FProject->UpdateSourceList();
    LoadProjectControls();
}

bool TProjectFrame::SaveProject() {
    return FProject->Save(FHost.SaveDialog());
}

bool TProjectFrame::SaveProjectAs() {
    // Save, SaveAs and OkToClose all hand the project the host's save dialog; here the controls
    // are reloaded whatever SaveAs returns.
    const bool saved = FProject->SaveAs(FHost.SaveDialog());
    LoadProjectControls();
    return saved;
}

bool TProjectFrame::OkToClose() {
    return FProject->OkToClose(FHost.SaveDialog());
}

// ---- Colour, flash, indicators

bool TProjectFrame::AnyExecuting() const {
    // With no destinations, nothing counts as executing.
    return FDestinations != nullptr && FDestinations->AnyFramesExecuting(FProject.get());
}

// A flash shows the deep mode colour. Otherwise the panel gets the light colour while CloseAction
// is enabled and ExecutingColour while it is disabled; in Standard mode that is (236,255,232)
// against (255,184,96).
void TProjectFrame::UpdateProjectColor(bool flash) {
    const TModeColors colours = ModeColors(Settings().OperatingMode);
    QColor colour;
    if (flash)
        colour = colours.Deep;
    else if (CloseAction->isEnabled())
        colour = colours.Light;
    else
        colour = ExecutingColour;
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, colour);
    Panel1->setPalette(palette);
    QPalette viewer = ProjectInfoHtml->palette();
    viewer.setColor(QPalette::Base, colour);
    ProjectInfoHtml->setPalette(viewer);
    // The title keeps a readable colour; only the panel's own (hidden) caption takes the
    // background's.
    QPalette title = TitleLabel->palette();
    title.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    TitleLabel->setPalette(title);
    Panel1->update();
}

// Count 2 plus the immediate first tick gives two flashes: deep at once, normal at 160 ms, deep at
// 320 ms, and normal at 480 ms, when the timer stops.
void TProjectFrame::FlashProject() {
    FlashTimerCount = 2;
    FlashTimer->setInterval(FlashIntervalMs);
    FlashTimer->start();
    FlashTimerTimer();
}

// A tick that finds the panel not deep turns it deep. A tick that finds it deep restores the
// normal colour and uses up one count. If something else recolours the panel meanwhile, the next
// tick simply turns it deep again.
void TProjectFrame::FlashTimerTimer() {
    const QColor deep = ModeColors(Settings().OperatingMode).Deep;
    if (Panel1->palette().color(QPalette::Window) != deep) {
        UpdateProjectColor(true);
        return;
    }
    UpdateProjectColor(false);
    if (--FlashTimerCount <= 0)
        FlashTimer->stop();
}

void TProjectFrame::UpdateProjectIndicators() {
    // CloseAction's state is set before UpdateProjectColor runs because the colour is chosen from
    // it. AttachButton switches between Attach and Detach as ShowAttach says and takes on that
    // action's caption and enabled state.
    if (FShuttingDown)
        return;
    const TProjectIndicators indicators = ProjectIndicators(*FProject, FLoading, FDestinations);
    CloseAction->setEnabled(indicators.Close);
    EditAction->setEnabled(indicators.Edit);
    AttachAction->setEnabled(indicators.Attach);
    DetachAction->setEnabled(indicators.Detach);
    CopyAction->setEnabled(indicators.Copy);
    CancelAction->setEnabled(indicators.Cancel);
    AttachButton->setDefaultAction(indicators.ShowAttach ? AttachAction : DetachAction);
    UpdateProjectColor(false);
}

// ---- Commands

void TProjectFrame::LogCommand(const QString& word) const {
    // Every command logs a line such as "Copy Holiday selected" before any check, so refused
    // commands are logged too.
    AddMainLog(word + u' ' + FProject->FProjectTitle + QStringLiteral(" selected"));
}

void TProjectFrame::EditActionExecute() {
    // Refused while an attached row runs a job or while loading. FLoading stays set during the
    // dialog, so the command cannot re-enter. The lists refresh and the automatic commands run
    // even when EditProject returns false.
    LogCommand(QStringLiteral("Edit"));
    if (AnyExecuting() || FLoading)
        return;
    SetLoading(true);
    try {
        if (FHost.EditProject(*FProject, window()))
            LoadProjectControls();
        if (FDestinations != nullptr) {
            FDestinations->UpdateProjectLists();
            FDestinations->AutoAllDrives(FProject.get());
        }
    } catch (...) {
        SetLoading(false);
        throw;
    }
    SetLoading(false);
}

void TProjectFrame::SaveActionExecute() {
    LogCommand(QStringLiteral("Save"));
    SaveProjectAs();
}

void TProjectFrame::PrintActionExecute() {
    LogCommand(QStringLiteral("Print"));
    FHost.PrintProject(*FProject, window());
}

void TProjectFrame::AttachActionExecute() {
    // Attach, Detach, Copy and Cancel hand the project to the rows and do nothing when there are
    // none.
    LogCommand(QStringLiteral("Attach"));
    if (FDestinations != nullptr)
        FDestinations->AttachAllDrives(FProject.get());
}

void TProjectFrame::DetachActionExecute() {
    LogCommand(QStringLiteral("Detach"));
    if (FDestinations != nullptr)
        FDestinations->DisconnectFromProject(FProject.get());
}

void TProjectFrame::CopyActionExecute() {
    LogCommand(QStringLiteral("Copy"));
    if (FDestinations != nullptr)
        FDestinations->CopyAllDrives(FProject.get());
}

void TProjectFrame::CancelActionExecute() {
    LogCommand(QStringLiteral("Cancel"));
    if (FDestinations != nullptr)
        FDestinations->CancelAllDrives(FProject.get());
}

void TProjectFrame::CloseActionExecute() {
    LogCommand(QStringLiteral("Close"));
    // The action's own state counts, not only the button's: a shortcut reaches a disabled one.
    if (!CloseAction->isEnabled() || !OkToClose())
        return;
    emit CloseRequested(this);
}

// Empty when there is no file spec; otherwise the first spec's source folder as the project
// resolves it.
QString TProjectFrame::ExploreFolder() const {
    if (FProject->FFileSpecList.empty())
        return {};
    return FProject->ResolveSourcePath(FProject->FFileSpecList.front()->FSourceDir);
}

void TProjectFrame::ExploreActionExecute() {
    if (FProject->FFileSpecList.empty())
        return;
    const QString folder = ExploreFolder();
    AddMainLog(QStringLiteral("Explore project source ") + folder + QStringLiteral(" selected"));
    // Only a folder that exists is handed to the desktop, never a file it might run.
    if (QFileInfo(folder).isDir())
        FHost.OpenFolder(folder);
}

// ---- Layout, focus and dragging

void TProjectFrame::resizeEvent(QResizeEvent* event) {
    // Example with height 170 and width 300: lowerTop is 143 and upperTop 116, and the summary
    // starts at y 24 with height 90. Close sits at x 278 and Explore at (273, 89); the summary
    // ends at x 271 while Explore shows, or at x 298 when it is hidden.
    QFrame::resizeEvent(event);
    Panel1->setGeometry(rect());
    const int width = Panel1->width();
    const int height = Panel1->height();
    FocusIndicator->setGeometry(0, 0, width, FocusBarHeight);
    CloseButton->move(width - CloseButtonSize - 2, FocusBarHeight);
    TitleLabel->setGeometry(6, FocusBarHeight + 1, width - CloseButtonSize - 10, CloseButtonSize - 2);
    const int lowerTop = height - ButtonHeight - 2;
    const int upperTop = lowerTop - ButtonHeight - 2;
    ExploreButton->move(width - ExploreButtonSize - 2, upperTop - ExploreButtonSize - 2);
    const int infoTop = FocusBarHeight + CloseButtonSize + 1;
    const int infoRight = !ExploreButton->isHidden() ? ExploreButton->x() - 2 : width - 2;
    ProjectInfoHtml->setGeometry(2, infoTop, infoRight - 2, upperTop - infoTop - 2);
    const TButtonColumns columns = PanelButtonColumns(width);
    QToolButton* const rows[2][3] = {{EditButton, SaveButton, PrintButton},
                                     {AttachButton, CopyButton, CancelButton}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            rows[row][column]->setGeometry(columns.Left[column], row == 0 ? upperTop : lowerTop,
                                           columns.Width, ButtonHeight);
}

// A press on the panel, the title or the summary arms a drag for the left button. A move with the
// left button held at least DragDistance away, counted as |dx|+|dy| (3 and 2 make 5), starts the
// drag and swallows the move. The flag is cleared first because exec blocks until the drop.
bool TProjectFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == Panel1)
            FocusIndicator->show();
        break;
    case QEvent::FocusOut:
        if (watched == Panel1)
            FocusIndicator->hide();
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Panel1->setFocus(Qt::MouseFocusReason);
        FDragArmed = mouse->button() == Qt::LeftButton;
        FDragStart = mouse->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (FDragArmed && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->globalPosition().toPoint() - FDragStart).manhattanLength() >= DragDistance) {
            FDragArmed = false;
            StartDrag();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        FDragArmed = false;
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TProjectFrame::StartDrag() {
    // The data carries the project under ProjectDragMimeType, and the QDrag takes ownership of it.
    // The drag image is the panel scaled to at most 160 px wide, and only a link action is
    // offered.
    auto* data = new QMimeData;
    data->setData(QLatin1String(ProjectDragMimeType), ProjectDragData(FProject.get()));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(Panel1->grab().scaledToWidth(std::min(Panel1->width(), 160)));
    drag->exec(Qt::LinkAction);
}

void TProjectFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted only when there are destinations, the project has no critical error, and
    // CanAcceptDroppedRow approves the data.
    if (FDestinations != nullptr && !FProject->CriticalError &&
        FDestinations->CanAcceptDroppedRow(*event->mimeData(), FProject.get()))
        event->acceptProposedAction();
}

void TProjectFrame::dropEvent(QDropEvent* event) {
    // The same checks are repeated at the drop, since the rows or the project may have changed
    // while the drag hovered.
    if (FDestinations == nullptr || FProject->CriticalError ||
        !FDestinations->CanAcceptDroppedRow(*event->mimeData(), FProject.get()))
        return;
    FDestinations->AttachDroppedRow(*event->mimeData(), FProject.get());
    event->acceptProposedAction();
}
