#pragma once

#include <QStringList>

#include "ProjectHost.h"
#include "ProjectListHost.h"

// A project list host whose dialogs answer from lists ("" when a list runs out) and which
// records what it was asked. The editor answers EditAnswer.
class TScriptedProjectHost : public IProjectListHost, public IProjectFileDialog {
public:
    QString AskOpenFileName(const QString& startDir) override {
        OpenDirs << startDir;
        return OpenAnswers.isEmpty() ? QString() : OpenAnswers.takeFirst();
    }
    IProjectFileDialog& SaveDialog() override { return *this; }
    QString AskSaveFileName(const QString& startDir, const QString& proposedName) override {
        SaveProposals << startDir + u'|' + proposedName;
        return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
    }
    void OpenFolder(const QString& folder) override { OpenedFolders << folder; }
    bool EditProject(TVelmoProject&, QWidget*) override {
        ++Edits;
        return EditAnswer;
    }
    void PrintProject(TVelmoProject&, QWidget*) override { ++Prints; }

    QStringList OpenAnswers;
    QStringList SaveAnswers;
    QStringList OpenDirs;
    QStringList SaveProposals;
    QStringList OpenedFolders;
    bool EditAnswer = false;
    int Edits = 0;
    int Prints = 0;
};
