/*
 * Builds the destination list pane. At the top is a menu strip with the caption, a state summary,
 * two buttons and a menu of list commands; below is a scroll area holding one TDriveFrameView per
 * row. The pane owns its TDriveList and follows its signals: an added row gets a view, a removed
 * row loses it, a reorder moves the views to match, and a caption change refreshes the texts and
 * enables the list commands. Commands that touch every row run under a wait cursor through Busy.
 */
#include "DriveListFrame.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "DestinationHost.h"
#include "DriveFrame.h"
#include "DriveFrameView.h"
#include "DriveList.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "VelmoConst.h"

namespace {

// Besides Window, this also sets the Base role, so the summary's text browser paints the colour as
// well.
void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TDriveListFrame::TDriveListFrame(IDestinationHost& host, QWidget* parent)
    : QFrame(parent), FList(new TDriveList(host, this)) {
    setObjectName(QStringLiteral("DriveListFrame1"));
    FList->setObjectName(objectName());
    CreateComponents();
    TranslateComponent(this);
    connect(FList, &TDriveList::FrameAdded, this, &TDriveListFrame::FrameAdded);
    connect(FList, &TDriveList::FrameRemoving, this, &TDriveListFrame::FrameRemoving);
    connect(FList, &TDriveList::FramesReordered, this, &TDriveListFrame::ArrangeViews);
    connect(FList, &TDriveList::CaptionChanged, this, &TDriveListFrame::UpdateCaption);
    FList->UpdateCaption();
}

TDriveListFrame::~TDriveListFrame() {
    // The rows go before their views' parent does.
    disconnect(FList, nullptr, this, nullptr);
    delete FList;
}

void TDriveListFrame::CreateComponents() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    MenuPanel = new QFrame(this);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    MenuPanel->setFixedHeight(45);
    outer->addWidget(MenuPanel);
    auto* menu = new QHBoxLayout(MenuPanel);
    menu->setContentsMargins(4, 2, 4, 2);
    auto* captions = new QVBoxLayout;
    captions->setSpacing(0);
    ListLabel = new QLabel(QStringLiteral("Removable Drives and Destination Folders List"), MenuPanel);
    ListLabel->setObjectName(QStringLiteral("ListLabel"));
    ListLabel->setAlignment(Qt::AlignCenter);
    ListLabel->setFixedHeight(16);
    QFont font = ListLabel->font();
    font.setPointSize(10);
    ListLabel->setFont(font);
    captions->addWidget(ListLabel);
    // A text browser shows the list's summary HTML. It does not follow links and has no scroll
    // bars, so it fits the strip's fixed 45 pixels.
    DriveStateSummaryInfo = new QTextBrowser(MenuPanel);
    DriveStateSummaryInfo->setObjectName(QStringLiteral("DriveStateSummaryInfo"));
    DriveStateSummaryInfo->setFrameShape(QFrame::NoFrame);
    DriveStateSummaryInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DriveStateSummaryInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DriveStateSummaryInfo->setOpenLinks(false);
    DriveStateSummaryInfo->document()->setDocumentMargin(2);
    captions->addWidget(DriveStateSummaryInfo);
    menu->addLayout(captions, 1);

