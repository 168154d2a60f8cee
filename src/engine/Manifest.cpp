/*
 * Writes and reads the checksum manifests a job leaves in a destination's top folder, and turns a
 * found manifest into a plan for a verify job. Names map to hash methods through the fixed order
 * of ManifestFileNames. ManifestLine writes lines that ParseManifest reads back, and both use
 * md5sum's backslash escaping. ReadManifestPlan finds the manifest, reads it without following a
 * link and parses it. It then plans one source item per entry, sized as the file is now, and
 * carries the refused lines along as left-out sources.
 */
#include "Manifest.h"

#include <cctype>

#include <sys/stat.h>

#include <QSet>

#include "DestinationDir.h"
#include "OSError.h"
#include "QelStrings.h"
#include "VelmoCopyDataMod.h"

namespace {

// These are the hash method values the project stores; the functions below treat any other value
// as MD5.
constexpr int MethodXXH32 = 0;
constexpr int MethodXXH64 = 1;
constexpr int MethodMD5 = 3;

// Gives 8 hex digits for XXH32, 16 for XXH64, and 32 for MD5 and any other value, including -1.
int HashDigits(int hashMethod) {
    switch (hashMethod) {
    case MethodXXH32:
        return 8;
    case MethodXXH64:
        return 16;
    default:
        return 32;
    }
}

bool IsHex(QByteArrayView text) {
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// md5sum's escapes: "\\", "\n" and "\r"; false for any other.
bool Unescape(QByteArray& name) {
    QByteArray plain;
    plain.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            plain += name[i];
            continue;
        }
        // A backslash as the last byte escapes nothing, so the line is malformed. A well-formed
        // example is "a\nb", which becomes "a", a line feed, "b".
        if (++i >= name.size())
            return false;
        switch (name[i]) {
        case '\\':
            plain += '\\';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        default:
            return false;
        }
    }
    // The name changes only on success; after a false result it still holds its escaped bytes.
    name = plain;
    return true;
}

// Why a listed path cannot be checked; empty when it names a file below the top folder.
QString PathRefusal(const QString& path) {
    if (path.startsWith(u'/'))
        return QStringLiteral("is an absolute path");
    const QStringList parts = path.split(u'/');
    // Any ".." part is refused, even in a path such as "a/../b" that would come back inside the
    // folder.
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("leads out of the destination");
    for (const QString& part : parts)
        if (!TDestinationDir::ValidComponent(part))
            return QStringLiteral("is not the path of a file");
    // Planned paths keep folders apart with backslashes: a name holding one has no planned form.
    if (path.contains(u'\\'))
        return QStringLiteral("holds a backslash, which a planned path cannot");
    return {};
}

// The bytes of a regular file in the top folder, read without following a link.
int ReadTopFile(const TDestinationDir& dest, const QString& name, QByteArray& bytes) {
    TFd file;
    if (const int error = dest.OpenFileForRead(dest.RootFd(), name, file))
        return error;
    return ReadAll(file.Get(), bytes);
}

QString FindManifest(const TDestinationDir& dest) {
    // The first name that exists as a regular file wins, so a top folder holding both an MD5 and
    // an xxHash manifest is read as MD5.
    for (const QString& name : ManifestFileNames()) {
        struct stat info {};
        if (dest.StatEntry(dest.RootFd(), name, info) == 0 && S_ISREG(info.st_mode))
            return name;
    }
    return {};
}

} // namespace

const QStringList& ManifestFileNames() {
    static const QStringList Names = {QStringLiteral("DNXCopy.md5"), QStringLiteral("DNXCopy.xxh64"),
                                      QStringLiteral("DNXCopy.xxh32")};
    return Names;
}

bool IsManifestFileName(const QString& name) {
    return ManifestFileNames().contains(name, Qt::CaseInsensitive);
}

int ManifestNameMethod(const QString& name) {
    // The position in ManifestFileNames decides the method, so this switch must keep to the order
    // of that list.
    switch (ManifestFileNames().indexOf(name)) {
    case 0:
        return MethodMD5;
    case 1:
        return MethodXXH64;
    case 2:
        return MethodXXH32;
    default:
        return -1;
    }
}

// MD5 is the fallback for every method but the two xxHash ones.
QString ManifestFileName(int hashMethod) {
    switch (hashMethod) {
    case MethodXXH32:
        return ManifestFileNames()[2];
    case MethodXXH64:
        return ManifestFileNames()[1];
    default:
        return ManifestFileNames()[0];
    }
}

int ManifestHashMethod(const TVelmoProject& project) {
    if (project.FHashMethod != MethodXXH32 && project.FHashMethod != MethodXXH64)
        return MethodMD5;
    for (const auto& item : project.FSourceList)
        if (item->DerivePath.contains(u'\n') || item->DerivePath.contains(u'\r'))
            return MethodMD5;
    return project.FHashMethod;
}

QByteArray ManifestLine(const QString& hash, const QString& path) {
    QByteArray name = path.toUtf8();
    // Escaping applies to the whole line or not at all. Path "a\b" is written as "\" + hash + "
    // a\\b", while "a/b" is written as it stands.
    const bool escaped = name.contains('\\') || name.contains('\n') || name.contains('\r');
    if (escaped)
        name.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r");
    // The hash is lower-cased here and upper-cased again by ParseManifest, so a written line reads
    // back in the form the verify pass compares.
    return (escaped ? "\\" : "") + hash.toLatin1().toLower() + "  " + name + '\n';
}

