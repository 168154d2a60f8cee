/*
 * Tests TUDisks2, TUDisks2DeviceEvents and the UDisks2 path of TLinuxFormatRunner against a fake
 * UDisks2 service on a private D-Bus. The fixture skips when no private bus is available. Each
 * test seeds objects with SetObject and SetDevice, scripts error replies per method with
 * ScriptErrors, and checks the calls and arguments the fake service recorded.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QSignalSpy>

#include "FakeUDisks2.h"
#include "LinuxFormatRunner.h"
#include "OSError.h"
#include "UDisks2.h"
#include "UDisks2DeviceEvents.h"

namespace {

const QString Stick = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdz1");
const QString StickDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/SanDisk_Cruzer_4C53");
const QString ErrorPrefix = QStringLiteral("org.freedesktop.UDisks2.Error.");

// UDisks2 gives mount points as byte arrays ending in a zero byte, so each path is stored as UTF-8
// plus a trailing NUL.
QVariant MountPoints(const QStringList& points) {
    QByteArrayList raw;
    for (const QString& point : points)
        raw.append(point.toUtf8() + '\0');
    return QVariant::fromValue(raw);
}

// A block object with HintSystem and a Drive link to StickDrive, plus a file system interface with
// the given mount points.
TDBusInterfaces BlockWithFileSystem(bool system, const QStringList& points) {
    return {
        {UDisks2Block, {{"HintSystem", system}, {"Drive", QVariant::fromValue(QDBusObjectPath(StickDrive))}}},
        {UDisks2Filesystem, {{"MountPoints", MountPoints(points)}}}};
}

class UDisks2OnPrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Bus.Unavailable().isEmpty())
            GTEST_SKIP() << Bus.Unavailable().toStdString();
    }

    TPrivateBus Bus;
};

} // namespace

TEST_F(UDisks2OnPrivateBus, ResolvesDevicesDrivesAndUSBIdentity) {
    Bus.Service().SetDevice("/dev/sdz1", Stick);
    Bus.Service().SetObject(Stick, BlockWithFileSystem(false, {"/media/op/STICK"}));
    Bus.Service().SetObject(StickDrive, {{UDisks2Drive,
                                          {{"ConnectionBus", "usb"},
                                           {"Vendor", "SanDisk "},
                                           {"Model", "Cruzer"},
                                           {"Serial", "4C5300012307"}}}});
    // The vendor "SanDisk " with its trailing space and the model "Cruzer" must come out as
    // "SanDisk Cruzer".
    const TUDisks2 udisks(Bus.Client());
    EXPECT_TRUE(udisks.Available());
    EXPECT_EQ(udisks.BlockObject("/dev/sdz1"), Stick);
    EXPECT_EQ(udisks.BlockObject("/dev/sdy1"), QString());
    EXPECT_EQ(udisks.DriveObject(Stick), StickDrive);
    const TUSBDetails details = udisks.USBDetails(StickDrive);
    EXPECT_EQ(details.Model, "SanDisk Cruzer");
    EXPECT_EQ(details.Serial, "4C5300012307");

    // A drive on a bus other than usb yields no USB model.
    Bus.Service().SetObject(StickDrive, {{UDisks2Drive, {{"ConnectionBus", "sdio"}, {"Model", "SD"}}}});
    EXPECT_EQ(udisks.USBDetails(StickDrive).Model, QString());
}

TEST_F(UDisks2OnPrivateBus, UnmountTellsBusyFromRefused) {
    const TUDisks2 udisks(Bus.Client());
    // Four scripted replies, one per call: DeviceBusy gives false, no error gives true, NotMounted
    // also gives true, and NotAuthorizedCanObtain throws EACCES.
    Bus.Service().ScriptErrors("Unmount", {ErrorPrefix + "DeviceBusy", "", ErrorPrefix + "NotMounted",
                                           ErrorPrefix + "NotAuthorizedCanObtain"});
    EXPECT_FALSE(udisks.Unmount(Stick));
    EXPECT_TRUE(udisks.Unmount(Stick));
    EXPECT_TRUE(udisks.Unmount(Stick));
    try {
        udisks.Unmount(Stick);
        ADD_FAILURE() << "a refusal must be raised";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Code(), EACCES);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Unmount says no"));
    }
    // All four attempts reached the service; none was answered without calling it.
    EXPECT_EQ(Bus.Service().Calls().count(Stick + " Unmount"), 4);
}

TEST_F(UDisks2OnPrivateBus, EjectsOrPowersOffAndReportsFailures) {
    const TUDisks2 udisks(Bus.Client());
    struct {
        bool Ejectable, CanPowerOff;
        const char* Call;
    } const cases[] = {{true, true, "PowerOff"}, {false, true, "PowerOff"}, {true, false, "Eject"}};
    for (const auto& c : cases) {
        Bus.Service().SetObject(
            StickDrive, {{UDisks2Drive, {{"Ejectable", c.Ejectable}, {"CanPowerOff", c.CanPowerOff}}}});
        udisks.Eject(StickDrive);
        EXPECT_EQ(Bus.Service().Calls().last(), StickDrive + u' ' + c.Call);
    }

    Bus.Service().SetObject(StickDrive, {{UDisks2Drive, {{"Ejectable", false}, {"CanPowerOff", false}}}});
    // A drive that can neither power off nor eject makes Eject throw.
    EXPECT_THROW(udisks.Eject(StickDrive), EOSError);

    Bus.Service().SetObject(StickDrive, {{UDisks2Drive, {{"Ejectable", true}}}});
    // A Failed reply to Eject comes back as EIO.
    Bus.Service().ScriptErrors("Eject", {ErrorPrefix + "Failed"});
    try {
        udisks.Eject(StickDrive);
        ADD_FAILURE() << "a failed eject must be raised";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Code(), EIO);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Eject says no"));
    }
}

TEST_F(UDisks2OnPrivateBus, ReportsMountPointsOfRemovableVolumesAsTheyComeAndGo) {
    const QString old = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdy1");
    const QString system = QStringLiteral("/org/freedesktop/UDisks2/block_devices/vda1");
    Bus.Service().SetObject(old, BlockWithFileSystem(false, {"/media/op/OLD"}));
    Bus.Service().SetObject(system, BlockWithFileSystem(true, {"/"}));

    TUDisks2DeviceEvents events(Bus.Client());
    QSignalSpy arrived(&events, &IDeviceEvents::VolumesArrived);
    QSignalSpy removed(&events, &IDeviceEvents::VolumesRemoved);

    // A system volume coming says nothing; a stick is news once it is mounted.
    Bus.Emit(UDisks2Root, "org.freedesktop.DBus.ObjectManager", "InterfacesAdded",
             {QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/vdb1")),
              QVariant::fromValue(BlockWithFileSystem(true, {"/home"}))});
    // The stick appears with no mount points; only the later PropertiesChanged with a mount point
    // makes it arrive.
    Bus.Emit(
        UDisks2Root, "org.freedesktop.DBus.ObjectManager", "InterfacesAdded",
        {QVariant::fromValue(QDBusObjectPath(Stick)), QVariant::fromValue(BlockWithFileSystem(false, {}))});
    Bus.Emit(Stick, "org.freedesktop.DBus.Properties", "PropertiesChanged",
             {UDisks2Filesystem, QVariantMap{{"MountPoints", MountPoints({"/media/op/NEW STICK"})}},
              QStringList()});
    ASSERT_TRUE(arrived.wait(5000));
    // Exactly one arrival, the stick's, and no removal yet.
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0][0].toStringList(), QStringList({"/media/op/NEW STICK"}));
    EXPECT_EQ(removed.size(), 0);

    // The volume present from the start goes with its object.
    Bus.Emit(UDisks2Root, "org.freedesktop.DBus.ObjectManager", "InterfacesRemoved",
             {QVariant::fromValue(QDBusObjectPath(old)), QStringList{UDisks2Block, UDisks2Filesystem}});
    ASSERT_TRUE(removed.wait(5000));
    EXPECT_EQ(removed[0][0].toStringList(), QStringList({"/media/op/OLD"}));

    // Unmounted, the stick is gone as a destination.
    Bus.Emit(Stick, "org.freedesktop.DBus.Properties", "PropertiesChanged",
             {UDisks2Filesystem, QVariantMap{{"MountPoints", MountPoints({})}}, QStringList()});
    ASSERT_TRUE(removed.wait(5000));
    // The second removal signal carries the stick's former mount point, and there is still only
    // one arrival.
    EXPECT_EQ(removed[1][0].toStringList(), QStringList({"/media/op/NEW STICK"}));
    EXPECT_EQ(arrived.size(), 1);
}

// Without the rights to run mkfs, a format goes to UDisks2: the new file system has no label (the
// project's is written after the copy), and a full format asks for zeros. Labels travel as D-Bus
// arguments only.
TEST_F(UDisks2OnPrivateBus, FormatsAndLabelsThroughTheService) {
    Bus.Service().SetDevice("/dev/sdz1", Stick);
    Bus.Service().SetObject(Stick, {{UDisks2Block, {{"IdLabel", "MUSIC"}}}});
    TLinuxFormatRunner runner(false, true, Bus.Client());
    // The first Format call succeeds and the second gets Failed, giving exit codes 0 and 1 in
    // turn.
    Bus.Service().ScriptErrors("Format", {"", ErrorPrefix + "Failed"});
    for (const int exitCode : {0, 1}) {
        const std::unique_ptr<IFormatProcess> process = runner.Formatter("/dev/sdz1", {"exFAT", 0, true});
        EXPECT_EQ(process->Program(), "org.freedesktop.UDisks2.Block.Format");
        // The full-format flag in the request becomes erase=zero, and the program reported is the
        // D-Bus method name.
        EXPECT_EQ(process->Arguments(), (QStringList{Stick, "exfat", "erase=zero"}));
        ASSERT_EQ(process->Start(), 0);
        while (!process->WaitForEnd(50)) {
        }
        EXPECT_EQ(process->ExitCode(), exitCode);
    }
    const QVariantList arguments = Bus.Service().Arguments("Format");
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0].toString(), "exfat");
    const QVariantMap options = qdbus_cast<QVariantMap>(arguments[1]);
    // The label option is sent but empty.
    EXPECT_TRUE(options.contains("label"));
    EXPECT_EQ(options.value("label").toString(), "");
    EXPECT_EQ(options.value("erase").toString(), "zero");

    // A device the service does not know cannot be formatted this way.
    EXPECT_EQ(runner.Formatter("/dev/sdy1", {"exFAT", 0, false})->Start(), EPERM);

    // A label with a quote and shell text must arrive unchanged as the first SetLabel argument.
    const QString label = "Book\"; rm -rf ~";
    TUDisks2(Bus.Client()).SetLabel(Stick, label);
    EXPECT_EQ(Bus.Service().Arguments("SetLabel").value(0).toString(), label);
}
