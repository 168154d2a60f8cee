#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

#include "DriveFrame.h"

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QMenu;
class QToolButton;

// The widget of one destination row: its path, label info, state text and colour, progress
// bar, job time, warning sign, project combo and commands. It presents a TDriveFrame, rereading
// it whenever the row changes, and hands the operator's commands to it. GUI thread only; the
// row is owned by the destination list and outlives the widget's use of it.
class TDriveFrameView : public QFrame {
    Q_OBJECT
public:
    explicit TDriveFrameView(TDriveFrame& frame, QWidget* parent = nullptr);

    TDriveFrame* Frame() const { return FFrame.data(); }
    // Rereads everything the row shows.
    void UpdateView();
    // Offers what the row's menu holds now: it looks at the destination each time it opens.
    void UpdateMenu();

    QComboBox* ProjectCombo;
    QAction* CopyAction;
    QAction* CancelAction;
    QAction* ExploreAction;
    QAction* CloseFolderAction;
    QAction* EjectDriveAction;
    QAction* ShowFullLogAction;
    QAction* ShowErrorsOnlyAction;
    QAction* VerifyManifestAction;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateComponents();
    void UpdateProgressBar();
    void UpdateProjectCombo();
    void ProjectComboActivated(int index);
    void ExploreActionClick();
    // The open project a drag carries, when this row may take it.
    std::shared_ptr<TVelmoProject> DroppedProject(const QMimeData& data) const;

    QPointer<TDriveFrame> FFrame;
    QPoint FPressPosition;
    bool FPressed = false;
    QFrame* Panel1;
    QFrame* Shape1;
    QFrame* FocusIndicator;
    QLabel* DriveLabel;
    QLabel* InfoLabel;
    QLabel* StateLabel;
    QLabel* TimerLabel;
    QLabel* WarningImage;
    QToolButton* CopyButton;
    QToolButton* CancelButton;
    QToolButton* ExploreButton;
    QToolButton* PopupButton;
    QMenu* PopupMenu1;
};
