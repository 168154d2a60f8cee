/*
 * Keeps the list of open projects: a menu panel with New and Open buttons above a scroll area that
 * holds a welcome widget, the project panels and a trailing stretch. No separate container of
 * panels is kept; Frames() scans the scroll layout, so layout order is creation order. A project
 * file either flashes the panel that already has it or gets a new panel. Any other path joins the
 * panel in FLastCreatedFrame, which each new project resets. Closing runs through CloseRequested,
 * a queued ReleaseFrame and UpdateCaption, which keeps the count and the welcome widget current.
 */
#include "ProjectListFrame.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "MainFormLayout.h"
#include "MainLog.h"
#include "ProjectDestinations.h"
#include "ProjectFile.h"
#include "ProjectFrame.h"
#include "ProjectIdentity.h"
#include "ProjectListHost.h"
#include "ProjectListRules.h"
#include "ProjectListWelcome.h"
#include "ProjectPaths.h"
#include "QelApplication.h"
#include "QelFormat.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "RecentProjects.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Heights in pixels used by PlaceMenuButtons: buttons start at 45 - 25 - 2 = 18, so they fill rows
// 18 to 42 below the 16-pixel label at row 1.
constexpr int MenuPanelHeight = 45;
constexpr int ListLabelHeight = 16;
constexpr int MenuButtonHeight = 25;

// Template menu hints are paths relative to this folder; NewProjectActionExecute joins them back
// onto it.
QString TemplateProjectsDir() {
    return ProgDataDir() + QStringLiteral("/Template Projects");
}

// Without autoFillBackground a plain widget does not paint the palette's Window colour, so the
// colour would not show.
void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TProjectListFrame::TProjectListFrame(IProjectListHost& host, IVolumeServices& volumes, QWidget* parent)
    : QFrame(parent), FHost(host), FVolumes(volumes) {
    setObjectName(QStringLiteral("ProjectListFrame1"));
    CreateComponents();
    UpdateNewProjectMenu();
    UpdateColors();
    UpdateCaption();
}

// The panels still exist here because Qt deletes child widgets only after this body returns, so
// Frames() can still reach each one.
TProjectListFrame::~TProjectListFrame() {
    FShuttingDown = true;
    for (TProjectFrame* frame : Frames())
        frame->SetShuttingDown();
}

void TProjectListFrame::CreateComponents() {
    NewProjectAction = new QAction(QStringLiteral("&New Project"), this);
    NewProjectAction->setObjectName(QStringLiteral("NewProjectAction"));
    NewProjectAction->setToolTip(QStringLiteral("Create a new VelmoCopy project"));
    NewProjectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Added to this frame with a window context, so Ctrl+N and Ctrl+O work anywhere in the
    // enclosing window, not only when the list has focus.
    NewProjectAction->setShortcutContext(Qt::WindowShortcut);
    addAction(NewProjectAction);
    OpenProjectAction = new QAction(QStringLiteral("&Open Project"), this);
    OpenProjectAction->setObjectName(QStringLiteral("OpenProjectAction"));
    OpenProjectAction->setToolTip(QStringLiteral("Open an existing VelmoCopy project"));
    OpenProjectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenProjectAction->setShortcutContext(Qt::WindowShortcut);
    addAction(OpenProjectAction);
    // Passing nullptr means no template hint, so the button and the shortcut always make a blank
    // project.
    connect(NewProjectAction, &QAction::triggered, this, [this] { NewProjectActionExecute(nullptr); });
    connect(OpenProjectAction, &QAction::triggered, this, &TProjectListFrame::OpenProjectActionExecute);

    MenuPanel = new QFrame(this);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    MenuPanel->setFixedHeight(MenuPanelHeight);
    // MenuPanel has no layout; its children are placed by hand whenever it is resized.
    MenuPanel->installEventFilter(this);
    ListLabel = new QLabel(QStringLiteral("Projects List"), MenuPanel);
    ListLabel->setObjectName(QStringLiteral("ListLabel"));
    ListLabel->setAlignment(Qt::AlignCenter);
    QFont labelFont = ListLabel->font();
    labelFont.setPointSize(10);
    ListLabel->setFont(labelFont);

    FNewProjectMenu = new QMenu(this);
    FNewProjectMenu->setObjectName(QStringLiteral("NewProjectMenu"));
    // The menu passes the clicked entry, whose data holds the template hint.
    connect(FNewProjectMenu, &QMenu::triggered, this, &TProjectListFrame::NewProjectActionExecute);
    NewProjectButton = new QToolButton(MenuPanel);
    NewProjectButton->setObjectName(QStringLiteral("NewProjectButton"));
    NewProjectButton->setDefaultAction(NewProjectAction);
    NewProjectButton->setMenu(FNewProjectMenu);
    // The main part of the button runs NewProjectAction; only the arrow opens the template menu.
    NewProjectButton->setPopupMode(QToolButton::MenuButtonPopup);
    OpenProjectButton = new QToolButton(MenuPanel);
    OpenProjectButton->setObjectName(QStringLiteral("OpenProjectButton"));
    OpenProjectButton->setDefaultAction(OpenProjectAction);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Content width follows the viewport, which is why horizontal scrolling can be switched off.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollContent = new QWidget;
    FScrollContent->setObjectName(QStringLiteral("ScrollContent"));
    FScrollLayout = new QVBoxLayout(FScrollContent);
    FScrollLayout->setContentsMargins(0, 0, 0, 0);
    FScrollLayout->setSpacing(1);
    Welcome = new TProjectListWelcome(NewProjectAction, FNewProjectMenu, OpenProjectAction, FScrollContent);
    connect(Welcome, &TProjectListWelcome::OpenRequested, this, [this](const QString& fileName) {
        AddMainLog(QStringLiteral("Open Project ") + fileName + QStringLiteral(" selected"));
        OpenProjectFromFile(fileName);
    });
    FScrollLayout->addWidget(Welcome);
    // The stretch keeps panels packed at the top; CreateProject inserts at count() - 1 so panels
    // always stay above it.
    FScrollLayout->addStretch(1);
    ScrollBox1->setWidget(FScrollContent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MenuPanel);
    layout->addWidget(ScrollBox1, 1);
}

