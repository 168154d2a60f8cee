#pragma once

#include <optional>

#include <QStringList>

#include "ProjectHost.h"
#include "ProjectListHost.h"

// A project list host whose dialogs answer from lists ("" when a list runs out) and which
// records what it was asked. Editing answers EditAnswer (nullopt: no editor); printing works
// when Printable.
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
    std::optional<bool> EditProject(TVelmoProject&, QWidget*) override {
        ++Edits;
        return EditAnswer;
    }
    bool PrintProject(TVelmoProject&, QWidget*) override {
        Prints += Printable ? 1 : 0;
        return Printable;
    }

    QStringList OpenAnswers;
    QStringList SaveAnswers;
    QStringList OpenDirs;
    QStringList SaveProposals;
    QStringList OpenedFolders;
    std::optional<bool> EditAnswer;
    int Edits = 0;
    bool Printable = false;
    int Prints = 0;
};
