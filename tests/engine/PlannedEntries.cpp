/*
 * Builds a job plan by hand and runs it. Files and folders are pushed into the project's source
 * list with their planned paths, and the project's counts grow with each entry.
 * UseCheckedJobDefaults sets the usual checked settings. RunFolderJob starts one copy thread on a
 * new row and blocks on a local event loop until that row reports it is done.
 */
#include "PlannedEntries.h"

#include <QEventLoop>
#include <QFileInfo>

#include "DriveThread.h"
#include "HeadlessDriveRow.h"
#include "QelDateTime.h"
#include "QelTranslate.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

void AddPlannedFile(TVelmoProject& project, const TTempDir& dir, const QString& planned,
                    const QByteArray& bytes) {
    // Planned paths use backslashes. They become slashes here so the source file is written into
    // nested folders under "src/".
    const QString source = dir.Write("src/" + QString(planned).replace('\\', '/'), bytes);
    auto item = std::make_unique<TSourceRec>(0, source, planned, bytes.size(),
                                             DateTimeFromQt(QFileInfo(source).lastModified()), QString(),
                                             false, false);
    item->DerivePath = planned;
    project.FSourceList.push_back(std::move(item));
    project.FSourceFileCount += 1;
    // Count and bytes grow with each file, so the project's totals match the entries added.
    project.FSourceFileSize += bytes.size();
}

void AddPlannedFolder(TVelmoProject& project, const QString& planned) {
    // A folder entry has no source path, size or time, and it is counted as a target folder rather
    // than as a source file.
    auto item = std::make_unique<TSourceRec>(0, QString(), planned, 0, 0, QString(), false, false);
    item->DerivePath = planned;
    project.FSourceList.push_back(std::move(item));
    project.FTargetDirCount += 1;
}

void UseCheckedJobDefaults(TVelmoProject& project) {
    const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
    OpenLanguageFile(english, english);
    Settings().LogToDevice = true;
    project.FInitializeDrive = 2;
    project.FVerifyFileHash = 3;
    project.FVerifyFileTime = true;
    project.FOverwriteFiles = 2;
}

std::unique_ptr<THeadlessDriveRow> RunFolderJob(const std::shared_ptr<TVelmoProject>& project,
                                                const QString& dest, TDriveStates steps) {
    auto row = std::make_unique<THeadlessDriveRow>(TDriveRowValues{dest, qint64(1) << 40, 0});
    auto* worker = new TDriveCopyThread(row.get(), dest, QString(), QString(), steps, project, 4096);
    QEventLoop loop;
    // exec below returns only after the row's OnDone runs.
    row->OnDone = [&loop] { loop.quit(); };
    worker->Start();
    loop.exec();
    return row;
}