bool TProjectListFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MenuPanel && event->type() == QEvent::Resize)
        PlaceMenuButtons();
    return QFrame::eventFilter(watched, event);
}

void TProjectListFrame::PlaceMenuButtons() {
    const int width = MenuPanel->width();
    ListLabel->setGeometry(0, 1, width, ListLabelHeight);
    const TButtonColumns columns = ListButtonColumns(width);
    const int top = MenuPanelHeight - MenuButtonHeight - 2;
    NewProjectButton->setGeometry(columns.Left[0], top, columns.Width, MenuButtonHeight);
    OpenProjectButton->setGeometry(columns.Left[1], top, columns.Width, MenuButtonHeight);
}

// Panels made later receive FDestinations through their constructor; this passes the change on to
// the ones already open.
void TProjectListFrame::SetDestinations(IProjectDestinations* destinations) {
    FDestinations = destinations;
    for (TProjectFrame* frame : Frames())
        frame->SetDestinations(destinations);
}

void TProjectListFrame::SetShuttingDown() {
    FShuttingDown = true;
    for (TProjectFrame* frame : Frames())
        frame->SetShuttingDown();
}

// Only TProjectFrame items are returned; the welcome widget fails the cast and the stretch item
// has no widget.
QList<TProjectFrame*> TProjectListFrame::Frames() const {
    QList<TProjectFrame*> frames;
    for (int i = 0; i < FScrollLayout->count(); ++i)
        if (auto* frame = qobject_cast<TProjectFrame*>(FScrollLayout->itemAt(i)->widget()))
            frames << frame;
    return frames;
}

// ---- Creating and opening

TProjectFrame* TProjectListFrame::CreateProject(const QString& title, const QString& dir,
                                                const QString& volume) {
    // Any new project ends the gathering of dropped paths, so later drops start a fresh project.
    FLastCreatedFrame = nullptr;
    auto* frame = new TProjectFrame(FHost, FVolumes, FDestinations, title, dir, volume);
    // The panel is built first because the comparison needs its project; a duplicate is deleted
    // again at once.
    if (ProjectAlreadyExists(frame)) {
        // An identical new project is dropped without a word.
        delete frame;
        return nullptr;
    }
    // The counter only grows, so names stay unique after closes: with panels 1 and 2 made and 1
    // closed, the next is ProjectFrame3.
    ++FFrameCount;
    frame->setObjectName(QStringLiteral("ProjectFrame") + QString::number(FFrameCount));
    FScrollLayout->insertWidget(FScrollLayout->count() - 1, frame);
    // Deletion is queued so the panel's own handler finishes before the panel is freed; the
    // QPointer skips a panel already gone by then.
    connect(frame, &TProjectFrame::CloseRequested, this, [this](TProjectFrame* closing) {
        // Freed later, never inside the panel's own button handler.
        const QPointer<TProjectFrame> guarded(closing);
        QMetaObject::invokeMethod(
            this,
            [this, guarded] {
                if (guarded)
                    ReleaseFrame(guarded);
            },
            Qt::QueuedConnection);
    });
    UpdateProjectIndicators();
    UpdateCaption();
    return frame;
}

