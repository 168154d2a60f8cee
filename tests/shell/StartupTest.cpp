#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "ApplicationRun.h"
#include "MainLog.h"
#include "QelHint.h"
#include "QelIniFiles.h"
#include "QelMessageDialog.h"
#include "QelTranslate.h"
#include "ShellFixture.h"
#include "SoundPlayer.h"
#include "VelmoCopyPlayers.h"

namespace {

class TThrowingObject : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("Disk full"); }
};

QStringList FileTexts(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    for (const QString& line : QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n")))
        if (!line.isEmpty())
            texts << line.mid(24);
    return texts;
}

using StartupTest = ShellTest;

} // namespace

TEST_F(StartupTest, RunBringsTheServicesUpAndWritesEverythingAtExit) {
    FTemp.Write(QStringLiteral("user/DNXCopy.ini"), "[ProgramOptions]\r\nLanguage=english\r\n");
    QString logFile;
    {
        TApplicationRun run(QStringLiteral("1.2.3.4"));
        EXPECT_EQ(CurrentLanguage().toLower(), QStringLiteral("english"));
        EXPECT_EQ(GetMesg(2004), QStringLiteral("Drives are still being processed. Stop them and exit?"));
        EXPECT_FALSE(PlayerDefinitions().ReadSections().isEmpty());
        EXPECT_NE(dynamic_cast<TQelWindowDialogHost*>(&QelDialogHost()), nullptr);
        EXPECT_NE(QelHintModule(), nullptr);
        ASSERT_NE(MainLog(), nullptr);
        EXPECT_EQ(MainLogTexts().value(0), QStringLiteral("DNXCopy 1.2.3.4 started"));
        logFile = MainLog()->FileName();
        EXPECT_FALSE(QFile::exists(logFile)) << "written at exit only";

        Settings().LastTargetPlayer = QStringLiteral("Victor");
        EXPECT_FALSE(TQelIniFile(SettingsPath())
                         .ValueExists(QStringLiteral("DNXCopy Options"), QStringLiteral("LastTargetPlayer")));
    }
    EXPECT_EQ(MainLog(), nullptr);
    const QStringList texts = FileTexts(logFile);
    EXPECT_EQ(texts.value(0), QStringLiteral("DNXCopy 1.2.3.4 started"));
    EXPECT_EQ(texts.value(texts.size() - 1), QStringLiteral("DNXCopy 1.2.3.4 ended"));
    const TQelIniFile stored(SettingsPath());
    EXPECT_EQ(stored.ReadString(QStringLiteral("DNXCopy Options"), QStringLiteral("LastTargetPlayer"), {}),
              QStringLiteral("Victor"));
    EXPECT_TRUE(PlayerDefinitions().ReadSections().isEmpty());
}

TEST_F(StartupTest, UnexpectedErrorsAreLoggedShownAndSurvived) {
    TApplicationRun run(QStringLiteral("1.2.3.4"));
    SetQelDialogHost(&FDialogs);
    TThrowingObject thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);

    const QStringList log = MainLogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Disk full")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: Disk full")));
    ASSERT_EQ(FDialogs.Asked.size(), 1);
    EXPECT_EQ(FDialogs.Asked[0].first, QStringLiteral("Disk full"));
    EXPECT_EQ(FDialogs.Asked[0].second, qmtError);
}
