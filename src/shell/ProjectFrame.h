#pragma once

#include <memory>

#include <QFrame>
#include <QPoint>
#include <QString>

class IProjectDestinations;
class IProjectListHost;
class IVolumeServices;
class QAction;
class QLabel;
class QTextBrowser;
class QTimer;
class QToolButton;
class TVelmoProject;

// One open project in the project list: its title, a short HTML description of its content
// and options, the buttons that edit, save, print, attach, copy, cancel, detach, close and
// explore it, a focus bar, a flash that draws the eye to it, and dragging it onto destination
// rows (or rows onto it). It owns its project; workers copying the project share that ownership,
// so a project outlives its panel until their jobs have ended. GUI thread only.
class TProjectFrame : public QFrame {
    Q_OBJECT
public:
    // A new project with the title (made unique) and, when dir is given, that folder as its one
    // source which the destinations are prepared for; volume becomes the project's label.
    TProjectFrame(IProjectListHost& host, IVolumeServices& volumes, IProjectDestinations* destinations,
                  const QString& title, const QString& dir, const QString& volume, QWidget* parent = nullptr);
    ~TProjectFrame() override;

    TVelmoProject* GetProject() const { return FProject.get(); }
    std::shared_ptr<TVelmoProject> SharedProject() const { return FProject; }
    bool Loading() const { return FLoading; }
    QString TitleText() const;
    QString DescriptionHtml() const { return FDescriptionHtml; }

    void SetDestinations(IProjectDestinations* destinations);
    void SetShuttingDown() { FShuttingDown = true; }
    void LoadProjectControls();
    // Loads the project file; an error is passed on after loading is switched off again.
    void OpenProjectFromFile(const QString& fileName);
    void SetLoading(bool value);
    void FlashProject();
    void UpdateProjectColor(bool flash);
    void UpdateProjectIndicators();
    void UpdateSourceList();
    bool SaveProject();
    bool SaveProjectAs();
    bool OkToClose();

    void EditActionExecute();
    void SaveActionExecute();
    void PrintActionExecute();
    void AttachActionExecute();
    void DetachActionExecute();
    void CopyActionExecute();
    void CancelActionExecute();
    void CloseActionExecute();
    void ExploreActionExecute();

signals:
    // The operator closed the panel and its project may go; the list frees the panel later.
    void CloseRequested(TProjectFrame* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents();
    QAction* CreateAction(const QString& name, const QString& caption, const QString& hint);
    QToolButton* CreateButton(const QString& name, QAction* action);
    void FlashTimerTimer();
    bool AnyExecuting() const;
    void LogCommand(const QString& word) const;
    void StartDrag();
    QString ExploreFolder() const;

    IProjectListHost& FHost;
    IVolumeServices& FVolumes;
    IProjectDestinations* FDestinations;
    std::shared_ptr<TVelmoProject> FProject;
    bool FLoading = false;
    bool FShuttingDown = false;
    int FlashTimerCount = 0;
    QString FDescriptionHtml;
    QPoint FDragStart;
    bool FDragArmed = false;

    QFrame* Panel1;
    QFrame* FocusIndicator;
    QLabel* TitleLabel;
    QTextBrowser* ProjectInfoHtml;
    QToolButton* CloseButton;
    QToolButton* ExploreButton;
    QToolButton* EditButton;
    QToolButton* SaveButton;
    QToolButton* PrintButton;
    QToolButton* AttachButton;
    QToolButton* CopyButton;
    QToolButton* CancelButton;
    QTimer* FlashTimer;
    QAction* CloseAction;
    QAction* EditAction;
    QAction* SaveAction;
    QAction* PrintAction;
    QAction* AttachAction;
    QAction* DetachAction;
    QAction* CopyAction;
    QAction* CancelAction;
    QAction* ExploreAction;
};
