/*
 * Runs the detail file list page: a TDetailInfoView shows the HTML table that TDetailFileList
 * builds from the project, and four buttons change which folders are expanded. Every change to the
 * expanded folders goes through ChangeShownFolders, which applies the change and then rebuilds the
 * whole table, keeping the scroll position. Clicked links are parsed into a kind and an index.
 * Folder links are resolved through the rows of the table shown now, so the table must be rebuilt
 * after the project changes and before its links are used. When the keyboard moves to a link, its
 * description becomes the view's accessible name and the link is scrolled into view.
 */
#include "DetailFileListFrame.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "QelHint.h"
#include "VelmoCopyDataMod.h"

namespace {

QPushButton* CreateButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TDetailFileListFrame::TDetailFileListFrame(QWidget* parent, std::function<void(const QUrl&)> opener)
    : QWidget(parent),
      FOpener(opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("DetailsSheet"));
    DetailInfo = new TDetailInfoView(this);
    DetailInfo->setObjectName(QStringLiteral("DetailInfo"));
    // With setOpenLinks(false) the browser neither navigates nor clears the page on a click;
    // anchorClicked still hands the link to DetailInfoHotSpotClick.
    DetailInfo->setOpenLinks(false);
    CollapseAllButton =
        CreateButton(this, QStringLiteral("CollapseAllButton"), QStringLiteral("Collapse All"));
    ShowFoldersButton =
        CreateButton(this, QStringLiteral("ShowFoldersButton"), QStringLiteral("Show Folders"));
    ShowErrorsButton = CreateButton(this, QStringLiteral("ShowErrorsButton"), QStringLiteral("Show Errors"));
    ExpandAllButton = CreateButton(this, QStringLiteral("ExpandAllButton"), QStringLiteral("Expand All"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {CollapseAllButton, ShowFoldersButton, ShowErrorsButton, ExpandAllButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the browser all spare height, while the button row keeps its natural
    // height.
    layout->addWidget(DetailInfo, 1);
    layout->addLayout(buttons);

    connect(DetailInfo, &QTextBrowser::anchorClicked, this, &TDetailFileListFrame::DetailInfoHotSpotClick);
    connect(DetailInfo, &TDetailInfoView::LinkFocused, this, &TDetailFileListFrame::DetailInfoEnter);
    connect(CollapseAllButton, &QPushButton::clicked, this,
            [this] { ChangeShownFolders([this] { FList.CollapseAll(); }); });
    connect(ShowFoldersButton, &QPushButton::clicked, this,
            [this] { ChangeShownFolders([this] { FList.ShowFolders(*FProject); }); });
    connect(ShowErrorsButton, &QPushButton::clicked, this,
            [this] { ChangeShownFolders([this] { FList.ShowErrors(*FProject); }); });
    connect(ExpandAllButton, &QPushButton::clicked, this,
            [this] { ChangeShownFolders([this] { FList.ExpandAll(*FProject); }); });
}

void TDetailFileListFrame::SetProject(const TVelmoProject* project) {
    FProject = project;
    ProjectHasChanged = true;
}

void TDetailFileListFrame::LoadProjectFileDetailList() {
    // A balloon opened from a failure link would stay over the rebuilt table, so it is hidden
    // first.
    if (QelHintModule())
        QelHintModule()->HideBalloonHint();
    // setHtml sends the scroll bar back to the top, so the value is saved and restored. For
    // example, 240 before a toggle is 240 after, unless the scroll bar clamps it because the new
    // table is shorter.
    const int scroll = DetailInfo->verticalScrollBar()->value();
    DetailInfo->setHtml(FProject ? FList.BuildHtml(*FProject) : QString());
    DetailInfo->verticalScrollBar()->setValue(scroll);
    ProjectHasChanged = false;
}

void TDetailFileListFrame::DetailsSheetShow() {
    // The table is rebuilt only after SetProject or a re-plan has marked it changed; otherwise the
    // existing table and its expanded folders stay as they are.
    if (!ProjectHasChanged || !FProject)
        return;
    // Nothing has been expanded yet on first use, so the list starts with every folder row
    // visible.
    if (FList.ShownFolders().isEmpty())
        FList.ShowFolders(*FProject);
    LoadProjectFileDetailList();
}

void TDetailFileListFrame::ChangeShownFolders(const std::function<void()>& change) {
    // The button lambdas dereference FProject, so without a project they must do nothing.
    if (!FProject)
        return;
    change();
    LoadProjectFileDetailList();
}

void TDetailFileListFrame::DetailInfoHotSpotClick(const QUrl& url) {
    if (!FProject)
        return;
    const TDetailLink link = TDetailFileList::ParseLink(url.toString());
    switch (link.Kind) {
    case dlkToggle:
        // The lambda runs at once inside ChangeShownFolders, so the captured link is still alive.
        // FolderOfRow reads the rows of the table on screen before the rebuild replaces them.
        ChangeShownFolders([&] { FList.ToggleFolder(FList.FolderOfRow(link.Index)); });
        break;
    case dlkExpand:
        ChangeShownFolders([&] { FList.ExpandFolders(*FProject, FList.FolderOfRow(link.Index)); });
        break;
    case dlkFolderFailures:
    case dlkFileFailures: {
        QString title;
        QString text;
        // FailureHint returns false for a bad index, and then no balloon is shown. The balloon is
        // placed at the mouse position, mapped into the top-level window's coordinates.
        if (TDetailFileList::FailureHint(*FProject, link, title, text) && QelHintModule())
            QelHintModule()->ToggleBalloonHint(DetailInfo, title, text,
                                               DetailInfo->window()->mapFromGlobal(QCursor::pos()));
        break;
    }
    case dlkSource:
        // If the index is past the end of the source list, or the path is no longer on disk, the
        // click does nothing.
        if (link.Index < int(FProject->FSourceList.size())) {
            const QString path = FProject->SourceItem(link.Index).SourcePath;
            if (QFileInfo::exists(path))
                FOpener(QUrl::fromLocalFile(path));
        }
        break;
    default:
        break;
    }
}

void TDetailFileListFrame::DetailInfoEnter(const QUrl& url) {
    if (!FProject)
        return;
    DetailInfo->viewport()->update();
    const QString description = FList.LinkDescription(*FProject, url.toString());
    // Both the accessible name and the balloon change only when the focus reaches a link with a
    // different description; moving to the same description leaves an open balloon in place.
    if (description != DetailInfo->accessibleName()) {
        DetailInfo->setAccessibleName(description);
        if (QelHintModule())
            QelHintModule()->HideBalloonHint();
    }
    KeepFocusedLinkInView();
}

// Keyboard navigation selects the link it moves to.
bool TDetailInfoView::focusNextPrevChild(bool next) {
    // The base class selects the next or previous anchor with the text cursor and returns false
    // when it finds none; in that case no signal is sent.
    if (!QTextBrowser::focusNextPrevChild(next))
        return false;
    const QTextCursor focus = textCursor();
    if (focus.hasSelection()) {
        QTextCursor first(document());
        // charFormat gives the format of the character before the cursor position, which at
        // selectionStart may lie outside the link. Moving one character in reads the link's own
        // first character.
        first.setPosition(focus.selectionStart() + 1);
        if (first.charFormat().isAnchor())
            emit LinkFocused(QUrl(first.charFormat().anchorHref()));
    }
    return true;
}

// The focused link is the text cursor's selection; it stays 15 pixels below the top and 30
// above the bottom of the view, so that its row and the next can be read.
void TDetailFileListFrame::KeepFocusedLinkInView() {
    constexpr int TopMargin = 15;
    constexpr int BottomMargin = 30;
    const QRect link = DetailInfo->cursorRect(DetailInfo->textCursor());
    QScrollBar* bar = DetailInfo->verticalScrollBar();
    const int height = DetailInfo->viewport()->height();
    // cursorRect is in viewport coordinates. In a 400-pixel viewport, a link with bottom 385
    // passes 370, so the view scrolls down by 15. A link with top -5 scrolls the view up by 20,
    // which brings its top to 15.
    if (link.top() < TopMargin)
        bar->setValue(bar->value() - (TopMargin - link.top()));
    else if (link.bottom() > height - BottomMargin)
        bar->setValue(bar->value() + link.bottom() - (height - BottomMargin));
}
