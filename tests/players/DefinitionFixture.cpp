#include "DefinitionFixture.h"

#include <QFile>

#include "PlayerValues.h"
#include "VelmoCopyPlayers.h"

namespace {

QString WriteReadable(const TTempDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.Write(name, text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    return path;
}

void Restore(const char* name, const QByteArray& value) {
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

TDefinitionFixture::TDefinitionFixture()
    : FOldProgram(qgetenv("DNXCOPY_PROGRAM_DIR")), FOldShared(qgetenv("DNXCOPY_SHARED_DIR")),
      FOldSettings(Settings()) {
    qputenv("DNXCOPY_PROGRAM_DIR", FProgram.Path().toUtf8());
    qputenv("DNXCOPY_SHARED_DIR", FShared.Path().toUtf8());
    Settings().LastTargetPlayer.clear();
    Settings().LastTargetStruct = -1;
    Settings().ArchivedPlayers.clear();
    SetPlayerLanguage(QStringLiteral("English"));
}

TDefinitionFixture::~TDefinitionFixture() {
    FreePlayerDefinitions();
    SetPlayerLanguage(QString());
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

void TDefinitionFixture::LoadPlayers(const QByteArray& text) {
    WriteProgram(QStringLiteral("dnxcopy.ctl"), text);
    Load();
}

void TDefinitionFixture::Load() {
    LoadPlayerDefinitions();
}
