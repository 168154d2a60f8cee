#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

#include "EnvironmentGuard.h"
#include "QelMsgDlg.h"
#include "TempDir.h"
#include "VelmoConst.h"

// Answers message dialogs from a list (OK when the list runs out) and records what was asked.
class TScriptedDialogHost : public IQelDialogHost {
public:
    int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString&) override {
        Asked << qMakePair(text, type);
        return Answers.isEmpty() ? mrOk : Answers.takeFirst();
    }
    QList<int> Answers;
    QList<QPair<QString, TQelMsgDlgType>> Asked;
};

// A per-user folder of the test's own, the program's settings loaded from it and a scripted
// dialog host; everything is put back afterwards.
class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;

    QString UserDir() const { return FTemp.File(QStringLiteral("user")); }
    QString SettingsPath() const { return UserDir() + QStringLiteral("/DNXCopy.ini"); }
    // The text of every main log line, without its time stamp.
    static QStringList MainLogTexts();

    TTempDir FTemp;
    TEnvironmentGuard FUserDir;
    TVelmoSettings FSavedSettings;
    TScriptedDialogHost FDialogs;
};
