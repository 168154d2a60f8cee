/*
 * Tests applying [Objects] texts to widgets. A form with one widget of each kind, named after the
 * file's keys, is passed to TranslateComponent. Each value's pipe-separated fields must land in
 * the right properties: text, tooltip, shortcut, placeholder, tab texts, a group box title and its
 * radio buttons, and table headers. The fixture opens Texts.lng before each test, then clears the
 * retranslate hook and closes the language after. The last test installs window translation and
 * checks that opening another file retranslates a window that is already open.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "TempDir.h"

namespace {

// Field order as the tests read it: an action has text, hint and shortcut; an edit has placeholder
// and hint; Pages lists the tab texts and a page gives its own caption and hint. FsGroup holds the
// title, one text per radio button, the group hint, then one hint per button, with an empty one
// for RadioA. RadioA's own key is not used. TableHeader lists the column titles.
const QByteArray Texts = R"([Objects]
TestForm=Test Window
TestForm.NewAction=New | Start a project | Ctrl+N
TestForm.PlainAction=Plain | Just a hint
TestForm.OkButton=&Fine | Accept the changes
TestForm.NameEdit=Your name | Type the name here
TestForm.Pages=First | Second
TestForm.SecondPage=Zweite | The second page
TestForm.FsGroup=File System | FAT32 | NTFS | Pick one | | NTFS is best
TestForm.TableHeader=Name | Size
TestForm.CountLabel=Count: | How many
TestForm.RadioA=Ignored
DriveFrame.StateLabel=Copying | What the drive does
)";

// Creates a widget owned by parent and gives it the object name its key is built from.
template <typename T> T* Make(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A window with one component of each kind, named as the language file expects.
class TTestForm : public QWidget {
public:
    // The labels' buddies let hints pass between a label and its control.
    // SetTranslationOwner(Frame) makes StateLabel's key be looked up under the frame's name,
    // DriveFrame12, which then falls back to DriveFrame.
    TTestForm() {
        setObjectName(QStringLiteral("TestForm"));
        setWindowTitle(QStringLiteral("Designed"));
        NewAction->setObjectName(QStringLiteral("NewAction"));
        PlainAction->setObjectName(QStringLiteral("PlainAction"));
        PlainAction->setShortcut(QKeySequence(Qt::Key_F5));
        KeepButton->setText(QStringLiteral("Keep"));
        Pages->addTab(new QWidget, QStringLiteral("one"));
        SecondPage->setObjectName(QStringLiteral("SecondPage"));
        Pages->addTab(SecondPage, QStringLiteral("two"));
        RadioA->setObjectName(QStringLiteral("RadioA"));
        RadioB->setObjectName(QStringLiteral("RadioB"));
        Table->setColumnCount(2);
        Table->horizontalHeader()->setObjectName(QStringLiteral("TableHeader"));
        NameLabel->setBuddy(NameEdit);
        CountLabel->setBuddy(CountBox);
        SetTranslationOwner(Frame);
    }

    QAction* NewAction = new QAction(this);
    QAction* PlainAction = new QAction(this);
    QPushButton* OkButton = Make<QPushButton>(this, "OkButton");
    QPushButton* KeepButton = Make<QPushButton>(this, "KeepButton");
    QLineEdit* NameEdit = Make<QLineEdit>(this, "NameEdit");
    QLabel* NameLabel = Make<QLabel>(this, "NameLabel");
    QLabel* CountLabel = Make<QLabel>(this, "CountLabel");
    QSpinBox* CountBox = Make<QSpinBox>(this, "CountBox");
    QTabWidget* Pages = Make<QTabWidget>(this, "Pages");
    // Created without a parent; addTab then reparents it into Pages.
    QWidget* SecondPage = new QWidget;
    QGroupBox* FsGroup = Make<QGroupBox>(this, "FsGroup");
    // The radio buttons are children of FsGroup and take their texts from the group's value.
    QRadioButton* RadioA = new QRadioButton(FsGroup);
    QRadioButton* RadioB = new QRadioButton(FsGroup);
    QTableWidget* Table = Make<QTableWidget>(this, "Table");
    QWidget* Frame = Make<QWidget>(this, "DriveFrame12");
    QLabel* StateLabel = Make<QLabel>(Frame, "StateLabel");
};

class TranslateWindows : public ::testing::Test {
protected:
    TranslateWindows() { OpenLanguageFile(FDir.Write(QStringLiteral("Texts.lng"), Texts), QString()); }
    ~TranslateWindows() override {
        SetRetranslateAllHook(nullptr);
        OpenLanguageFile(QString(), QString());
    }
    TTempDir FDir;
};

} // namespace

// KeepButton has no key and keeps its text. PlainAction's value has no shortcut field, and its
// designed F5 is cleared.
TEST_F(TranslateWindows, EachKindOfComponentTakesItsTexts) {
    TTestForm form;
    TranslateComponent(&form);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Test Window"));
    EXPECT_EQ(form.NewAction->text(), QStringLiteral("New"));
    EXPECT_EQ(form.NewAction->toolTip(), QStringLiteral("Start a project"));
    EXPECT_EQ(form.NewAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(form.PlainAction->shortcut(), QKeySequence());
    EXPECT_EQ(form.OkButton->text(), QStringLiteral("&Fine"));
    EXPECT_EQ(form.OkButton->toolTip(), QStringLiteral("Accept the changes"));
    EXPECT_EQ(form.KeepButton->text(), QStringLiteral("Keep"));
    EXPECT_EQ(form.NameEdit->placeholderText(), QStringLiteral("Your name"));
    EXPECT_EQ(form.NameEdit->toolTip(), QStringLiteral("Type the name here"));
    EXPECT_EQ(form.Pages->tabText(0), QStringLiteral("First"));
    EXPECT_EQ(form.Pages->tabText(1), QStringLiteral("Zweite"));
    EXPECT_EQ(form.Pages->tabToolTip(1), QStringLiteral("The second page"));
    EXPECT_EQ(form.FsGroup->title(), QStringLiteral("File System"));
    EXPECT_EQ(form.RadioA->text(), QStringLiteral("FAT32"));
    EXPECT_EQ(form.RadioB->text(), QStringLiteral("NTFS"));
    EXPECT_EQ(form.FsGroup->toolTip(), QStringLiteral("Pick one"));
    EXPECT_EQ(form.RadioA->toolTip(), QString());
    EXPECT_EQ(form.RadioB->toolTip(), QStringLiteral("NTFS is best"));
    EXPECT_EQ(form.Table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(form.Table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    EXPECT_EQ(form.StateLabel->text(), QStringLiteral("Copying"));
    EXPECT_EQ(form.StateLabel->toolTip(), QStringLiteral("What the drive does"));
}

// NameLabel has no key of its own but shows its buddy's hint. CountBox has no key but shows its
// label's hint.
TEST_F(TranslateWindows, LabelsAndTheirControlsShareHints) {
    TTestForm form;
    TranslateComponent(&form);
    EXPECT_EQ(form.NameLabel->toolTip(), QStringLiteral("Type the name here"));
    EXPECT_EQ(form.CountBox->toolTip(), QStringLiteral("How many"));
}

// The form is created after InstallWindowTranslation and before the second file opens. That file
// only has OkButton, so the window title stays as designed.
TEST_F(TranslateWindows, ALanguageChangeRetranslatesOpenWindows) {
    InstallWindowTranslation();
    TTestForm form;
    OpenLanguageFile(FDir.Write(QStringLiteral("Other.lng"), "[Objects]\nTestForm.OkButton=&Good\n"),
                     QString());
    EXPECT_EQ(form.OkButton->text(), QStringLiteral("&Good"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Designed"));
}
