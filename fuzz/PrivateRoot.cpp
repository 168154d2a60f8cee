#include "PrivateRoot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

namespace {
// The machine's root, kept open to come back to it from a private one.
int MachineRoot = -1;

bool WriteProcFile(const char* name, const QByteArray& text) {
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString SystemError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Without the administrator's rights, a user namespace of our own grants them for this process
// only; our user and group stay the owners of what it creates.
QString EnterUserNamespace() {
    const QByteArray uid = QByteArray::number(geteuid());
    const QByteArray gid = QByteArray::number(getegid());
    if (::unshare(CLONE_NEWUSER) != 0)
        return SystemError("no user namespace");
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
        return QStringLiteral("cannot map the user into its namespace");
    return {};
}
} // namespace

QString TPrivateRoot::Allow() {
    if (MachineRoot >= 0)
        return {};
    if (geteuid() != 0) {
        const QString failure = EnterUserNamespace();
        if (!failure.isEmpty())
            return failure;
    }
    const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return SystemError("cannot open the root");
    // Some hosts refuse a change of root even with the rights: try one that changes nothing.
    if (::chroot("/") != 0) {
        const QString failure = SystemError("cannot change the root");
        ::close(root);
        return failure;
    }
    MachineRoot = root;
    return {};
}

// Half entered, paths would still reach the machine's folders: a run ends rather than go on.
TPrivateRoot::TPrivateRoot(const QString& folder) {
    FWorking = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (MachineRoot < 0 || FWorking < 0 || ::chroot(QFile::encodeName(folder).constData()) != 0 ||
        ::chdir("/") != 0)
        std::abort();
}

TPrivateRoot::~TPrivateRoot() {
    if (::fchdir(MachineRoot) != 0 || ::chroot(".") != 0 || ::fchdir(FWorking) != 0)
        std::abort();
    ::close(FWorking);
}
