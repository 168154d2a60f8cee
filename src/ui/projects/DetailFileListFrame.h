#pragma once

#include <functional>

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include "DetailFileList.h"

class QPushButton;
class TVelmoProject;

// The detail list's view: tells which link the keyboard has just moved to (the view's own
// highlighted signal reports only the mouse passing over links). GUI thread only.
class TDetailInfoView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

signals:
    void LinkFocused(const QUrl& url);

protected:
    bool focusNextPrevChild(bool next) override;
};

// The "Detail file list" page of the project editor: the table of TDetailFileList in a
// QTextBrowser with the four buttons under it. Links expand and collapse folders, show failure
// texts in balloon hints and open source files that exist with the desktop's default
// application. The editor hands it its scratch project and marks it changed after each re-plan.
// GUI thread only.
class TDetailFileListFrame : public QWidget {
    Q_OBJECT
public:
    // opener opens a local file (default: QDesktopServices).
    explicit TDetailFileListFrame(QWidget* parent = nullptr, std::function<void(const QUrl&)> opener = {});

    // The project shown (not owned; null shows nothing). Marks the list changed.
    void SetProject(const TVelmoProject* project);
    // Rebuilds the table and clears ProjectHasChanged.
    void LoadProjectFileDetailList();
    // The page became visible: rebuilds after a re-plan, showing the folders on first use.
    void DetailsSheetShow();
    void DetailInfoHotSpotClick(const QUrl& url);
    // The link that has just received the keyboard focus becomes the view's accessible name.
    void DetailInfoEnter(const QUrl& url);

    TDetailFileList& List() { return FList; }

    bool ProjectHasChanged = true;
    TDetailInfoView* DetailInfo;
    QPushButton* CollapseAllButton;
    QPushButton* ShowFoldersButton;
    QPushButton* ShowErrorsButton;
    QPushButton* ExpandAllButton;

private:
    void ChangeShownFolders(const std::function<void()>& change);
    void KeepFocusedLinkInView();

    const TVelmoProject* FProject = nullptr;
    TDetailFileList FList;
    std::function<void(const QUrl&)> FOpener;
};
