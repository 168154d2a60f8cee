#include "MountTable.h"

#include <sys/sysmacros.h>

#include <QFile>

namespace {

// Mount table fields escape space, tab, newline and backslash as three octal digits.
QString Unescape(const QByteArray& field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QString::fromUtf8(out);
}

QByteArray ReadProcFile(const QString& name) {
    QFile file(name);
    // Files under /proc report no size; read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsInside(const QString& path, const QString& mountPoint) {
    if (mountPoint == u'/')
        return path.startsWith(u'/');
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

QList<TMountEntry> ParseMountInfo(const QByteArray& text) {
    QList<TMountEntry> table;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 10 || separator < 6 || separator + 2 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        bool majorOk = false;
        bool minorOk = false;
        const unsigned major = numbers.value(0).toUInt(&majorOk);
        const unsigned minor = numbers.value(1).toUInt(&minorOk);
        if (numbers.size() != 2 || !majorOk || !minorOk)
            continue;
        TMountEntry entry;
        entry.Device = makedev(major, minor);
        entry.Root = Unescape(fields[3]);
        entry.MountPoint = Unescape(fields[4]);
        entry.FsType = Unescape(fields[separator + 1]);
        entry.Source = Unescape(fields[separator + 2]);
        table.append(entry);
    }
    return table;
}

QList<TMountEntry> ReadMountTable() {
    return ParseMountInfo(ReadProcFile(QStringLiteral("/proc/self/mountinfo")));
}

const TMountEntry* FindMount(const QList<TMountEntry>& table, const QString& canonicalPath) {
    const TMountEntry* best = nullptr;
    for (const TMountEntry& entry : table)
        if (IsInside(canonicalPath, entry.MountPoint) &&
            (!best || entry.MountPoint.size() >= best->MountPoint.size()))
            best = &entry;
    return best;
}

QStringList ReadSwapPaths() {
    QStringList paths;
    const QList<QByteArray> lines = ReadProcFile(QStringLiteral("/proc/swaps")).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (!fields.value(0).isEmpty())
            paths.append(Unescape(fields[0]));
    }
    return paths;
}
