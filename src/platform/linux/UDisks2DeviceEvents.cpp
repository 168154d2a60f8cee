/*
 * Follows UDisks2 objects on the system bus and turns them into volume arrivals and removals. The
 * constructor subscribes to the object manager and property signals, then loads every present
 * object. Each change goes through Apply, which keeps one TBlock per object path in FBlocks, and
 * then Report, which hands an offered block's mount points to FTracker and emits what arrived or
 * went. MountIfNew asks the service, where the options allow, to mount a newly seen block with a
 * file system, once; only refusals are emitted from it.
 */
#include "UDisks2DeviceEvents.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>

#include "LoopImage.h"
#include "UDisks2.h"

namespace {

const QString ObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

TUDisks2DeviceEvents::TUDisks2DeviceEvents(const QDBusConnection& bus, QObject* parent,
                                           TDeviceEventOptions options)
    : IDeviceEvents(parent), FBus(bus), FOptions(options) {
    // Registration must come before qdbus_cast of TDBusObjects below.
    RegisterUDisks2Types();
    // Qt's D-Bus signals connect by slot signature only.
    FBus.connect(UDisks2Service, UDisks2Root, ObjectManager, QStringLiteral("InterfacesAdded"), this,
                 SLOT(OnInterfacesAdded(QDBusMessage)));
    FBus.connect(UDisks2Service, UDisks2Root, ObjectManager, QStringLiteral("InterfacesRemoved"), this,
                 SLOT(OnInterfacesRemoved(QDBusMessage)));
    // The empty path subscribes to property changes on every object of the service, not only the
    // root.
    FBus.connect(UDisks2Service, QString(), Properties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(OnPropertiesChanged(QDBusMessage)));

    // The object list is read only after the three subscriptions, so an object added between the
    // two is not lost.
    const QDBusMessage call = QDBusMessage::createMethodCall(UDisks2Service, UDisks2Root, ObjectManager,
                                                             QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = FBus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const TDBusObjects objects = qdbus_cast<TDBusObjects>(reply.arguments().first());
    // Only offered blocks go in; Reset records their mount points as known, so nothing present at
    // start is emitted as an arrival.
    QMap<QString, QStringList> present;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QString object = it.key().path();
        for (auto interface = it.value().cbegin(); interface != it.value().cend(); ++interface)
            Apply(object, interface.value(), interface.key());
        if (FBlocks.contains(object) && Offered(FBlocks[object]))
            present[object] = FBlocks[object].MountPoints;
    }
    // What is there already is not news; a stick there unmounted is offered once mounted.
    FTracker.Reset(present);
    // Without MountPresent, every block with a file system is marked as asked. MountIfNew then
    // leaves a stick that was there at start alone until its medium goes, when a Size of 0 clears
    // the mark.
    for (auto it = FBlocks.begin(); it != FBlocks.end(); ++it) {
        if (FOptions.MountPresent)
            MountIfNew(it.key());
        else if (it->HasFileSystem)
            it->MountAsked = true;
    }
}

// A block is offered when it is not ignored and not a system block. A system block still counts
// when it is a loop device and either all loop devices are offered or IsAttachedImage accepts its
// device.
bool TUDisks2DeviceEvents::Offered(const TBlock& block) const {
    return !block.Ignored && (!block.HintSystem ||
                              (block.Loop && (FOptions.OfferLoopDevices || IsAttachedImage(block.Device))));
}

// The arguments are the object path and its interfaces with their properties; shorter messages are
// dropped.
void TUDisks2DeviceEvents::OnInterfacesAdded(const QDBusMessage& message) {
    if (message.arguments().size() < 2)
        return;
    const QString object = message.arguments()[0].value<QDBusObjectPath>().path();
    const TDBusInterfaces interfaces = qdbus_cast<TDBusInterfaces>(message.arguments()[1]);
    for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it)
        Apply(object, it.value(), it.key());
    Report(object);
    MountIfNew(object);
}

