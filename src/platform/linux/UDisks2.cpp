/*
 * Wraps the UDisks2 service on the system bus in blocking calls. Every method builds its message
 * through Call, which addresses UDisks2Service and allows interactive authorization. Property
 * reads turn any failure into an invalid QVariant. Methods that change state turn an error reply
 * into EOSError through Refused, whose code is mapped from the D-Bus error name. The free decoders
 * strip the trailing zero bytes of byte-string properties, also for callers that receive them in
 * signals.
 */
#include "UDisks2.h"

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>

#include "OSError.h"

namespace {

const QString ManagerObject = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString ManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString ErrorPrefix = QStringLiteral("org.freedesktop.UDisks2.Error.");

// Unmounting flushes what is still cached for the drive, which may take minutes.
constexpr int SlowCallMilliseconds = 10 * 60 * 1000;

// Any name beginning with NotAuthorized gives EACCES, so every variant of that refusal counts
// alike. A missing reply or a bus timeout gives ETIMEDOUT, and unknown names give EIO.
int ErrorCode(const QString& errorName) {
    if (errorName.startsWith(ErrorPrefix + QStringLiteral("NotAuthorized")))
        return EACCES;
    if (errorName == ErrorPrefix + QStringLiteral("DeviceBusy"))
        return EBUSY;
    // Such as a label the file system takes only while it is not mounted.
    if (errorName == ErrorPrefix + QStringLiteral("NotSupported"))
        return ENOTSUP;
    if (errorName == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
        errorName == QStringLiteral("org.freedesktop.DBus.Error.Timeout"))
        return ETIMEDOUT;
    return EIO;
}

[[noreturn]] void Refused(const QString& what, const QDBusMessage& reply) {
    throw EOSError(ErrorCode(reply.errorName()),
                   QStringLiteral("%1 refused by the system: %2").arg(what, reply.errorMessage()));
}

// UDisks2 reports "no object" as the path "/", which becomes an empty string here; a block without
// a drive is one case.
QString ObjectPathOf(const QVariant& value) {
    const QString path = value.value<QDBusObjectPath>().path();
    return path == u'/' ? QString() : path;
}

} // namespace

// Needed before these types pass through qdbus_cast or are marshalled.
void RegisterUDisks2Types() {
    qDBusRegisterMetaType<TDBusInterfaces>();
    qDBusRegisterMetaType<TDBusObjects>();
    qDBusRegisterMetaType<QByteArrayList>();
}

// The value arrives as a QDBusArgument when not yet demarshalled, or already as a QByteArrayList.
// Each entry loses its trailing zero bytes and is decoded with the local file name encoding, so
// "/media/stick\0" becomes "/media/stick"; entries left empty are dropped.
QStringList DecodeMountPoints(const QVariant& value) {
    QByteArrayList raw;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> raw;
    else
        raw = value.value<QByteArrayList>();
    QStringList points;
    for (QByteArray bytes : raw) {
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        if (!bytes.isEmpty())
            points.append(QFile::decodeName(bytes));
    }
    return points;
}

// Same trimming for a single byte string; an empty or invalid value gives an empty path.
QString DecodeDevicePath(const QVariant& value) {
    QByteArray bytes = value.toByteArray();
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QFile::decodeName(bytes);
}

TUDisks2::TUDisks2(const QDBusConnection& bus) : FBus(bus) {}

// Counts the service as available when it is registered now or the bus can start it; both queries
// are blocking calls.
bool TUDisks2::Available() const {
    if (!FBus.isConnected() || !FBus.interface())
        return false;
    const QDBusConnectionInterface* bus = FBus.interface();
    return bus->isServiceRegistered(UDisks2Service).value() ||
           bus->activatableServiceNames().value().contains(UDisks2Service);
}

