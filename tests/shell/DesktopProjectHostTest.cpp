/*
 * Checks that the desktop host edits a project in its modal editor, applying the typed title on OK
 * and dropping it on Cancel.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "DesktopProjectHost.h"
#include "QelTranslate.h"
#include "ShellFixture.h"
#include "VelmoCopyDataMod.h"

namespace {

class DesktopHost : public ShellTest {
protected:
    DesktopHost() {
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
    }
};

// Types a title into the editor once it shows and closes it with the button named.
void RetitleAndClose(const QString& title, const char* button) {
    // Queued to run once the event loop runs inside the modal editor, so it must be called before
    // EditProject, which blocks. A failed assertion here leaves only the lambda.
    QTimer::singleShot(0, [title, button] {
        QWidget* editor = QApplication::activeModalWidget();
        ASSERT_NE(editor, nullptr);
        editor->findChild<QLineEdit*>(QStringLiteral("TitleEdit"))->setText(title);
        editor->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
}

} // namespace

// Cancel returns false and leaves the title as it was; OK returns true and applies the typed
// title.
TEST_F(DesktopHost, EditsProjectsInTheProjectEditor) {
    TDesktopProjectHost host;
    TVelmoProject project(QStringLiteral("Before"));
    RetitleAndClose(QStringLiteral("Cancelled"), "CancelButton");
    EXPECT_FALSE(host.EditProject(project, nullptr));
    EXPECT_EQ(project.FProjectTitle, QStringLiteral("Before"));
    RetitleAndClose(QStringLiteral("Confirmed"), "OkButton");
    EXPECT_TRUE(host.EditProject(project, nullptr));
    EXPECT_EQ(project.FProjectTitle, QStringLiteral("Confirmed"));
}