void TUDisks2DeviceEvents::OnInterfacesRemoved(const QDBusMessage& message) {
    if (message.arguments().size() < 2)
        return;
    const QString object = message.arguments()[0].value<QDBusObjectPath>().path();
    // Losing the Block interface drops the whole entry. Losing only Filesystem keeps the block but
    // clears its mount points, so Report sees the volume go.
    const QStringList interfaces = message.arguments()[1].toStringList();
    if (interfaces.contains(UDisks2Block)) {
        FBlocks.remove(object);
    } else if (interfaces.contains(UDisks2Filesystem) && FBlocks.contains(object)) {
        FBlocks[object].MountPoints.clear();
        FBlocks[object].HasFileSystem = false;
    }
    Report(object);
}

void TUDisks2DeviceEvents::OnPropertiesChanged(const QDBusMessage& message) {
    if (message.arguments().size() < 2)
        return;
    // The arguments are the interface name and the changed properties; the object is the message's
    // own path, since the subscription covers all objects.
    Apply(message.path(), qdbus_cast<QVariantMap>(message.arguments()[1]), message.arguments()[0].toString());
    Report(message.path());
}

// FBlocks[object] creates an entry on first mention. A change map holds only what changed, so each
// field is set only when its key is present.
void TUDisks2DeviceEvents::Apply(const QString& object, const QVariantMap& changed,
                                 const QString& interface) {
    if (interface == UDisks2Block) {
        TBlock& block = FBlocks[object];
        if (changed.contains(QStringLiteral("HintSystem")))
            block.HintSystem = changed.value(QStringLiteral("HintSystem")).toBool();
        if (changed.contains(QStringLiteral("HintIgnore")))
            block.Ignored = changed.value(QStringLiteral("HintIgnore")).toBool();
        if (changed.contains(QStringLiteral("PreferredDevice")))
            block.Device = DecodeDevicePath(changed.value(QStringLiteral("PreferredDevice")));
        // The medium went (a card out of its reader, an image detached): the next one is a new stick.
        if (changed.contains(QStringLiteral("Size")) &&
            changed.value(QStringLiteral("Size")).toULongLong() == 0)
            block.MountAsked = false;
    } else if (interface == UDisks2Loop) {
        FBlocks[object].Loop = true;
    } else if (interface == UDisks2Filesystem) {
        FBlocks[object].HasFileSystem = true;
        if (changed.contains(QStringLiteral("MountPoints")))
            FBlocks[object].MountPoints = DecodeMountPoints(changed.value(QStringLiteral("MountPoints")));
    }
}

void TUDisks2DeviceEvents::MountIfNew(const QString& object) {
    if (!FOptions.MountInserted || !FBlocks.contains(object))
        return;
    // Mounts only when not asked before, with a file system, nothing mounted, the block offered
    // and no image that IsAttachedImage accepts. MountAsked is set before the call, so a repeated
    // InterfacesAdded does not ask twice.
    TBlock& block = FBlocks[object];
    // An image this process attached is mounted by the process itself.
    if (block.MountAsked || !block.HasFileSystem || !block.MountPoints.isEmpty() || !Offered(block) ||
        IsAttachedImage(block.Device))
        return;
    block.MountAsked = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(UDisks2Service, object, UDisks2Filesystem, QStringLiteral("Mount"));
    call.setArguments({QVariantMap()});
    call.setInteractiveAuthorizationAllowed(true);
    // The mount point arrives as a change of the file system's mount points; only a refusal is news here.
    const QDBusPendingCall pending = FBus.asyncCall(call);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    // The device is captured by value because the block's entry may be gone from FBlocks when the
    // reply comes. The watcher, parented to this object, is deleted after its single result.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, device = block.Device] {
        if (watcher->isError())
            emit MountFailed(device, watcher->error().message());
        watcher->deleteLater();
    });
}

void TUDisks2DeviceEvents::Report(const QString& object) {
    // value gives a default TBlock for an object no longer held, as after its Block interface was
    // removed. A block that is not offered reports no mount points, so its volumes count as
    // removed. Removals are emitted before arrivals.
    const TBlock block = FBlocks.value(object);
    const TMountPointTracker::TChange change =
        FTracker.Set(object, Offered(block) ? block.MountPoints : QStringList());
    if (!change.Removed.isEmpty())
        emit VolumesRemoved(change.Removed);
    if (!change.Arrived.isEmpty())
        emit VolumesArrived(change.Arrived);
}