// ResolveDevice takes a device spec, here only "path", and an options map, and answers with a list
// of object paths of which the first is taken. An error reply yields an empty string, not an
// exception.
QString TUDisks2::BlockObject(const QString& deviceNode) const {
    const QDBusMessage reply = Call(ManagerObject, ManagerInterface, QStringLiteral("ResolveDevice"),
                                    {QVariantMap{{QStringLiteral("path"), deviceNode}}, QVariantMap()});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QList<QDBusObjectPath> objects = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().first());
    return objects.isEmpty() ? QString() : objects.first().path();
}

// A file system that is not mounted counts as success, so the call can be repeated. DeviceBusy
// returns false, and every other error throws; Refused never returns, so no return value follows
// it.
bool TUDisks2::Unmount(const QString& blockObject) const {
    const QDBusMessage reply = Call(blockObject, UDisks2Filesystem, QStringLiteral("Unmount"),
                                    {QVariantMap()}, SlowCallMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage ||
        reply.errorName() == ErrorPrefix + QStringLiteral("NotMounted"))
        return true;
    if (reply.errorName() == ErrorPrefix + QStringLiteral("DeviceBusy"))
        return false;
    Refused(QStringLiteral("Unmounting ") + blockObject, reply);
}

QString TUDisks2::DriveObject(const QString& blockObject) const {
    return ObjectPathOf(Property(blockObject, UDisks2Block, QStringLiteral("Drive")));
}

// Details are read only for drives whose ConnectionBus is "usb". Vendor and model are joined by a
// space and trimmed, so an empty vendor with model "Flash Disk" gives just "Flash Disk".
TUSBDetails TUDisks2::USBDetails(const QString& driveObject) const {
    if (driveObject.isEmpty() ||
        Property(driveObject, UDisks2Drive, QStringLiteral("ConnectionBus")).toString() != u"usb")
        return {};
    const QString vendor = Property(driveObject, UDisks2Drive, QStringLiteral("Vendor")).toString().trimmed();
    const QString model = Property(driveObject, UDisks2Drive, QStringLiteral("Model")).toString().trimmed();
    return {(vendor + u' ' + model).trimmed(),
            Property(driveObject, UDisks2Drive, QStringLiteral("Serial")).toString().trimmed()};
}

// PowerOff is chosen over Eject when the drive allows both; a drive that allows neither throws
// ENOTSUP without any call.
void TUDisks2::Eject(const QString& driveObject) const {
    QString method;
    // Powered off, a stick goes dark: the operator sees it is safe to pull.
    if (Property(driveObject, UDisks2Drive, QStringLiteral("CanPowerOff")).toBool())
        method = QStringLiteral("PowerOff");
    else if (Property(driveObject, UDisks2Drive, QStringLiteral("Ejectable")).toBool())
        method = QStringLiteral("Eject");
    else
        throw EOSError(ENOTSUP, QStringLiteral("%1 can neither be ejected nor powered off").arg(driveObject));
    const QDBusMessage reply = Call(driveObject, UDisks2Drive, method, {QVariantMap()}, SlowCallMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage)
        Refused(method + u' ' + driveObject, reply);
}

