#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "VelmoCopyDataMod.h"

// A project whose plan a test lays out by hand, in the interface language of the program folder.
class TPlanTest : public ::testing::Test {
protected:
    TPlanTest();

    // A planned file: final path, path as specified, source path.
    TSourceRec& File(const QString& derivePath, const QString& targetPath = {},
                     const QString& sourcePath = {}, int fileSpec = 0);
    // A planned folder ("" for the root) with its counts.
    TSourceDirRec& Dir(const QString& targetDir, int dirs, int files);

    TVelmoProject FProject{QStringLiteral("Plan")};
};