TManifestContent ParseManifest(const QByteArray& text, int hashMethod, const QString& manifestName) {
    TManifestContent content;
    const int digits = HashDigits(hashMethod);
    // Splitting on LF and then chopping a trailing CR accepts both LF and CRLF files. The empty
    // piece after the last LF is skipped like any empty line.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const auto refuse = [&](const QString& why) {
            // Line numbers count from 1 and include the skipped empty lines, so they match the
            // line numbers an editor shows.
            content.Errors << QStringLiteral("%1 line %2: %3").arg(manifestName).arg(n + 1).arg(why);
        };
        // A leading backslash marks an escaped name, as ManifestLine writes it. It is removed
        // before the hash digits are checked.
        const bool escaped = line.startsWith('\\');
        if (escaped)
            line.remove(0, 1);
        // "HASH  NAME" in text mode, "HASH *NAME" in binary mode.
        const bool formed = line.size() > digits + 2 && IsHex(QByteArrayView(line).first(digits)) &&
                            line[digits] == ' ' && (line[digits + 1] == ' ' || line[digits + 1] == '*');
        QByteArray name = formed ? line.mid(digits + 2) : QByteArray();
        // A backslash in a line without the escape mark is kept as it stands, and PathRefusal then
        // refuses the path.
        if (!formed || (escaped && !Unescape(name))) {
            refuse(QStringLiteral("not a line of a %1-digit hash and a file name").arg(digits));
            continue;
        }
        const QString path = QString::fromUtf8(name);
        if (const QString why = PathRefusal(path); !why.isEmpty()) {
            refuse(u'"' + path + QStringLiteral("\" ") + why);
            continue;
        }
        // Entries take the planned form: the hash in upper case and "/" turned into "\", so
        // "dir/a.wav" becomes "dir\a.wav".
        content.Entries.push_back(
            {QString::fromLatin1(line.first(digits)).toUpper(), QString(path).replace(u'/', u'\\')});
    }
    return content;
}

QString FindManifest(const QString& drivePath) {
    return FindManifest(TDestinationDir(drivePath));
}

std::shared_ptr<TVelmoProject> ReadManifestPlan(const QString& drivePath, QString& error) {
    const TDestinationDir dest(drivePath);
    const QString name = FindManifest(dest);
    if (name.isEmpty()) {
        error = QStringLiteral("%1 holds no manifest (%2)").arg(drivePath, ManifestFileNames().join(", "));
        return nullptr;
    }
    QByteArray text;
    if (const int code = ReadTopFile(dest, name, text)) {
        error = QStringLiteral("%1%2 cannot be read: %3").arg(drivePath, name, SysErrorMessage(code));
        return nullptr;
    }
    const int method = ManifestNameMethod(name);
    TManifestContent content = ParseManifest(text, method, name);

    auto plan = std::make_shared<TVelmoProject>(name);
    TVelmoProject& p = *plan;
    // The plan is a verify-only job. It does no drive preparation, size checks, tag stripping or
    // manifest writing, and it hashes with the manifest's own method.
    p.FManifestFile = drivePath + name;
    p.FTargetPlayer.clear();
    p.FInitializeDrive = 0;
    p.FFileSystem.clear();
    p.FAllocationSize.clear();
    p.FMaxDriveSize = 0;
    p.FDestinationSpaceFree = 0;
    p.FDestinationSpaceWarn = 0;
    p.FStripTitleTags = false;
    p.FOverwriteFiles = 2;
    p.FVerifyDontHalt = true;
    p.FVerifyFileTime = false;
    p.FVerifyFileHash = 3;
    p.FHashMethod = method;
    p.FWriteManifest = false;
    p.FLeftOutSources = content.Errors;
    QSet<QString> folders;
    TPlannedFolder folder;
    for (const TManifestEntry& entry : content.Entries) {
        // The size the verify expects is the one found now: the manifest gives none.
        qint64 size = 0;
        int folderFd = -1;
        QString file;
        struct stat info {};
        // A listed file that is missing or is not a regular file keeps size 0 and is still
        // planned.
        if (folder.Open(dest, entry.Path, folderFd, file) == 0 && dest.StatEntry(folderFd, file, info) == 0 &&
            S_ISREG(info.st_mode))
            size = info.st_size;
        // The manifest stands as the source of every hash: a listed file is never compared with
        // itself.
        auto item =
            std::make_unique<TSourceRec>(0, p.FManifestFile, entry.Path, size, 0, entry.Hash, true, false);
        item->DerivePath = entry.Path;
        p.FSourceList.push_back(std::move(item));
        p.FSourceFileCount += 1;
        p.FSourceFileSize += size;
        const QString lower = LowerCased(entry.Path);
        // Every folder prefix of the path, lower-cased and ending in "\", goes into the set.
        // "A\B\c.wav" adds "a\" and "a\b\", so a folder shared by several files, or differing only
        // in letter case, counts once.
        for (qsizetype at = lower.indexOf(u'\\'); at >= 0; at = lower.indexOf(u'\\', at + 1))
            folders.insert(lower.left(at + 1));
    }
    p.FTargetDirCount = int(folders.size());
    return plan;
}
