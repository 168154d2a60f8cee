#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QStringList>

#include "SettingsGuard.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

// The layout options of a case; everything else of the project stays neutral.
struct TLayout {
    int Levels = 4;
    bool Sequence = false;
    bool SixDigit = false;
    bool Before = false;
    bool AllInOne = false;
    bool ProjectAsTop = false;
};

// A project over a source tree in a temporary folder, with the English texts open, so that a
// case builds real folders, runs the rebuild and reads the plan the way the export shows it.
class TPlanTest : public ::testing::Test {
protected:
    TTempDir FDir;
    TSettingsGuard FSettings;
    std::unique_ptr<TVelmoProject> FProject;

    void SetUp() override;
    void TearDown() override;

    // Full path of a name below the source folder "src".
    QString Src(const QString& name = QString()) const;
    // Creates files below "src" (a name ending with "/" is a folder) with the given size.
    void MakeFiles(const QStringList& names, qint64 size = 1) const;
    void SetLayout(const TLayout& layout);
    // Adds a file spec for a source below "src" ("" for "src" itself).
    void AddSpec(const QString& source, const QString& target);
    // Rebuilds the plan and returns the DerivePath column of the export, in list order.
    QStringList Build();
    QStringList ExportColumn(int column) const;
    bool Reported(const QString& text) const;
};
