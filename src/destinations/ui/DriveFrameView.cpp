/*
 * Builds and drives the widget of one destination row. CreateComponents builds the labels, project
 * combo, progress shape, menu and command buttons once, and wires each action to the row's
 * handler. UpdateView then rereads the row on every Changed signal and sets the texts, colours and
 * which commands show. The row is held through a QPointer, so the handlers check it before use. A
 * drag from the row carries the list's drag data for it, and a project dropped on the row is
 * assigned when the row may take one.
 */
#include "DriveFrameView.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "DriveFrame.h"
#include "DriveList.h"
#include "OpenProjects.h"
#include "QelTranslateUi.h"
#include "VelmoCopyDataMod.h"

namespace {

QColor Rgb(quint32 rgb) {
    return QColor::fromRgb(rgb);
}

// The colour goes into the palette's Window role. Auto-fill makes the widget paint it, which a
// child frame does not do by default.
void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* BoldLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Translation runs after the widgets exist so that it reaches their captions and hints. The first
// UpdateView fills the row before any change signal arrives.
TDriveFrameView::TDriveFrameView(TDriveFrame& frame, QWidget* parent) : QFrame(parent), FFrame(&frame) {
    setObjectName(frame.objectName());
    setAcceptDrops(true);
    SetTranslationOwner(this);
    CreateComponents();
    TranslateComponent(this);
    connect(&frame, &TDriveFrame::Changed, this, &TDriveFrameView::UpdateView);
    UpdateView();
}

void TDriveFrameView::CreateComponents() {
    setMinimumSize(632, 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The filter on Panel1 answers tooltip events with the row's details hint, read at the moment
    // the tip is asked for.
    Panel1->installEventFilter(this);
    outer->addWidget(Panel1);

    // Shape1 is the progress bar. UpdateProgressBar sizes it and puts it behind the controls, and
    // it stays hidden until the row asks for it.
    Shape1 = new QFrame(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::NoFrame);
    Shape1->hide();
    // A strip in the highlight colour, shown along the row's top edge while the mouse is over the
    // row.
    FocusIndicator = new QFrame(Panel1);
    FocusIndicator->setObjectName(QStringLiteral("FocusIndicator"));
    SetBackground(FocusIndicator, palette().color(QPalette::Highlight));
    FocusIndicator->hide();

    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 2, 4, 2);
    WarningImage = new QLabel(Panel1);
    WarningImage->setObjectName(QStringLiteral("WarningImage"));
    WarningImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    WarningImage->setFixedSize(32, 32);
    row->addWidget(WarningImage);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    DriveLabel = BoldLabel(Panel1, QStringLiteral("DriveLabel"));
    InfoLabel = new QLabel(Panel1);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    texts->addWidget(DriveLabel);
    texts->addWidget(InfoLabel);
    row->addLayout(texts, 1);

    StateLabel = BoldLabel(Panel1, QStringLiteral("StateLabel"));
    row->addWidget(StateLabel);
    TimerLabel = new QLabel(Panel1);
    TimerLabel->setObjectName(QStringLiteral("TimerLabel"));
    TimerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TimerLabel->setMinimumWidth(44);
    row->addWidget(TimerLabel);

    ProjectCombo = new QComboBox(Panel1);
    ProjectCombo->setObjectName(QStringLiteral("ProjectCombo"));
    ProjectCombo->setFixedWidth(140);
    ProjectCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The filter swallows the Up and Down keys, so the assignment changes only by choosing from
    // the open list.
    ProjectCombo->installEventFilter(this);
    // activated fires only on the operator's choice, not on setCurrentIndex, so
    // UpdateProjectCombo's own updates never feed back into the row.
    connect(ProjectCombo, &QComboBox::activated, this, &TDriveFrameView::ProjectComboActivated);
    row->addWidget(ProjectCombo);

    // Each action is added to the widget so that its shortcut works. An empty hint makes the
    // caption the tooltip.
    const auto action = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        addAction(a);
        return a;
    };
    CopyAction = action(QStringLiteral("CopyAction"), QStringLiteral("Cop&y"),
                        QStringLiteral("Copy files to this drive"));
    CancelAction = action(QStringLiteral("CancelAction"), QStringLiteral("&Cancel"),
                          QStringLiteral("Stop copying files to this drive"));
    ExploreAction = action(QStringLiteral("ExploreAction"), QStringLiteral("Explore Drive"),
                           QStringLiteral("Open in the file manager"));
    ExploreAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    // The widget-with-children context keeps Ctrl+E and Ctrl+F4 to the row that holds focus, so
    // each row answers only for itself.
    ExploreAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    CloseFolderAction = action(QStringLiteral("CloseFolderAction"), QStringLiteral("Close Folder"),
                               QStringLiteral("Close this folder"));
    CloseFolderAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
    CloseFolderAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    EjectDriveAction = action(QStringLiteral("EjectDriveAction"), QStringLiteral("Eject Drive"), QString());
    ShowFullLogAction =
        action(QStringLiteral("ShowFullLogAction"), QStringLiteral("Show Full Log"), QString());
    ShowErrorsOnlyAction =
        action(QStringLiteral("ShowErrorsOnlyAction"), QStringLiteral("Show Errors Only"), QString());
    VerifyManifestAction =
        action(QStringLiteral("VerifyManifestAction"), QStringLiteral("Verify against manifest"),
               QStringLiteral("Check every file against the manifest on this drive"));
    // The icon must be set before the buttons are made, because the button helper chooses style
    // and width from the icon once.
    ExploreAction->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    TDriveFrame* frame = FFrame.data();
    connect(CopyAction, &QAction::triggered, frame, &TDriveFrame::CopyActionClick);
    connect(CancelAction, &QAction::triggered, frame, &TDriveFrame::CancelActionClick);
    connect(CloseFolderAction, &QAction::triggered, frame, &TDriveFrame::CloseFolderActionClick);
    connect(EjectDriveAction, &QAction::triggered, frame, &TDriveFrame::EjectDriveActionClick);
    // Both log commands go to one handler of the row; true asks for errors only.
    connect(ShowFullLogAction, &QAction::triggered, frame, [frame] { frame->ShowLogActionClick(false); });
    connect(ShowErrorsOnlyAction, &QAction::triggered, frame, [frame] { frame->ShowLogActionClick(true); });
    // Explore goes through the view, which tells the row and then opens the drive's path itself.
    connect(ExploreAction, &QAction::triggered, this, &TDriveFrameView::ExploreActionClick);
    connect(VerifyManifestAction, &QAction::triggered, frame, &TDriveFrame::VerifyManifestActionClick);

