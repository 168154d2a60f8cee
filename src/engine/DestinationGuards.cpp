#include "DestinationGuards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringBuilder>

#include <sys/stat.h>

#include "VelmoCopyDataMod.h"

namespace {

bool Contains(const QString& folder, const QString& inner) {
    return inner.startsWith(folder);
}

// The canonical forms of folders that mostly share their parents: each parent is resolved once,
// and a folder whose last part is a plain folder, not a link, is its parent's form and that part
// (one lstat instead of a readlink for every part of its path).
class TFolderResolver {
public:
    QString Canonical(const QString& folder) {
        const auto known = FKnown.constFind(folder);
        if (known != FKnown.cend())
            return *known;
        const qsizetype slash = folder.lastIndexOf(u'/');
        const QStringView name = QStringView(folder).mid(slash + 1);
        struct stat info;
        const bool plain = slash > 0 && folder.startsWith(u'/') && !name.isEmpty() && name != u"." &&
                           name != u".." && ::lstat(QFile::encodeName(folder).constData(), &info) == 0 &&
                           S_ISDIR(info.st_mode);
        QString result = plain ? Canonical(folder.left(slash)) % name % u'/' : CanonicalFolder(folder);
        FKnown.insert(folder, result);
        return result;
    }

private:
    QHash<QString, QString> FKnown;
};

} // namespace

QString CanonicalFolder(const QString& path) {
    const QFileInfo info(path);
    QString result = info.canonicalFilePath();
    if (result.isEmpty())
        result = QDir::cleanPath(info.absoluteFilePath());
    return result.endsWith(u'/') ? result : result + u'/';
}

QString OverlappingSource(const TVelmoProject& project, const QString& destination) {
    const QString dest = CanonicalFolder(destination);
    QStringList sources;
    for (const auto& spec : project.FFileSpecList)
        if (!spec->FSourceDir.isEmpty())
            sources.append(project.ResolveSourcePath(spec->FSourceDir));
    QSet<QString> fileFolders;
    QString previous;
    for (const auto& item : project.FSourceList) {
        const QString& path = item->SourcePath;
        if (path.isEmpty())
            continue;
        // Planned sources are absolute and mostly share their folder with the one before: only a
        // new folder is copied out of its path.
        if (!path.startsWith(u'/')) {
            previous = QFileInfo(path).absolutePath();
            fileFolders.insert(previous);
            continue;
        }
        const QStringView folder = QStringView(path).left(qMax(path.lastIndexOf(u'/'), 1));
        if (folder != previous) {
            previous = folder.toString();
            fileFolders.insert(previous);
        }
    }
    sources.append(fileFolders.values());
    TFolderResolver resolver;
    for (const QString& source : std::as_const(sources)) {
        const QString folder = resolver.Canonical(source);
        if (Contains(folder, dest) || Contains(dest, folder))
            return source;
    }
    return {};
}

QStringList HomeFolders() {
    QStringList homes = {QDir::homePath()};
    QFile passwd(QStringLiteral("/etc/passwd"));
    if (passwd.open(QIODevice::ReadOnly)) {
        // name:password:uid:gid:comment:home:shell
        while (!passwd.atEnd()) {
            const QList<QByteArray> fields = passwd.readLine().split(':');
            if (fields.size() >= 7 && fields[5].startsWith('/'))
                homes.append(QFile::decodeName(fields[5]));
        }
    }
    return homes;
}

QString ProtectedFolderReason(const QString& destination, const QStringList& homeFolders) {
    const QString dest = CanonicalFolder(destination);
    if (dest == u"/")
        return QStringLiteral("it is the root file system");
    for (const QString& home : homeFolders) {
        const QString folder = CanonicalFolder(home);
        if (folder != u"/" && Contains(dest, folder))
            return QStringLiteral("it is or holds the home folder %1").arg(home);
    }
    return {};
}
