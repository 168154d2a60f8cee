/*
 * Sets up a test base that runs each player test against its own temporary program and shared
 * folders. The constructor first saves the two folder environment variables and a copy of the
 * settings. It then points the variables at the temporary folders, clears the remembered target
 * player, structure and archived list, and installs the short-text language files. Tests write
 * definition files with WriteProgram or WriteShared and then call Load or LoadPlayers. The
 * destructor tears the loaded player state down first, then restores the saved settings and
 * variables.
 */
#include "DefinitionFixture.h"

#include <QFile>

#include "PlayerList.h"
#include "PlayerValues.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "VelmoCopyPlayers.h"

namespace {

// Returns the path given back by TTempDir::Write, with its permissions set to owner read/write and
// group/other read.
QString WriteReadable(const TTempDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.Write(name, text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    return path;
}

// qgetenv gives an empty value both for an unset variable and for one set to empty, so either case
// ends with the variable unset.
void Restore(const char* name, const QByteArray& value) {
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

// The old values are captured in the initializer list, before the body overwrites the variables
// and settings, so the destructor can put back what was there.
TDefinitionFixture::TDefinitionFixture()
    : FOldProgram(qgetenv("DNXCOPY_PROGRAM_DIR")), FOldShared(qgetenv("DNXCOPY_SHARED_DIR")),
      FOldSettings(Settings()) {
    qputenv("DNXCOPY_PROGRAM_DIR", FProgram.Path().toUtf8());
    qputenv("DNXCOPY_SHARED_DIR", FShared.Path().toUtf8());
    // These settings are cleared so a target or archived list left over from an earlier test
    // cannot change which players are offered here.
    Settings().LastTargetPlayer.clear();
    Settings().LastTargetStruct = -1;
    Settings().ArchivedPlayers.clear();
    // This must come after the variables are set, because UseLanguage writes its files into the
    // temporary program folder.
    UseLanguage(QStringLiteral("English"));
}

// Player definitions, the archived-display flag, the list and the player values are reset while
// the temporary folders still exist; the saved settings and variables go back afterwards.
TDefinitionFixture::~TDefinitionFixture() {
    FreePlayerDefinitions();
    SetShowArchivedPlayers(false);
    LoadPlayerList(QString());
    SetPlayerValues(nullptr);
    Settings() = FOldSettings;
    Restore("DNXCOPY_PROGRAM_DIR", FOldProgram);
    Restore("DNXCOPY_SHARED_DIR", FOldShared);
}

QString TDefinitionFixture::WriteProgram(const QString& name, const QByteArray& text) const {
    return WriteReadable(FProgram, name, text);
}

QString TDefinitionFixture::WriteShared(const QString& name, const QByteArray& text) const {
    return WriteReadable(FShared, name, text);
}

// Each call overwrites the same "dnxcopy.ctl", so a second call replaces the earlier definitions
// before reloading them.
void TDefinitionFixture::LoadPlayers(const QByteArray& text) {
    WriteProgram(QStringLiteral("dnxcopy.ctl"), text);
    Load();
}

void TDefinitionFixture::Load() {
    LoadPlayerDefinitions();
}

// Both language files are rewritten on every call, and then the named one is chosen. In the
// summary tests the Deutsch file lacks most numbers and still shows the English words.
void TDefinitionFixture::UseLanguage(const QString& language) {
    WriteProgram(QStringLiteral("English.lng"), "[Messages]\n"
                                                "1501=Player %s\n"
                                                "1502=test\n"
                                                "1503=init1\n1504=init2\n1505=init3\n1506=init4\n"
                                                "1507=over0\n1508=over1\n1509=over2\n1510=over3\n"
                                                "1511=levels %s\n"
                                                "1512=seq\n1513=six\n1514=three\n1515=before\n1516=only\n"
                                                "1517=allinone\n1518=top\n1519=hidden\n1520=emptydirs\n"
                                                "1521=exts %s\n1522=notroot\n1523=strip\n"
                                                "1524=free %s\n1525=warn %s\n1526=max %s\n"
                                                "1530=fa+fe\n1531=fa\n1532=fe\n"
                                                "1533=ta+te\n1534=ta\n1535=te\n1536=eject\n"
                                                "1837=archived\n");
    WriteProgram(QStringLiteral("Deutsch.lng"), "[Messages]\n1501=Spieler %s\n1837=archiviert\n");
    // SetLanguage needs an ini file; this one is built from an empty list and an empty name and
    // only lives for the call.
    TQelIniFile scratch{QStringList(), QString()};
    SetLanguage(language, scratch);
}