    // A button without an icon shows its caption at 64 pixels wide; one with an icon shows only
    // the icon at 25. So Copy and Cancel show text and Explore shows its folder icon.
    const auto button = [this](QWidget* parent, QLayout* layout, const QString& name, QAction* a) {
        auto* b = new QToolButton(parent);
        b->setObjectName(name);
        b->setDefaultAction(a);
        b->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        b->setFixedWidth(a->icon().isNull() ? 64 : 25);
        layout->addWidget(b);
        return b;
    };
    // Copy and Cancel share one place; the row's other controls stay where they are.
    auto* commandSlot = new QWidget(Panel1);
    // The slot is as wide as one text button, so the row keeps its width whichever of Copy and
    // Cancel shows.
    commandSlot->setFixedWidth(64);
    auto* slotLayout = new QHBoxLayout(commandSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    CopyButton = button(commandSlot, slotLayout, QStringLiteral("CopyButton"), CopyAction);
    CancelButton = button(commandSlot, slotLayout, QStringLiteral("CancelButton"), CancelAction);
    row->addWidget(commandSlot);
    ExploreButton = button(Panel1, row, QStringLiteral("ExploreButton"), ExploreAction);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(CloseFolderAction);
    PopupMenu1->addAction(EjectDriveAction);
    PopupMenu1->addAction(VerifyManifestAction);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ShowFullLogAction);
    PopupMenu1->addAction(ShowErrorsOnlyAction);
    PopupButton = new QToolButton(Panel1);
    PopupButton->setObjectName(QStringLiteral("PopupButton"));
    PopupButton->setToolTip(QStringLiteral("More functions for this drive"));
    PopupButton->setMenu(PopupMenu1);
    // The menu is refreshed each time it opens, so Verify is offered only if no job runs and the
    // drive has a manifest at that moment.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TDriveFrameView::UpdateMenu);
    PopupButton->setPopupMode(QToolButton::InstantPopup);
    PopupButton->setArrowType(Qt::DownArrow);
    row->addWidget(PopupButton);
}

