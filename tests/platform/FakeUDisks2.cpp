/*
 * Serves a scripted UDisks2 on a dbus-daemon the test starts. TPrivateBus launches the daemon,
 * reads its address from its first output line, and registers the service name and the virtual
 * object under the UDisks2 root. It then moves the object to a thread of its own. Code under test
 * connects through Client. Every message goes through Answer, which uses the shared tables under
 * one mutex, so a test may change them while calls arrive.
 */
#include "FakeUDisks2.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QUuid>

namespace {

// Named connections let the destructor and Emit find the same connections again.
const QString ServerName = QStringLiteral("fake-udisks2-server");
const QString ClientName = QStringLiteral("fake-udisks2-client");

} // namespace

void TFakeUDisks2Service::SetObject(const QString& path, const TDBusInterfaces& interfaces) {
    const QMutexLocker lock(&FLock);
    FObjects[QDBusObjectPath(path)] = interfaces;
}

void TFakeUDisks2Service::SetDevice(const QString& deviceNode, const QString& blockObject) {
    const QMutexLocker lock(&FLock);
    FDevices[deviceNode] = blockObject;
}

void TFakeUDisks2Service::ScriptErrors(const QString& method, const QStringList& errorNames) {
    const QMutexLocker lock(&FLock);
    FErrors[method] = errorNames;
}

QStringList TFakeUDisks2Service::Calls() const {
    const QMutexLocker lock(&FLock);
    return FCalls;
}

QString TFakeUDisks2Service::introspect(const QString&) const {
    return {};
}

// Every message is claimed and gets a reply or an error reply.
bool TFakeUDisks2Service::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    connection.send(Answer(message));
    return true;
}

QVariantList TFakeUDisks2Service::Arguments(const QString& method) const {
    const QMutexLocker lock(&FLock);
    return FArguments.value(method);
}

QDBusMessage TFakeUDisks2Service::Answer(const QDBusMessage& message) {
    const QMutexLocker lock(&FLock);
    const QString method = message.member();
    const QVariantList arguments = message.arguments();
    // Looks up the object path, then the interface (first argument), then the property. A miss at
    // any level gives an invalid value and an InvalidArgs error.
    if (method == u"Get") {
        const QVariant value = FObjects.value(QDBusObjectPath(message.path()))
                                   .value(arguments[0].toString())
                                   .value(arguments[1].toString());
        if (!value.isValid())
            return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property"));
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }
    // Property reads and object listings return before the call is recorded, so Calls holds method
    // calls only.
    if (method == u"GetManagedObjects")
        return message.createReply(QVariant::fromValue(FObjects));
    FCalls.append(message.path() + u' ' + method);
    FArguments[method] = arguments;
    // Answers with the block object mapped to the node in the options' "path" entry, or an empty
    // list.
    if (method == u"ResolveDevice") {
        const QString device = qdbus_cast<QVariantMap>(arguments[0]).value(QStringLiteral("path")).toString();
        QList<QDBusObjectPath> found;
        if (FDevices.contains(device))
            found.append(QDBusObjectPath(FDevices[device]));
        return message.createReply(QVariant::fromValue(found));
    }
    // Takes one scripted error per call, in order. An empty name means success for that call, and
    // once the list runs out every call succeeds.
    QStringList& errors = FErrors[method];
    const QString error = errors.isEmpty() ? QString() : errors.takeFirst();
    if (!error.isEmpty())
        return message.createErrorReply(error, QStringLiteral("%1 says no").arg(method));
    return message.createReply();
}

TPrivateBus::TPrivateBus() {
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                   QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    // The daemon prints its address first, so readable output means it is listening.
    if (!FDaemon.waitForStarted(10000) || !FDaemon.waitForReadyRead(10000)) {
        FUnavailable = QStringLiteral("no message bus daemon: ") + FDaemon.errorString();
        return;
    }
    FAddress = QString::fromLocal8Bit(FDaemon.readLine()).trimmed();
    RegisterUDisks2Types();
    QDBusConnection server = QDBusConnection::connectToBus(FAddress, ServerName);
    if (!server.isConnected() || !server.registerService(UDisks2Service)) {
        FUnavailable = QStringLiteral("cannot serve on the private bus: ") + server.lastError().message();
        return;
    }
    FService = new TFakeUDisks2Service;
    server.registerVirtualObject(UDisks2Root, FService, QDBusConnection::SubPath);
    FService->moveToThread(&FThread);
    FThread.start();
}

// Closes the connections and stops the answering thread before deleting the service, so no message
// reaches it while it is deleted.
TPrivateBus::~TPrivateBus() {
    QDBusConnection::disconnectFromBus(ClientName);
    QDBusConnection::disconnectFromBus(ServerName);
    FThread.quit();
    FThread.wait();
    delete FService;
    FDaemon.terminate();
    FDaemon.waitForFinished(5000);
}

QDBusConnection TPrivateBus::Client() const {
    return QDBusConnection::connectToBus(FAddress, ClientName);
}

void TPrivateBus::Emit(const QString& path, const QString& interface, const QString& name,
                       const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    QDBusConnection(ServerName).send(signal);
}