// The first reply argument is the mount folder the service chose.
QString TUDisks2::Mount(const QString& blockObject) const {
    const QDBusMessage reply =
        Call(blockObject, UDisks2Filesystem, QStringLiteral("Mount"), {QVariantMap()}, SlowCallMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        Refused(QStringLiteral("Mounting ") + blockObject, reply);
    return reply.arguments().first().toString();
}

QString TUDisks2::Label(const QString& blockObject) const {
    return Property(blockObject, UDisks2Block, QStringLiteral("IdLabel")).toString();
}

// Returns at once with the pending call, whose errors arrive through it rather than as exceptions;
// the timeout is the largest int.
QDBusPendingCall TUDisks2::StartFormat(const QString& blockObject, const QString& type,
                                       const QVariantMap& options) const {
    QDBusMessage message =
        QDBusMessage::createMethodCall(UDisks2Service, blockObject, UDisks2Block, QStringLiteral("Format"));
    message.setArguments({type, options});
    message.setInteractiveAuthorizationAllowed(true);
    // A full format writes the whole medium: no time limit of our own.
    return FBus.asyncCall(message, std::numeric_limits<int>::max());
}

void TUDisks2::SetLabel(const QString& blockObject, const QString& label) const {
    const QDBusMessage reply = Call(blockObject, UDisks2Filesystem, QStringLiteral("SetLabel"),
                                    {label, QVariantMap()}, SlowCallMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage)
        Refused(QStringLiteral("Labelling ") + blockObject, reply);
}

// The image is opened read-write and its descriptor travels with the call; QFile closes it on
// return, after the blocking call has ended. Any open failure is reported as EACCES. Returns the
// loop's block object path.
QString TUDisks2::LoopSetup(const QString& image) const {
    QFile file(image);
    // Read and write: the loop device is written through.
    if (!file.open(QIODevice::ReadWrite))
        throw EOSError(EACCES, QStringLiteral("Opening %1: %2").arg(image, file.errorString()));
    const QDBusMessage reply = Call(
        ManagerObject, ManagerInterface, QStringLiteral("LoopSetup"),
        {QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())), QVariantMap()}, SlowCallMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        Refused(QStringLiteral("Attaching ") + image, reply);
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

void TUDisks2::LoopDelete(const QString& blockObject) const {
    const QDBusMessage reply =
        Call(blockObject, UDisks2Loop, QStringLiteral("Delete"), {QVariantMap()}, SlowCallMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage)
        Refused(QStringLiteral("Detaching ") + blockObject, reply);
}

QStringList TUDisks2::MountPoints(const QString& blockObject) const {
    return DecodeMountPoints(Property(blockObject, UDisks2Filesystem, QStringLiteral("MountPoints")));
}

QString TUDisks2::DeviceNode(const QString& blockObject) const {
    return DecodeDevicePath(Property(blockObject, UDisks2Block, QStringLiteral("Device")));
}

// Asks for O_DIRECT and O_EXCL. The reply's descriptor belongs to its QDBusUnixFileDescriptor and
// closes with it, so a close-on-exec duplicate is made. O_DIRECT is then set with F_SETFL in case
// the service ignored the flags. A failure at either step closes the duplicate and throws with
// errno.
int TUDisks2::OpenDevice(const QString& blockObject) const {
    const QDBusMessage reply =
        Call(blockObject, UDisks2Block, QStringLiteral("OpenDevice"),
             {QStringLiteral("rw"), QVariantMap{{QStringLiteral("flags"), int(O_DIRECT | O_EXCL)}}});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        Refused(QStringLiteral("Opening ") + blockObject, reply);
    const int fd = ::fcntl(reply.arguments().first().value<QDBusUnixFileDescriptor>().fileDescriptor(),
                           F_DUPFD_CLOEXEC, 0);
    // A service that does not know the flags opens the device through the system's caches.
    if (fd < 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_DIRECT) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw EOSError(error, QStringLiteral("Opening %1: %2").arg(blockObject, SysErrorMessage(error)));
    }
    return fd;
}

QString TUDisks2::BackingFile(const QString& blockObject) const {
    return DecodeDevicePath(Property(blockObject, UDisks2Loop, QStringLiteral("BackingFile")));
}

// Reads through Properties.Get, whose answer is a variant wrapped in QDBusVariant; any error gives
// an invalid QVariant, which reads as an empty string or false.
QVariant TUDisks2::Property(const QString& object, const QString& interface, const QString& name) const {
    const QDBusMessage reply = Call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// A timeout of -1 leaves Qt's default; long operations pass SlowCallMilliseconds, 10 × 60 × 1000 =
// 600000 ms. QDBus::Block waits for the reply without running the event loop.
QDBusMessage TUDisks2::Call(const QString& object, const QString& interface, const QString& method,
                            const QVariantList& arguments, int timeoutMilliseconds) const {
    QDBusMessage message = QDBusMessage::createMethodCall(UDisks2Service, object, interface, method);
    message.setArguments(arguments);
    // A desktop user may be asked by the system for permission.
    message.setInteractiveAuthorizationAllowed(true);
    return FBus.call(message, QDBus::Block, timeoutMilliseconds);
}