void TDriveFrameView::UpdateView() {
    TDriveFrame* frame = FFrame.data();
    // A row that is gone or shutting down is left as last drawn.
    if (frame == nullptr || frame->DriveState() == dsShuttingDown)
        return;
    const QColor colour = Rgb(frame->PanelColour());
    SetBackground(Panel1, colour);
    DriveLabel->setText(frame->Drive());
    InfoLabel->setText(frame->InfoText());
    StateLabel->setText(frame->StateLabel());
    StateLabel->setToolTip(frame->StateHint());
    TimerLabel->setText(frame->TimerText());
    // Only a connectable row shows its texts enabled and can be explored; any other row shows
    // greyed out.
    const bool connectable = frame->ConnectState() == csConnectable;
    DriveLabel->setEnabled(connectable);
    InfoLabel->setEnabled(connectable);
    StateLabel->setEnabled(connectable);
    WarningImage->setVisible(!frame->DriveWarnings().Empty());
    // Copy hides while a job runs even on a copyable row. Cancel depends only on the row being
    // cancellable.
    CopyAction->setVisible(frame->Copyable() && !frame->JobRunning());
    CancelAction->setVisible(frame->Cancellable());
    // One place for both: only the command that applies is there.
    CopyButton->setVisible(CopyAction->isVisible());
    CancelButton->setVisible(CancelAction->isVisible());
    ExploreAction->setEnabled(connectable);
    CloseFolderAction->setVisible(frame->DriveIsCloseable());
    EjectDriveAction->setVisible(frame->DriveIsEjectable());
    UpdateProjectCombo();
    UpdateProgressBar();
    // Visibility is set last, so a hidden row is still brought up to date and is right when it
    // shows again.
    setVisible(!frame->Hidden());
}

void TDriveFrameView::UpdateMenu() {
    const TDriveFrame* frame = FFrame.data();
    VerifyManifestAction->setVisible(frame != nullptr && !frame->JobRunning() && frame->HasManifest());
}

void TDriveFrameView::UpdateProjectCombo() {
    TDriveFrame* frame = FFrame.data();
    // The blocker keeps clear, addItems and setCurrentIndex from emitting signals while the combo
    // is refilled.
    const QSignalBlocker block(ProjectCombo);
    QStringList current;
    for (int i = 0; i < ProjectCombo->count(); ++i)
        current << ProjectCombo->itemText(i);
    // Items are rebuilt only when their texts differ, so an unchanged list is not cleared on every
    // change of the row.
    if (current != frame->ProjectComboItems()) {
        ProjectCombo->clear();
        ProjectCombo->addItems(frame->ProjectComboItems());
    }
    ProjectCombo->setCurrentIndex(frame->GetProjectIndex());
    ProjectCombo->setToolTip(ProjectCombo->currentText());
    ProjectCombo->setEnabled(frame->ProjectComboEnabled());
}

void TDriveFrameView::UpdateProgressBar() {
    TDriveFrame* frame = FFrame.data();
    Shape1->setVisible(frame->ProgressBarVisible());
    SetBackground(Shape1, Rgb(frame->ProgressBarColour()));
    int width = 16;
    if (frame->ProgressTotal() > 0)
        width = int((Panel1->width() - 16) * frame->ProgressCount() / frame->ProgressTotal()) + 16;
    Shape1->setGeometry(0, 0, width, Panel1->height());
    // Lowering the bar puts it under the labels and buttons, so they stay readable on top of it.
    Shape1->lower();
    // The focus strip is sized here too, so it spans the whole row after each resize.
    FocusIndicator->setGeometry(0, 0, Panel1->width(), 3);
}

