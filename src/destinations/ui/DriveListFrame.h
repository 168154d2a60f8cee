#pragma once

#include <functional>
#include <map>

#include <QColor>
#include <QFrame>

class IDestinationHost;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QToolButton;
class QVBoxLayout;
class TDriveFrame;
class TDriveFrameView;
class TDriveList;

// The destination list pane of the main window: a caption with the disk and folder counts, the
// one-line state summary, Add Folder, Refresh, Add Image and the bulk commands above the rows, one
// TDriveFrameView per row of its TDriveList in the list's order. The main window creates it with
// the application's destination host, hands it volume arrivals and removals (List().InitFrames,
// List().RemoveFrames), mode changes (List().OperatingModeChanged) and its colours (SetColors),
// and uses List() as its IDestinationJobs. GUI thread only; the list and its rows are owned here.
class TDriveListFrame : public QFrame {
    Q_OBJECT
public:
    explicit TDriveListFrame(IDestinationHost& host, QWidget* parent = nullptr);
    ~TDriveListFrame() override;

    TDriveList& List() const { return *FList; }
    TDriveFrameView* View(const TDriveFrame* frame) const;
    // The menu panel and the summary take the deep colour, the pane the light one.
    void SetColors(const QColor& light, const QColor& deep);
    void UpdateLanguage();

    QAction* AddFolderAction;
    QAction* AddImageAction;
    QAction* RefreshAction;
    QAction* DetachAllAction;
    QAction* CloseAllAction;
    QAction* EjectAllAction;
    QAction* ShowMainLogAction;
    QAction* SortByStateAction;

signals:
    void ShowMainLogRequested();
    // A row asked to show its device log.
    void ShowDeviceLogRequested(TDriveFrame* frame);

private:
    void CreateComponents();
    void FrameAdded(TDriveFrame* frame);
    void FrameRemoving(TDriveFrame* frame);
    void ArrangeViews();
    void UpdateCaption();
    void AddFolderToDrivesList();
    void AddImageToDrivesList();
    // Runs a command under the busy cursor.
    void Busy(const std::function<void()>& command);

    TDriveList* FList;
    std::map<const TDriveFrame*, TDriveFrameView*> FViews;
    QFrame* MenuPanel;
    QLabel* ListLabel;
    QLabel* EmptyHint;
    QTextBrowser* DriveStateSummaryInfo;
    QPushButton* AddFolderButton;
    QPushButton* RefreshButton;
    QToolButton* MoreActionsButton;
    QScrollArea* ScrollBox1;
    QWidget* FRowsHost;
    QVBoxLayout* FRowsLayout;
    QMenu* PopupMenu1;
};
