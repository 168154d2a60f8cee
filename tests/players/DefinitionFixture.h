#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDir.h"
#include "VelmoConst.h"

// A program folder and a shared data folder in temporary folders, with the application's
// folders pointed at them; definition files are written there and loaded by Load(). Restores
// the folders, the settings, the stores and the player list state afterwards.
class TDefinitionFixture : public ::testing::Test {
protected:
    TDefinitionFixture();
    ~TDefinitionFixture() override;

    // Writes a file into the program folder or the shared folder (mode 0644).
    QString WriteProgram(const QString& name, const QByteArray& text) const;
    QString WriteShared(const QString& name, const QByteArray& text) const;
    // Writes "dnxcopy.ctl" and loads the definitions.
    void LoadPlayers(const QByteArray& text);
    void Load();
    // Writes language files with short message texts and picks the language ("English",
    // "Deutsch"); English has every message, Deutsch only 1501 and 1837.
    void UseLanguage(const QString& language);

    TTempDir FProgram;
    TTempDir FShared;

private:
    QByteArray FOldProgram;
    QByteArray FOldShared;
    TVelmoSettings FOldSettings;
};
