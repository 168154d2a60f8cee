/*
 * Builds the world the destination tests run in: English texts, default settings, a fake host with
 * its system disk mounted, and a drive list over it. Sticks and folders are real folders under the
 * test's temporary tree, registered with the host's fake volumes. MakeBook writes real source
 * files and a matching project. Because the rows' jobs run on workers, callers step the event loop
 * with WaitUntil or WaitIdle before reading state, and the destructor waits the same way before
 * tearing the list down.
 */
#include "DestinationFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "QelTranslate.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

DestinationTest::DestinationTest() {
    const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
    // Loading English texts first lets tests compare labels such as "Empty" or "Failed".
    OpenLanguageFile(english, english);
    Settings() = TVelmoSettings{};
    Settings().SoundNotifications = false;
    // The system disk is mounted before the list exists, so Folder can place folders on it.
    FHost.Volumes.MountSystemDisk();
    FList = std::make_unique<TDriveList>(FHost);
    // Leaving a fast mode comes back to the list as the main window would pass it on.
    FHost.OnSetStandardMode = [this] {
        Settings().OperatingMode = 0;
        FList->OperatingModeChanged(0);
    };
}

DestinationTest::~DestinationTest() {
    // Workers of the list end before the tree goes.
    for (TDriveFrame* frame : FList->Frames())
        WaitIdle(frame);
    // The list goes before the settings are reset, so no row sees default settings while still
    // running.
    FList.reset();
    Settings() = TVelmoSettings{};
}

QString DestinationTest::Stick(const QString& name, qint64 size, const QString& label) {
    const QString path = FDir.File(name);
    QDir().mkpath(path);
    TFakeVolume stick;
    // The device is "/dev/sd" plus the name, e.g. "e" gives "/dev/sde". Each stick takes the next
    // device number, starting at 10.
    stick.Mount = {path, QStringLiteral("/dev/sd") + name, FNextDevice++, true};
    stick.DriveType = dtRemovable;
    // The file system's own structures take some room.
    stick.FreeSpace = TDiskFreeSpace{4096, size / 4096, size / 4096 - 8};
    stick.Information = TVolumeInformation{label, 0x1234abcd, QStringLiteral("FAT32"), {}};
    // The pointer is kept so a test can change the volume's behaviour later, e.g. its eject error.
    FLastStick = &FHost.Volumes.Mount(stick);
    return path + u'/';
}

QString DestinationTest::Folder(const QString& name) {
    const QString path = FDir.File(name);
    QDir().mkpath(path);
    FHost.Volumes.AddFolder(path);
    return path + u'/';
}

std::shared_ptr<TVelmoProject> DestinationTest::MakeBook(const QString& title) {
    auto project = std::make_shared<TVelmoProject>(title);
    project->FVerifyFileTime = true;
    const auto add = [&](const QString& planned, const QByteArray& bytes) {
        // Sources go below "<title>-src/" with the planned backslashes turned into slashes; the
        // planned path itself keeps them.
        const QString source = FDir.Write(title + "-src/" + QString(planned).replace('\\', '/'), bytes);
        auto item = std::make_unique<TSourceRec>(0, source, planned, bytes.size(),
                                                 DateTimeFromQt(QFileInfo(source).lastModified()), QString(),
                                                 false, false);
        item->DerivePath = planned;
        project->FSourceList.push_back(std::move(item));
        project->FSourceFileCount += 1;
        project->FSourceFileSize += bytes.size();
    };
    // The folder record has no source file and counts as the project's one target folder.
    auto folder =
        std::make_unique<TSourceRec>(0, QString(), QStringLiteral("Book\\"), 0, 0, QString(), false, false);
    folder->DerivePath = QStringLiteral("Book\\");
    project->FSourceList.push_back(std::move(folder));
    project->FTargetDirCount = 1;
    // Three files of 70000, 5000 and 3 bytes give a count of 3 and a total of 75003 bytes.
    add(QStringLiteral("Book\\01 One.mp3"), QByteArray(70000, 'a'));
    add(QStringLiteral("Book\\02 Two.mp3"), QByteArray(5000, 'b'));
    add(QStringLiteral("a.mp3"), "top");
    FHost.Projects << project;
    return project;
}

void DestinationTest::WaitUntil(const std::function<bool()>& done) {
    while (!done()) {
        // A nested loop also runs the workers' deferred deletions.
        QEventLoop loop;
        // The loop ends after 5 ms whatever happens, so the condition is polled at that pace and
        // there is no overall time limit.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void DestinationTest::WaitIdle(const TDriveFrame* frame) {
    // A row deleted while waiting ends the wait instead of being read after it is gone.
    const QPointer<const TDriveFrame> guard(frame);
    WaitUntil([&guard] { return guard.isNull() || !guard->JobRunning(); });
}

TDriveFrame* DestinationTest::AttachedRow(const QString& drive,
                                          const std::shared_ptr<TVelmoProject>& project) {
    TDriveFrame* row = FList->CreateFrame(drive, 1);
    row->SetProject(project);
    WaitIdle(row);
    return row;
}

bool DestinationTest::Holds(const QString& drive, const QString& relative) const {
    // The drive path ends with "/", so the relative name is simply appended.
    return QFile::exists(drive + relative);
}