void TDriveFrameView::ProjectComboActivated(int index) {
    if (FFrame)
        FFrame->SetProjectIndex(index);
}

void TDriveFrameView::ExploreActionClick() {
    if (!FFrame)
        return;
    FFrame->ExploreActionClick();
    // After the row has handled the command, the drive's path opens as a local folder in the
    // desktop's file manager.
    QDesktopServices::openUrl(QUrl::fromLocalFile(FFrame->Drive()));
}

bool TDriveFrameView::eventFilter(QObject* watched, QEvent* event) {
    // The event is consumed, so Panel1 shows only the details hint and never a tooltip of its own.
    if (watched == Panel1 && event->type() == QEvent::ToolTip) {
        if (FFrame)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), FFrame->DetailsHint(), Panel1);
        return true;
    }
    // The assignment must not change by a stray arrow key while the list is closed.
    if (watched == ProjectCombo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TDriveFrameView::enterEvent(QEnterEvent* event) {
    FocusIndicator->show();
    FocusIndicator->raise();
    QFrame::enterEvent(event);
}

void TDriveFrameView::leaveEvent(QEvent* event) {
    FocusIndicator->hide();
    QFrame::leaveEvent(event);
}

void TDriveFrameView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (FFrame)
        UpdateProgressBar();
}

void TDriveFrameView::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a drag; the press position is kept to measure the later move against.
    FPressed = event->button() == Qt::LeftButton;
    FPressPosition = event->position().toPoint();
    // Focus goes to the panel, a child of this view, so the row's widget-with-children shortcuts
    // act on this row.
    Panel1->setFocus();
    QFrame::mousePressEvent(event);
}

void TDriveFrameView::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts only once the mouse has moved 5 pixels (Manhattan length) from the press, and
    // only on a row that may take a project.
    if (!FPressed || !FFrame || !FFrame->CanAcceptProject() ||
        (event->position().toPoint() - FPressPosition).manhattanLength() < 5)
        return;
    // The flag is cleared first, so later moves during or after this drag start no second one.
    FPressed = false;
    auto* data = new QMimeData;
    data->setData(QLatin1String(TDriveList::RowDragMimeType), TDriveList::RowDragData(*FFrame));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab().scaledToWidth(240));
    // exec runs the drag to its end before returning, and offers the row only as a link.
    drag->exec(Qt::LinkAction);
}

std::shared_ptr<TVelmoProject> TDriveFrameView::DroppedProject(const QMimeData& data) const {
    // The data must come from a row that still exists and may take a project, and it must carry
    // the project drag format.
    if (!FFrame || !FFrame->CanAcceptProject() || !data.hasFormat(QLatin1String(ProjectDragMimeType)))
        return nullptr;
    const TVelmoProject* project = ProjectFromDragData(data.data(QLatin1String(ProjectDragMimeType)));
    // A project with a critical error is refused, so neither entering nor dropping accepts it.
    if (project == nullptr || project->CriticalError)
        return nullptr;
    // The row receives the list's shared handle of the open project, not the pointer read from the
    // drag data.
    return FFrame->List().SharedProject(project);
}

void TDriveFrameView::dragEnterEvent(QDragEnterEvent* event) {
    // Only an accepted enter lets a drop follow; a refused project shows as no drop over this row.
    if (DroppedProject(*event->mimeData()))
        event->acceptProposedAction();
}

void TDriveFrameView::dropEvent(QDropEvent* event) {
    // The drop runs the same checks again, since the row may have changed after the drag entered.
    if (const std::shared_ptr<TVelmoProject> project = DroppedProject(*event->mimeData())) {
        FFrame->SetProject(project);
        event->acceptProposedAction();
    }
}
