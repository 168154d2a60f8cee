#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

class TVelmoProject;

// The checksum manifest a job leaves in a destination's top folder: one line per file, its hash
// as read back and its path below the top folder, in the line form of the standard checking
// tools ("md5sum -c", "xxhsum -c"), so that the medium can be checked later without the
// project. Plain functions, safe on any thread.

// The manifest names, in the order a destination's own manifest is looked for.
const QStringList& ManifestFileNames();
// Whether a name in a destination's top folder is one of them (letter case aside).
bool IsManifestFileName(const QString& name);
// The hash method of a manifest name; -1 for a name that is none.
int ManifestNameMethod(const QString& name);
QString ManifestFileName(int hashMethod);
// The project's xxHash method, else MD5; MD5 too when a planned path holds a line break, which
// the xxHash tool's lines cannot carry.
int ManifestHashMethod(const TVelmoProject& project);

// One line, LF-ended: the hash in lower case, two spaces, the path with "/" between folders. A
// path holding a backslash or a line break is escaped as md5sum does: the line starts with "\".
QByteArray ManifestLine(const QString& hash, const QString& path);

struct TManifestEntry {
    QString Hash; // upper case, as the verify pass renders hashes
    QString Path; // planned form: backslashes between folders
};

struct TManifestContent {
    std::vector<TManifestEntry> Entries;
    // One line for each line that cannot be checked, naming the manifest and the line number.
    QStringList Errors;
};

// Reads manifest text for a hash method. A line whose path is absolute or leads out of the top
// folder is an error line, never an entry.
TManifestContent ParseManifest(const QByteArray& text, int hashMethod, const QString& manifestName);

// The name of the manifest in a destination's top folder; empty when it holds none.
QString FindManifest(const QString& drivePath);

// A plan made of the manifest in a destination's top folder, for a verify job: every listed file
// is planned with its listed hash, compared whole; a file on the destination that is not listed
// fails it, and so does every line that cannot be checked. Null, with why in error, when there
// is no manifest or it cannot be read. GUI thread.
std::shared_ptr<TVelmoProject> ReadManifestPlan(const QString& drivePath, QString& error);
