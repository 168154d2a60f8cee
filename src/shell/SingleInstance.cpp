/*
 * Lets one instance per user own a local socket while later starts pass their command lines to it.
 * HandOverOrListen makes the private folder, takes a lock file so instances starting together take
 * turns, tries to send to a running server and, only when that fails, removes any leftover socket
 * and listens. The listening instance collects each connection's bytes in a buffer shared by its
 * handlers and emits ParametersReceived when the peer disconnects.
 */
#include "SingleInstance.h"

#include <cerrno>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include "QelApplication.h"

namespace {

constexpr int ConnectTimeoutMs = 2000;
// Far more than any command line; a peer sending more is cut off. Names travel as the file
// system's bytes, each ended by a zero byte, which no path can contain.
constexpr qint64 MaxMessageBytes = 1 << 20;

QString SocketName(const QString& folder) {
    return folder + QStringLiteral("/instance");
}

bool PeerIsSameUser(const QLocalSocket& socket) {
    // SO_PEERCRED yields the credentials the kernel recorded for the connecting process; its user
    // id is compared with this process's effective one.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == geteuid();
}

} // namespace

TSingleInstance::TSingleInstance(const QString& folder, QObject* parent) : QObject(parent), FFolder(folder) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' + ApplicationTitle();
}

bool TSingleInstance::Listening() const {
    return FServer != nullptr && FServer->isListening();
}

bool TSingleInstance::PrepareFolder() const {
    const QByteArray path = QFile::encodeName(FFolder);
    // mkdir creates the folder as 0700; an existing entry is accepted here and checked below.
    if (mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // Only a real folder of this user that nobody else may enter keeps the channel private.
    struct stat info {};
    // lstat does not follow symbolic links, so a link in the folder's place fails S_ISDIR.
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool TSingleInstance::HandOverOrListen(const QStringList& parameters) {
    if (!PrepareFolder())
        return false;
    // Two instances starting together must not both take the socket over.
    QLockFile lock(FFolder + QStringLiteral("/instance.lock"));
    // Waits up to 2 seconds; QLockFile unlocks when lock goes out of scope, so the lock covers
    // both the hand-over attempt and the start of listening.
    if (!lock.tryLock(ConnectTimeoutMs))
        return false;
    const QString name = SocketName(FFolder);
    if (SendTo(name, parameters))
        return true;
    // No server answered, so a socket file left by an instance that ended abnormally is removed
    // before listen would fail on it.
    QLocalServer::removeServer(name);
    FServer = new QLocalServer(this);
    // UserAccessOption limits the socket file to this user, on top of the private folder.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnection);
    // When listening fails FServer is reset, Listening reports false and the program runs without
    // the channel.
    if (!FServer->listen(name)) {
        delete FServer;
        FServer = nullptr;
    }
    return false;
}

bool TSingleInstance::SendTo(const QString& serverName, const QStringList& parameters) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    QByteArray message;
    for (const QString& parameter : parameters)
        message += QFile::encodeName(QFileInfo(parameter).absoluteFilePath()) + '\0';
    socket.write(message);
    socket.flush();
    socket.disconnectFromServer();
    // Waits for the disconnect so the written data reaches the peer before the socket is
    // destroyed.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(ConnectTimeoutMs);
    return true;
}

void TSingleInstance::AcceptConnection() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // Each socket deletes itself once disconnected, including ones aborted below.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        // Shared by both handlers, so the buffer lives as long as either connection does.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            // Over 1 MiB this object's handlers are disconnected first, so the disconnected
            // handler never emits a partial message, and the socket is then aborted.
            if (received->size() > MaxMessageBytes) {
                disconnect(socket, nullptr, this, nullptr);
                socket->abort();
            }
        });
        // The message is only complete once the peer has disconnected, so parameters are emitted
        // then, not on each read.
        connect(socket, &QLocalSocket::disconnected, this, [this, received] { EmitParameters(*received); });
    }
}

void TSingleInstance::EmitParameters(const QByteArray& message) {
    QStringList parameters;
    for (const QByteArray& name : message.split('\0'))
        if (!name.isEmpty())
            parameters << QFile::decodeName(name);
    emit ParametersReceived(parameters);
}