bool TProjectListFrame::IsProjectFile(const QString& fileName) {
    return IsProjectFileName(fileName);
}

// Templates never match, so opening the same template twice gives two separate new projects.
TProjectFrame* TProjectListFrame::FindProjectByFileName(const QString& fileName) const {
    for (TProjectFrame* frame : Frames()) {
        const TVelmoProject* project = frame->GetProject();
        if (!project->FTemplate && project->FFileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return frame;
    }
    return nullptr;
}

bool TProjectListFrame::ProjectAlreadyExists(const TProjectFrame* frame) const {
    for (const TProjectFrame* other : Frames())
        if (other != frame && IsSameProject(other->GetProject(), frame->GetProject()))
            return true;
    return false;
}

TProjectFrame* TProjectListFrame::OpenProjectFromFile(const QString& fileName) {
    if (IsProjectFile(fileName)) {
        // A project file ends gathering, so a path dropped after it starts a new project instead
        // of joining the older one.
        FLastCreatedFrame = nullptr;
        if (TProjectFrame* open = FindProjectByFileName(fileName)) {
            open->FlashProject();
            return open;
        }
        TProjectFrame* frame = CreateProject(QString(), QString(), QString());
        if (frame != nullptr) {
            frame->OpenProjectFromFile(fileName);
            // A template opens as a new project, not as one to come back to.
            if (!frame->GetProject()->FTemplate && !IsInTemplateFolder(fileName))
                NoteRecentProject(frame->GetProject()->FFileName);
        }
        UpdateCaption();
        return frame;
    }
    // Dropping folders A, B and C in turn: A creates a panel titled from A's names, and B and C
    // are added to that same panel. If the gatherer was closed, the QPointer is null and a new one
    // is made.
    if (!FLastCreatedFrame) {
        const TDroppedProjectNames names = DroppedProjectNames(FVolumes, fileName);
        TProjectFrame* frame = CreateProject(names.Title, QString(), names.Volume);
        // A duplicate project is refused, and the path is then added nowhere.
        if (frame == nullptr)
            return nullptr;
        FLastCreatedFrame = frame;
    }
    TProjectFrame* gathering = FLastCreatedFrame;
    gathering->GetProject()->AddFileSpec(fileName, QString(), QString());
    gathering->UpdateSourceList();
    gathering->LoadProjectControls();
    return gathering;
}

void TProjectListFrame::OpenProjectActionExecute() {
    AddMainLog(QStringLiteral("Open Project selected"));
    OpenProject(Settings().OpenProjectDir);
}

void TProjectListFrame::OpenProject(const QString& defaultDir) {
    const QString fileName = FHost.AskOpenFileName(defaultDir);
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    Settings().OpenProjectDir = HostDirWithoutSep(fileName);
    TProjectFrame* frame = OpenProjectFromFile(fileName);
    // A template goes straight to the editor and leaves SaveProjectDir alone; only for other files
    // does the save folder follow the open folder.
    if (frame != nullptr && (frame->GetProject()->FTemplate || IsInTemplateFolder(fileName)))
        EditNewProject(frame);
    else
        Settings().SaveProjectDir = Settings().OpenProjectDir;
}

// The plain first menu entry carries no data, so it makes a blank project just like the button.
void TProjectListFrame::NewProjectActionExecute(QAction* item) {
    const QString hint = item != nullptr ? item->data().toString() : QString();
    if (hint.isEmpty()) {
        AddMainLog(QStringLiteral("New Project selected"));
        EditNewProject(CreateProject(QStringLiteral("New Project"), QString(), QString()));
        return;
    }
    const QString path = TemplateProjectsDir() + u'/' + hint;
    // The archive entry's hint "Archive/" names a folder, so the open dialog starts there instead
    // of opening a file.
    if (QFileInfo(path).isDir()) {
        AddMainLog(QStringLiteral("Open Template Archive selected"));
        OpenProject(path);
        return;
    }
    AddMainLog(QStringLiteral("New Template Project \"") + QFileInfo(hint).completeBaseName() +
               QStringLiteral("\" selected"));
    EditNewProject(OpenProjectFromFile(path));
}

// A project just made from nothing or a template goes to the editor at once.
void TProjectListFrame::EditNewProject(TProjectFrame* frame) {
    if (frame != nullptr)
        frame->EditActionExecute();
}

void TProjectListFrame::SaveProject(TProjectFrame* frame) {
    if (frame != nullptr)
        frame->SaveProject();
}

// Only a Save As that reports success records the new file name among recent projects.
void TProjectListFrame::SaveProjectAs(TProjectFrame* frame) {
    if (frame != nullptr && frame->SaveProjectAs())
        NoteRecentProject(frame->GetProject()->FFileName);
}

// ---- Closing

bool TProjectListFrame::OkToClose() {
    for (TProjectFrame* frame : Frames())
        if (!frame->OkToClose())
            return false;
    return true;
}

void TProjectListFrame::ReleaseFrame(TProjectFrame* frame) {
    // The project pointer is taken while the panel still lives; the destination rows are
    // disconnected from it before the panel is deleted.
    TVelmoProject* project = frame->GetProject();
    if (!FShuttingDown) {
        emit StandardModeRequested();
        if (FDestinations != nullptr)
            FDestinations->DisconnectFromProject(project);
    }
    // Closing any panel ends gathering, not only the gathering panel itself.
    FLastCreatedFrame = nullptr;
    delete frame;
    // Caption and rows are refreshed after the delete so the closed panel is no longer counted.
    if (!FShuttingDown) {
        UpdateCaption();
        if (FDestinations != nullptr)
            FDestinations->UpdateProjectLists();
    }
}

// ---- Texts, colours, indicators

QString TProjectListFrame::CaptionText() const {
    return ListLabel->text();
}

void TProjectListFrame::UpdateCaption() {
    const int count = Frames().size();
    // The welcome widget shows only when no panel is open, and is refreshed each time it becomes
    // the only content.
    Welcome->setVisible(count == 0);
    if (count == 0)
        Welcome->Refresh();
    // The caption text comes from this object's name plus a key; with three panels the
    // ListLabelCount text is formatted with "3".
    if (count == 0)
        ListLabel->setText(GetObjectText(objectName() + QStringLiteral(".ListLabel")));
    else
        ListLabel->setText(QelFormat(GetObjectText(objectName() + QStringLiteral(".ListLabelCount")),
                                     {QString::number(count)}));
}

void TProjectListFrame::UpdateColors() {
    // The menu panel takes the mode's deep colour and the rest its light one; panels are redrawn
    // without flashing.
    const TModeColors colours = ModeColors(Settings().OperatingMode);
    SetBackground(MenuPanel, colours.Deep);
    SetBackground(this, colours.Light);
    SetBackground(FScrollContent, colours.Light);
    for (TProjectFrame* frame : Frames())
        frame->UpdateProjectColor(false);
}

// Caption, template menu and each panel's controls are rebuilt, since all of them hold translated
// texts.
void TProjectListFrame::UpdateLanguage() {
    UpdateCaption();
    UpdateNewProjectMenu();
    for (TProjectFrame* frame : Frames())
        frame->LoadProjectControls();
}

void TProjectListFrame::UpdateNewProjectMenu() {
    // Cleared first so repeated calls never duplicate entries.
    FNewProjectMenu->clear();
    FNewProjectMenu->addAction(GetMesg(1840));
    FNewProjectMenu->addSeparator();
    // A disabled entry serves as a heading above the template list.
    FNewProjectMenu->addAction(GetMesg(1841) + u':')->setEnabled(false);
    const QString folder = TemplateProjectsDir();
    for (const TTemplateMenuItem& item : TemplateMenuItems(folder)) {
        // Ampersands are doubled so a template name shows them literally instead of as a shortcut
        // marker.
        QAction* action =
            FNewProjectMenu->addAction(QString(item.Caption).replace(u'&', QStringLiteral("&&")));
        // The hint stored as data is what NewProjectActionExecute appends to the template folder.
        action->setData(item.Hint);
        action->setStatusTip(item.Hint);
    }
    if (HasArchivedTemplates(folder)) {
        FNewProjectMenu->addSeparator();
        QAction* archive = FNewProjectMenu->addAction(GetMesg(1842) + QStringLiteral("..."));
        archive->setData(QStringLiteral("Archive/"));
        archive->setStatusTip(QStringLiteral("Archive/"));
    }
}

void TProjectListFrame::UpdateProjectIndicators() {
    for (TProjectFrame* frame : Frames())
        frame->UpdateProjectIndicators();
}

void TProjectListFrame::UpdateSourceLists() {
    for (TProjectFrame* frame : Frames())
        frame->UpdateSourceList();
}

void TProjectListFrame::SetProjectActionsEnabled(bool enabled) {
    NewProjectAction->setEnabled(enabled);
    OpenProjectAction->setEnabled(enabled);
    NewProjectButton->setEnabled(enabled);
}
