#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include "ProjectFrame.h"

class IProjectDestinations;
class IProjectListHost;
class IVolumeServices;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TProjectListWelcome;

// The left-hand pane of the main window: the open projects, one panel each, top to bottom in
// the order they were made. It creates projects (blank, from a template, from dropped folders
// and files, for a master drive), opens project files without opening one twice, offers the
// template menu, counts the projects in its caption and answers whether the program may close.
// GUI thread only; it owns its panels.
class TProjectListFrame : public QFrame {
    Q_OBJECT
public:
    TProjectListFrame(IProjectListHost& host, IVolumeServices& volumes, QWidget* parent = nullptr);
    ~TProjectListFrame() override;

    // The destination rows the panels work with (not owned; may be null).
    void SetDestinations(IProjectDestinations* destinations);
    // From now on closing panels leaves the operating mode and the rows alone.
    void SetShuttingDown();

    // A new panel below the others; nullptr when the same project is open already.
    TProjectFrame* CreateProject(const QString& title, const QString& dir, const QString& volume);
    // The open dialog, starting in defaultDir, and opening what was chosen.
    void OpenProject(const QString& defaultDir);
    static bool IsProjectFile(const QString& fileName);
    // A project file opens in its own panel (or flashes the panel that has it open); any other
    // path joins the project that gathers dropped paths.
    TProjectFrame* OpenProjectFromFile(const QString& fileName);
    TProjectFrame* FindProjectByFileName(const QString& fileName) const;
    bool ProjectAlreadyExists(const TProjectFrame* frame) const;
    void SaveProject(TProjectFrame* frame);
    void SaveProjectAs(TProjectFrame* frame);

    void UpdateCaption();
    void UpdateColors();
    void UpdateLanguage();
    void UpdateNewProjectMenu();
    void UpdateProjectIndicators();
    void UpdateSourceLists();
    // Asks every panel in turn; false at the first that keeps its project open.
    bool OkToClose();
    // New and Open are refused while a fast mode runs.
    void SetProjectActionsEnabled(bool enabled);

    QList<TProjectFrame*> Frames() const;
    TProjectFrame* LastCreatedFrame() const { return FLastCreatedFrame; }
    QString CaptionText() const;
    QMenu* NewProjectMenu() const { return FNewProjectMenu; }

    // item: the template menu entry clicked, or null for the button and the shortcut.
    void NewProjectActionExecute(QAction* item);
    void OpenProjectActionExecute();

signals:
    // A panel is going away: the program returns to Standard mode.
    void StandardModeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void PlaceMenuButtons();
    void ReleaseFrame(TProjectFrame* frame);
    void EditNewProject(TProjectFrame* frame);

    IProjectListHost& FHost;
    IVolumeServices& FVolumes;
    IProjectDestinations* FDestinations = nullptr;
    int FFrameCount = 0;
    QPointer<TProjectFrame> FLastCreatedFrame;
    bool FShuttingDown = false;

    QFrame* MenuPanel;
    QLabel* ListLabel;
    QToolButton* NewProjectButton;
    QToolButton* OpenProjectButton;
    QMenu* FNewProjectMenu;
    QAction* NewProjectAction;
    QAction* OpenProjectAction;
    TProjectListWelcome* Welcome;
    QScrollArea* ScrollBox1;
    QWidget* FScrollContent;
    QVBoxLayout* FScrollLayout;
};
