#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "DriveStates.h"

class THeadlessDriveRow;
class TTempDir;
class TVelmoProject;

// A plan made by hand: a planned file whose source is written under "src/" of the folder, and
// a planned folder, each counted in the project's totals.
void AddPlannedFile(TVelmoProject& project, const TTempDir& dir, const QString& planned,
                    const QByteArray& bytes);
void AddPlannedFolder(TVelmoProject& project, const QString& planned);

// What most job tests start from: English texts, device logs written, and a project that deletes
// everything first, checks whole files and their times, and always replaces files.
void UseCheckedJobDefaults(TVelmoProject& project);

// Runs one job with those steps on a folder destination (path ending with "/") to its end, on a
// row of its own, and returns that row.
std::unique_ptr<THeadlessDriveRow> RunFolderJob(const std::shared_ptr<TVelmoProject>& project,
                                                const QString& dest, TDriveStates steps);
