#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

// What the project list offers while no project is open: a word on what to do, a new project
// (blank or from a template), opening one, the bundled example and the projects opened last.
// Owned by the project list; GUI thread only.
class TProjectListWelcome : public QFrame {
    Q_OBJECT
public:
    TProjectListWelcome(QAction* newProject, QMenu* templates, QAction* openProject, QWidget* parent);

    // Takes the texts of the current language, whether the example is there and the recent files.
    void Refresh();

signals:
    void OpenRequested(const QString& fileName);

private:
    QPushButton* LinkButton(const QString& name);

    QLabel* FIntro;
    QPushButton* FExampleButton;
    QLabel* FRecentLabel;
    QVBoxLayout* FRecentLayout;
    QList<QPushButton*> FRecentButtons;
};
