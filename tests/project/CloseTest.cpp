/*
 * Tests whether a modified project may close. A fake dialog host records each question and returns
 * a fixed answer, and a name dialog supplies a save path. The language file gives message 2020 the
 * text "Save %s?", so the question shows the project title.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "ProjectHost.h"
#include "QelMsgDlg.h"
#include "QelTranslate.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

// Answers every question with one result and keeps what it was asked.
class TFakeDialogHost : public IQelDialogHost {
public:
    // Records the text and type, then returns Answer, which starts as Cancel.
    int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString&) override {
        Texts << text;
        Types << type;
        return Answer;
    }
    int Answer = mrCancel;
    QStringList Texts;
    QList<TQelMsgDlgType> Types;
};

class TNameDialog : public IProjectFileDialog {
public:
    explicit TNameDialog(QString name) : FName(std::move(name)) {}
    QString AskSaveFileName(const QString&, const QString&) override { return FName; }

private:
    QString FName;
};

class ProjectClose : public ::testing::Test {
protected:
    void SetUp() override {
        OpenLanguageFile(FDir.Write("Test.lng", "[Messages]\r\n2020=Save %s?\r\n"), "");
        SetQelDialogHost(&FHost);
        // Each test starts with unsaved changes.
        FProject.Modified = true;
    }
    void TearDown() override {
        SetQelDialogHost(nullptr);
        OpenLanguageFile("", "");
    }

    TTempDir FDir;
    TFakeDialogHost FHost;
    TVelmoProject FProject{"Evening"};
};

TEST_F(ProjectClose, UnchangedProjectClosesWithoutAsking) {
    FProject.Modified = false;
    EXPECT_TRUE(FProject.OkToClose(HeadlessProjectFileDialog()));
    EXPECT_TRUE(FHost.Texts.isEmpty());
}

TEST_F(ProjectClose, AsksWithTheTitle) {
    FHost.Answer = mrCancel;
    EXPECT_FALSE(FProject.OkToClose(HeadlessProjectFileDialog()));
    EXPECT_EQ(FHost.Texts, QStringList({"Save Evening?"}));
    EXPECT_EQ(FHost.Types, QList<TQelMsgDlgType>({qmtYesNoCancel}));
    EXPECT_TRUE(FProject.Modified);
}

TEST_F(ProjectClose, NoDropsTheChanges) {
    FHost.Answer = mrNo;
    EXPECT_TRUE(FProject.OkToClose(HeadlessProjectFileDialog()));
    // No closes without saving, so no file name is set.
    EXPECT_EQ(FProject.FFileName, "");
}

TEST_F(ProjectClose, YesClosesOnlyWhenSaved) {
    FHost.Answer = mrYes;
    // Yes with the headless file dialog leaves the project unsaved, so closing is refused. With a
    // name to save to, the project is saved, Modified is cleared and closing is allowed.
    EXPECT_FALSE(FProject.OkToClose(HeadlessProjectFileDialog()));
    EXPECT_TRUE(FProject.Modified);

    TNameDialog dialog(FDir.File("Evening.dnxcopy"));
    EXPECT_TRUE(FProject.OkToClose(dialog));
    EXPECT_FALSE(FProject.Modified);
    EXPECT_FALSE(FDir.Read("Evening.dnxcopy").isEmpty());
}

TEST_F(ProjectClose, HeadlessHostKeepsTheProjectOpen) {
    SetQelDialogHost(nullptr);
    // With no dialog host nobody can be asked, so the project stays open.
    EXPECT_FALSE(FProject.OkToClose(HeadlessProjectFileDialog()));
}

} // namespace
