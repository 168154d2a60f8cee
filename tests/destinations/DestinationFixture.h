#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QString>

#include "DriveFrame.h"
#include "DriveList.h"
#include "FakeDestinationHost.h"
#include "QtPrinters.h"
#include "TempDir.h"

class TVelmoProject;

// A destination list over a fake host whose volumes are real folders of a temporary tree, so the
// rows' workers write and verify for real. Sticks are removable volumes mounted at folders.
class DestinationTest : public ::testing::Test {
protected:
    DestinationTest();
    ~DestinationTest() override;

    // A removable volume of that size, mounted at a new folder; returns the path with "/".
    QString Stick(const QString& name, qint64 size, const QString& label = QStringLiteral("STICK"));
    // A folder on the fixed system volume.
    QString Folder(const QString& name);
    // A project "Book" with three planned files in two folders, open in the host.
    std::shared_ptr<TVelmoProject> MakeBook(const QString& title = QStringLiteral("Book"));
    // Runs events until the condition holds.
    static void WaitUntil(const std::function<bool()>& done);
    static void WaitIdle(const TDriveFrame* frame);
    // A new row for the drive, attached to the project, once the check that attaching starts ended.
    TDriveFrame* AttachedRow(const QString& drive, const std::shared_ptr<TVelmoProject>& project);
    bool Holds(const QString& drive, const QString& relative) const;

public:
    TTempDir FDir;
    TFakeDestinationHost FHost;
    std::unique_ptr<TDriveList> FList;
    quint64 FNextDevice = 10;
    TFakeVolume* FLastStick = nullptr; // the volume Stick mounted last
};
