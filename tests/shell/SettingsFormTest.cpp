/*
 * Checks the settings dialog and its language helpers: display names made from language file
 * names, the form loading the current Settings() into its widgets and writing them back on
 * StoreSettings, every label and button fitting its text, a hash method with no combo entry, and
 * cancelling the modal dialog. Each fixture instance loads the settings and the language before
 * the test builds its form.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "ConcurrentLimiter.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "SettingsForm.h"
#include "ShellFixture.h"

namespace {

class SettingsDialog : public ShellTest {
protected:
    SettingsDialog() {
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
    }
    // StoreSettings passes MaxConcurrentFormats on to FormatLimiter(), as the storing test shows,
    // so its maximum is set back to 2 once each test ends.
    ~SettingsDialog() override { FormatLimiter().SetMaxConcurrentActions(2); }

    // When no child has that object name, this records a failed expectation naming it and still
    // returns null.
    template <typename T> T* Find(TSettingsForm& form, const char* name) {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

} // namespace

// The first letter of each word is raised and the rest lowered: "brazilian PORTUGUESE" becomes
// "Brazilian Portuguese", while "Ärger" comes back unchanged and a one-letter "x" becomes "X".
TEST(LanguageNames, OfferedInProperCase) {
    const struct {
        const char* File;
        const char* Shown;
    } cases[] = {{"spanish", "Spanish"},
                 {"ENGLISH", "English"},
                 {"brazilian PORTUGUESE", "Brazilian Portuguese"},
                 {"Ärger", "Ärger"},
                 {"x", "X"}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageDisplayName(QString::fromUtf8(c.File)), QString::fromUtf8(c.Shown)) << c.File;
}

// Only the .lng files are offered, sorted and in proper case, so "notes.txt" is left out.
TEST_F(SettingsDialog, OffersTheLanguageFilesOfTheFolder) {
    for (const char* name : {"spanish.lng", "ENGLISH.lng", "notes.txt"})
        FTemp.Write(QStringLiteral("lang/") + QString::fromLatin1(name), "x");
    EXPECT_EQ(LanguageNames(FTemp.File(QStringLiteral("lang"))),
              (QStringList{QStringLiteral("English"), QStringLiteral("Spanish")}));
}

TEST_F(SettingsDialog, ShowsTheSettingsAndStoresThemWhenConfirmed) {
    Settings().Debug = 3;
    Settings().HashMethod = 1;
    Settings().ShowUSBDetails = true;
    Settings().MaxConcurrentFormats = 5;
    TSettingsForm form;
    EXPECT_TRUE(Find<QCheckBox>(form, "DebugBox")->isChecked());
    EXPECT_EQ(Find<QComboBox>(form, "HashMethodCombo")->currentText(), QStringLiteral("64-bit Hash"));
    EXPECT_TRUE(Find<QCheckBox>(form, "ShowUSBDetailsBox")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(form, "MaxFormatEdit")->value(), 5);
    EXPECT_EQ(Find<QComboBox>(form, "LanguageCombo")->currentText(), QStringLiteral("English"));

    Find<QComboBox>(form, "HashMethodCombo")->setCurrentIndex(3);
    Find<QCheckBox>(form, "HideMasterDrivesBox")->setChecked(false);
    Find<QSpinBox>(form, "MaxFormatEdit")->setValue(1);
    form.StoreSettings();
    // The Debug level 3 set above showed as a checked box, so storing that box writes back 1.
    EXPECT_EQ(Settings().Debug, 1) << "a debug level above 1 becomes 1";
    EXPECT_EQ(Settings().HashMethod, 3);
    EXPECT_FALSE(Settings().HideMasterDrives);
    EXPECT_EQ(Settings().MaxConcurrentFormats, 1);
    // With a maximum of 1, the first request takes the only slot and the second is refused until
    // FinishAction frees it.
    EXPECT_TRUE(FormatLimiter().OKToStartAction());
    EXPECT_FALSE(FormatLimiter().OKToStartAction()) << "the limiter took the new maximum";
    FormatLimiter().FinishAction();
    EXPECT_EQ(SettingsFile().ReadString(QStringLiteral("ProgramOptions"), QStringLiteral("Language"), {}),
              QStringLiteral("English"));
}

TEST_F(SettingsDialog, EveryTextFitsAtTheDefaultAndTheSmallestSize) {
    TSettingsForm form;
    form.show();
    // processEvents lets the layout take each resize before the widths are read.
    for (const QSize size : {form.size(), form.minimumSize()}) {
        form.resize(size);
        QApplication::processEvents();
        for (const QWidget* widget : form.findChildren<QWidget*>()) {
            if (qobject_cast<const QLabel*>(widget) == nullptr &&
                qobject_cast<const QAbstractButton*>(widget) == nullptr)
                continue;
            // A label or button narrower than its minimum size hint cannot show its whole text.
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                << widget->objectName().toStdString() << " at " << size.width() << "x" << size.height();
        }
    }
}

TEST_F(SettingsDialog, AnUnknownHashMethodSelectsNothingAndSurvivesStoring) {
    Settings().HashMethod = 7;
    TSettingsForm form;
    // Hash method 7 matches no combo entry, so index -1 is selected and storing keeps the 7.
    EXPECT_EQ(Find<QComboBox>(form, "HashMethodCombo")->currentIndex(), -1);
    form.StoreSettings();
    EXPECT_EQ(Settings().HashMethod, 7);
}

TEST_F(SettingsDialog, CancelChangesNothing) {
    const TVelmoSettings before = Settings();
    // RunSettingsDialog blocks in the dialog's own event loop, so this zero-delay timer is what
    // acts on the open dialog: it changes two fields and then cancels.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("DebugBox"))->click();
        dialog->findChild<QComboBox*>(QStringLiteral("HashMethodCombo"))->setCurrentIndex(0);
        dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    EXPECT_FALSE(RunSettingsDialog(nullptr));
    EXPECT_EQ(Settings().Debug, before.Debug);
    EXPECT_EQ(Settings().HashMethod, before.HashMethod);
    EXPECT_FALSE(SettingsFile().ValueExists(QStringLiteral("ProgramOptions"), QStringLiteral("Language")));
}
