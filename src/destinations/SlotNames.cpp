/*
 * Reads the slots file into a table from port path to the operator's name, and answers a slot's
 * name from it. NameOf looks a slot up by its port path and falls back to ShortPortName's
 * shortened path. A slot without a port path is named by the file name of its image file, or else
 * of its device node.
 */
#include "SlotNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "IVolumeServices.h"
#include "QelApplication.h"

TSlotNames TSlotNames::Load(const QString& fileName) {
    TSlotNames names;
    QFile file(fileName);
    // A file that cannot be opened gives an empty table, so every port falls back to its short
    // path name.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        // With no '=' the index is -1, and with '=' first it is 0; both fail the 'equals <= 0'
        // test below, so a line needs a key before its '='.
        const qsizetype equals = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'[') ||
            equals <= 0)
            continue;
        const QString name = line.mid(equals + 1).trimmed();
        // A line with an empty name is skipped, so 'port =' leaves that port on its short name. A
        // later line for the same port replaces an earlier one.
        if (!name.isEmpty())
            names.FNames.insert(line.left(equals).trimmed(), name);
    }
    return names;
}

QString TSlotNames::DefaultFileName() {
    return QDir(UserDataDir()).filePath(QStringLiteral("slots.ini"));
}

QString TSlotNames::NameOf(const TDriveSlot& slot) const {
    if (!slot.PortPath.isEmpty())
        return FNames.value(slot.PortPath, ShortPortName(slot.PortPath));
    if (!slot.ImageFile.isEmpty())
        return QFileInfo(slot.ImageFile).fileName();
    return QFileInfo(slot.DeviceNode).fileName();
}

QString TSlotNames::ShortPortName(const QString& portPath) {
    // The last PCI function before the port, without a zero domain and bus.
    static const QRegularExpression pci(
        QStringLiteral("pci-([0-9a-f]{4}):([0-9a-f]{2}):([0-9a-f]{2}\\.[0-9a-f])"));
    static const QRegularExpression usb(QStringLiteral("usb-\\d+:([0-9.]+)"));
    QString controller;
    // Each PCI step overwrites controller, so only the last one counts. 'pci-0000:00:14.0' stays
    // '14.0', 'pci-0000:03:00.0' gives '03:00.0', and a non-zero domain keeps both parts, as in
    // '0001:03:00.0'.
    for (const QRegularExpressionMatch& m : pci.globalMatch(portPath)) {
        controller = m.captured(3);
        if (m.captured(1) != u"0000" || m.captured(2) != u"00")
            controller.prepend(m.captured(2) + u':');
        if (m.captured(1) != u"0000")
            controller.prepend(m.captured(1) + u':');
    }
    const QRegularExpressionMatch ports = usb.match(portPath);
    // From '-usb-0:3.2:1.0-' the capture is '3.2', because the run of digits and dots stops at the
    // colon.
    if (ports.hasMatch())
        return controller.isEmpty() ? ports.captured(1) : controller + u'-' + ports.captured(1);
    // A card slot or another bus: the path without its PCI prefix.
    QString rest = portPath;
    // For 'pci-0000:00:1f.2-ata-1' the prefix goes, leaving 'ata-1'; with controller '1f.2' the
    // result is '1f.2-ata-1'.
    rest.remove(QRegularExpression(QStringLiteral("^(pci-[0-9a-f:.]+-)+")));
    return controller.isEmpty() ? rest : controller + u'-' + rest;
}