    // An empty hint or shortcut is left unset. A shortcut is bound to this pane and its children,
    // so the list's keys act only while focus is inside the list.
    const auto action = [this](const QString& name, const QString& caption, const QString& hint,
                               const QString& shortcut) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        if (!shortcut.isEmpty()) {
            a->setShortcut(QKeySequence(shortcut));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    AddFolderAction =
        action(QStringLiteral("AddFolderAction"), QStringLiteral("Add Folder"),
               QStringLiteral("Add a folder to the Destination List"), QStringLiteral("Ctrl+A"));
    AddImageAction = action(QStringLiteral("AddImageAction"), QStringLiteral("Add Image..."),
                            QStringLiteral("Attach a disk image file as a drive of the Destination List"),
                            QStringLiteral("Ctrl+I"));
    RefreshAction = action(QStringLiteral("RefreshAction"), QStringLiteral("Refresh"),
                           QStringLiteral("Refresh the Removable Drives List"), QStringLiteral("F5"));
    DetachAllAction = action(QStringLiteral("DetachAllAction"), QStringLiteral("Detach All"),
                             QStringLiteral("Detach all projects from all drives in the Destination List"),
                             QStringLiteral("Ctrl+E"));
    CloseAllAction =
        action(QStringLiteral("CloseAllAction"), QStringLiteral("Close All"),
               QStringLiteral("Close all folders from Destination List"), QStringLiteral("Ctrl+L"));
    EjectAllAction =
        action(QStringLiteral("EjectAllAction"), QStringLiteral("Eject All"),
               QStringLiteral("Eject all removable drives from Destination List"), QStringLiteral("Ctrl+J"));
    ShowMainLogAction = action(QStringLiteral("ShowMainLogAction"), QStringLiteral("Show Main Log"), {}, {});
    SortByStateAction =
        action(QStringLiteral("SortByStateAction"), QStringLiteral("Sort by Drive State"), {}, {});
    SortByStateAction->setCheckable(true);

    connect(AddFolderAction, &QAction::triggered, this, &TDriveListFrame::AddFolderToDrivesList);
    connect(AddImageAction, &QAction::triggered, this, &TDriveListFrame::AddImageToDrivesList);
    // Commands that act on every row run inside Busy, so the wait cursor shows until the list
    // returns.
    connect(RefreshAction, &QAction::triggered, this,
            [this] { Busy([this] { FList->RefreshActionClick(); }); });
    connect(DetachAllAction, &QAction::triggered, this,
            [this] { Busy([this] { FList->DetachAllActionClick(); }); });
    connect(CloseAllAction, &QAction::triggered, this,
            [this] { Busy([this] { FList->CloseAllActionClick(); }); });
    connect(EjectAllAction, &QAction::triggered, this,
            [this] { Busy([this] { FList->EjectAllActionClick(); }); });
    connect(ShowMainLogAction, &QAction::triggered, this, &TDriveListFrame::ShowMainLogRequested);
    // toggled passes the action's new checked state, so sorting follows the check mark in the
    // menu.
    connect(SortByStateAction, &QAction::toggled, FList, &TDriveList::SortByStateActionClick);

    // A button shows its action as it is now: its caption in the language chosen, and disabled
    // where the mode leaves the action nothing to do.
    const auto button = [this, menu](const QString& name, QAction* a) {
        auto* b = new QPushButton(MenuPanel);
        b->setObjectName(name);
        b->setFixedSize(105, 25);
        const auto follow = [a, b] {
            b->setText(a->text());
            b->setToolTip(a->toolTip());
            b->setEnabled(a->isEnabled());
        };
        follow();
        // The button follows changed, so retranslation and enabling applied to the action reach
        // it. A click triggers the action, the same path the menu and shortcut use.
        connect(a, &QAction::changed, b, follow);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        menu->addWidget(b);
        return b;
    };
    AddFolderButton = button(QStringLiteral("AddFolderButton"), AddFolderAction);
    RefreshButton = button(QStringLiteral("RefreshButton"), RefreshAction);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(AddImageAction);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions(
        {DetachAllAction, CloseAllAction, EjectAllAction, ShowMainLogAction, SortByStateAction});
    MoreActionsButton = new QToolButton(MenuPanel);
    MoreActionsButton->setObjectName(QStringLiteral("MoreActionsButton"));
    MoreActionsButton->setToolTip(QStringLiteral("More functions for the drive list"));
    MoreActionsButton->setFixedSize(25, 25);
    MoreActionsButton->setArrowType(Qt::DownArrow);
    MoreActionsButton->setMenu(PopupMenu1);
    MoreActionsButton->setPopupMode(QToolButton::InstantPopup);
    menu->addWidget(MoreActionsButton);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    // FRowsHost has no parent until setWidget, and from then on the scroll area owns it.
    FRowsHost = new QWidget;
    FRowsLayout = new QVBoxLayout(FRowsHost);
    FRowsLayout->setContentsMargins(0, 0, 0, 0);
    FRowsLayout->setSpacing(1);
    EmptyHint = new QLabel(FRowsHost);
    EmptyHint->setObjectName(QStringLiteral("EmptyHint"));
    EmptyHint->setWordWrap(true);
    EmptyHint->setMargin(10);
    FRowsLayout->addWidget(EmptyHint);
    // The stretch keeps the views packed at the top. Views are inserted by index in front of the
    // hint, so the hint ends up after them.
    FRowsLayout->addStretch(1);
    ScrollBox1->setWidget(FRowsHost);
    outer->addWidget(ScrollBox1, 1);
}

TDriveFrameView* TDriveListFrame::View(const TDriveFrame* frame) const {
    // Null for a frame without a view, such as before FrameAdded or after FrameRemoving.
    const auto it = FViews.find(frame);
    return it == FViews.end() ? nullptr : it->second;
}

void TDriveListFrame::FrameAdded(TDriveFrame* frame) {
    // The view is a child of FRowsHost, and the map keys it by its row.
    auto* view = new TDriveFrameView(*frame, FRowsHost);
    FViews[frame] = view;
    // The row's request to show its log is passed on with the row, so the owner of the pane can
    // open that row's device log.
    connect(frame, &TDriveFrame::ShowLogRequested, this,
            [this, frame] { emit ShowDeviceLogRequested(frame); });
    // Arranging after each add puts the new view where the list's order places it, rather than at
    // the end.
    ArrangeViews();
}

void TDriveListFrame::FrameRemoving(TDriveFrame* frame) {
    const auto it = FViews.find(frame);
    if (it == FViews.end())
        return;
    // A frame that has no view is ignored; otherwise the view is deleted at once and dropped from
    // the map.
    delete it->second;
    FViews.erase(it);
}

void TDriveListFrame::ArrangeViews() {
    int index = 0;
    // Each view is taken out and put back at the next index, so the views follow FList's frame
    // order; frames without a view take no index. For frames A, B and C the views sit at 0, 1 and
    // 2, with the hint and stretch after them.
    for (const TDriveFrame* frame : FList->Frames())
        if (TDriveFrameView* view = View(frame)) {
            FRowsLayout->removeWidget(view);
            FRowsLayout->insertWidget(index++, view);
        }
}

void TDriveListFrame::UpdateCaption() {
    ListLabel->setText(FList->CaptionText());
    // Until the first destination comes, the pane says how one comes.
    EmptyHint->setText(GetMesg(1846));
    // The hint shows only while the list has no row.
    EmptyHint->setVisible(FList->Frames().empty());
    DriveStateSummaryInfo->setHtml(FList->SummaryHtml());
    // The list decides which all-row commands have something to do; the menu entries follow
    // through their actions.
    DetachAllAction->setEnabled(FList->DetachAllEnabled());
    CloseAllAction->setEnabled(FList->CloseAllEnabled());
    EjectAllAction->setEnabled(FList->EjectAllEnabled());
}

// The light colour fills the pane and the rows' background; the deep one fills the menu strip and
// the summary.
void TDriveListFrame::SetColors(const QColor& light, const QColor& deep) {
    SetBackground(this, light);
    SetBackground(FRowsHost, light);
    SetBackground(MenuPanel, deep);
    SetBackground(DriveStateSummaryInfo, deep);
}

// After the widgets are retranslated, the list's caption and every row's state text are rebuilt in
// the new language.
void TDriveListFrame::UpdateLanguage() {
    TranslateComponent(this);
    FList->UpdateCaption();
    FList->UpdateAllDriveStates();
}

void TDriveListFrame::AddFolderToDrivesList() {
    FList->Host().AddMainLog(QStringLiteral("Add Folder selected"));
    const QString folder =
        QFileDialog::getExistingDirectory(this, AddFolderAction->text(), Settings().AddFolderDir);
    if (folder.isEmpty())
        return;
    Busy([this, &folder] { FList->AddFrames({folder}, 1); });
    const qsizetype slash = folder.lastIndexOf(u'/');
    // The remembered folder becomes the parent of the folder picked, with its trailing slash:
    // '/data/in/card' gives '/data/in/'. A path whose only slash is its first character, such as
    // '/card', is kept whole.
    Settings().AddFolderDir = slash > 0 ? folder.left(slash + 1) : folder;
}

void TDriveListFrame::AddImageToDrivesList() {
    FList->Host().AddMainLog(QStringLiteral("Add Image selected"));
    // The dialog's title is the action's caption without its '...'.
    const QString image = QFileDialog::getOpenFileName(
        this, AddImageAction->text().remove(QStringLiteral("...")), Settings().AddFolderDir,
        QStringLiteral("Disk images (*.img);;All files (*)"));
    if (image.isEmpty())
        return;
    // Attaching, and formatting a blank image, takes a while.
    Busy([this, &image] { FList->AddImage(image); });
    // '/img/a.img' leaves '/img/'. A path with no slash gives -1 from lastIndexOf and so an empty
    // folder.
    Settings().AddFolderDir = image.left(image.lastIndexOf(u'/') + 1);
}

void TDriveListFrame::Busy(const std::function<void()>& command) {
    // The cursor is restored both on a normal return and when an exception passes through, which
    // is then rethrown. Qt stacks override cursors, so each set needs exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        command();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}
