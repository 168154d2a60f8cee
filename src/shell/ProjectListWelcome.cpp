/*
 * Builds the welcome panel shown while no project is open and keeps its changing parts current.
 * The constructor lays out the fixed widgets once: the intro label, tool buttons driven by the
 * caller's actions, the example button and an empty column for recent files. Refresh is what fills
 * in the texts and rebuilds the recent buttons, so it must run after construction and again
 * whenever the language or the recent list may have changed. Every click that should open a file
 * ends in OpenRequested.
 */
#include "ProjectListWelcome.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "QelTranslate.h"
#include "RecentProjects.h"

TProjectListWelcome::TProjectListWelcome(QAction* newProject, QMenu* templates, QAction* openProject,
                                         QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("WelcomePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    FIntro = new QLabel(this);
    FIntro->setObjectName(QStringLiteral("WelcomeIntro"));
    FIntro->setWordWrap(true);
    layout->addWidget(FIntro);

    // setDefaultAction makes each button take its text, enabled state and trigger from the
    // caller's action, so the panel follows those actions without code of its own.
    const auto actionButton = [this, layout](const QString& name, QAction* action) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
        return button;
    };
    QToolButton* newButton = actionButton(QStringLiteral("WelcomeNewButton"), newProject);
    newButton->setMenu(templates);
    // With MenuButtonPopup, the main part of the button triggers the new-project action and only
    // the arrow opens the template menu.
    newButton->setPopupMode(QToolButton::MenuButtonPopup);
    actionButton(QStringLiteral("WelcomeOpenButton"), openProject);
    FExampleButton = new QPushButton(this);
    FExampleButton->setObjectName(QStringLiteral("WelcomeExampleButton"));
    layout->addWidget(FExampleButton);
    connect(FExampleButton, &QPushButton::clicked, this, [this] {
        // The example is looked up again on each click, so a file removed after the last Refresh
        // emits nothing.
        const QString example = ExampleProjectFile();
        if (!example.isEmpty())
            emit OpenRequested(example);
    });

    FRecentLabel = new QLabel(this);
    FRecentLabel->setObjectName(QStringLiteral("WelcomeRecentLabel"));
    layout->addSpacing(6);
    layout->addWidget(FRecentLabel);
    FRecentLayout = new QVBoxLayout;
    FRecentLayout->setSpacing(0);
    layout->addLayout(FRecentLayout);
}

QPushButton* TProjectListWelcome::LinkButton(const QString& name) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setFlat(true);
    // Flat and left-aligned so the recent entries read as a list of links.
    button->setStyleSheet(QStringLiteral("text-align: left"));
    return button;
}

void TProjectListWelcome::Refresh() {
    FIntro->setText(GetMesg(1843));
    FExampleButton->setText(GetMesg(1844));
    FExampleButton->setVisible(!ExampleProjectFile().isEmpty());

    // The previous buttons are deleted before new ones are made, so repeated refreshes do not pile
    // up; their connections go with them.
    qDeleteAll(FRecentButtons);
    FRecentButtons.clear();
    for (const QString& file : RecentProjectFiles()) {
        // Entries whose file is gone or is no longer a regular file get no button, but they stay
        // in the settings.
        if (!QFileInfo(file).isFile())
            continue;
        QPushButton* button = LinkButton(QStringLiteral("WelcomeRecentButton"));
        button->setText(QFileInfo(file).completeBaseName());
        button->setToolTip(file);
        // file is captured by value, so each button opens its own path after the loop variable is
        // gone.
        connect(button, &QPushButton::clicked, this, [this, file] { emit OpenRequested(file); });
        FRecentLayout->addWidget(button);
        FRecentButtons << button;
    }
    FRecentLabel->setText(GetMesg(1845));
    // With no existing recent file the heading is hidden, leaving no empty section.
    FRecentLabel->setVisible(!FRecentButtons.isEmpty());
}
