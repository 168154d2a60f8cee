/*
 * Gives each shell test its own user folder, saved settings and scripted dialogs, and on teardown
 * closes the log, stores the settings and restores the saved ones.
 */
#include "ShellFixture.h"

#include "MainLog.h"
#include "QelApplication.h"

ShellTest::ShellTest()
    : FUserDir("DNXCOPY_USER_DIR", FTemp.File(QStringLiteral("user")).toUtf8()), FSavedSettings(Settings()) {
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    SetQelDialogHost(&FDialogs);
}

ShellTest::~ShellTest() {
    CloseMainLog(QStringLiteral("0.0.0.0"));
    StoreSettings();
    SetQelDialogHost(nullptr);
    // Members are destroyed only after this body, so the user folder variable still points at the
    // temporary folder while the log closes and the settings are stored.
    Settings() = FSavedSettings;
}

QStringList ShellTest::MainLogTexts() {
    QStringList texts;
    if (MainLog())
        for (const QString& line : MainLog()->Lines())
            texts << line.mid(24);
    return texts;
}
