/*
 * Reads /proc/self/mountinfo and /proc/swaps into entries and paths, and finds the mount that
 * holds a path. ParseMountInfo splits each line on single spaces and finds the "-" separator
 * field. From before it, it takes the device number, the root and the mount point; from after it,
 * the file system type and the source. Malformed lines are skipped. FindMount picks the longest
 * mount point that contains the path; among equal ones it takes the last in table order, which is
 * the mount on top.
 */
#include "MountTable.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include <sys/sysmacros.h>

#include <QFile>
#include <QVarLengthArray>

namespace {

// Mount table fields escape space, tab, newline and backslash as three octal digits.
QString Unescape(std::string_view field) {
    // A field with no backslash is converted directly, with no byte-by-byte copy.
    if (field.find('\\') == std::string_view::npos)
        return QString::fromUtf8(field.data(), qsizetype(field.size()));
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray out;
    out.reserve(qsizetype(field.size()));
    for (size_t i = 0; i < field.size(); ++i) {
        // Three octal digits become one byte. For example, \040 gives 0*64 + 4*8 + 0 = 32, a
        // space, so my\040disk becomes "my disk". A backslash not followed by three octal digits
        // is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    // The decoded bytes are read as UTF-8.
    return QString::fromUtf8(out);
}

// The text up to the separator, which is taken off the rest; all of it when there is none.
std::string_view TakeUntil(std::string_view& rest, char separator) {
    const size_t end = rest.find(separator);
    const std::string_view taken = rest.substr(0, end);
    // For example, rest "8:1" with ':' returns "8" and leaves "1". With no separator, rest is left
    // empty.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return taken;
}

std::optional<unsigned> Number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, overflow and trailing characters are all rejected. For example, "8a" parses 8
    // but stops before the end, so it gives nullopt.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

QByteArray ReadProcFile(const QString& name) {
    QFile file(name);
    // Files under /proc report no size; read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// For example, "/mnt/usb" contains "/mnt/usb" and "/mnt/usb/a" but not "/mnt/usb2"; the root
// contains every absolute path.
bool IsInside(const QString& path, const QString& mountPoint) {
    if (mountPoint == u'/')
        return path.startsWith(u'/');
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

// Every lookup of a path's volume reads the table again: it is parsed without a copy per field.
QList<TMountEntry> ParseMountInfo(const QByteArray& text) {
    QList<TMountEntry> table;
    for (std::string_view rest(text.constData(), size_t(text.size())); !rest.empty();) {
        std::string_view line = TakeUntil(rest, '\n');
        QVarLengthArray<std::string_view, 16> fields;
        while (!line.empty())
            fields.append(TakeUntil(line, ' '));
        const auto dash = std::find(fields.cbegin(), fields.cend(), std::string_view("-"));
        const qsizetype separator = dash == fields.cend() ? -1 : dash - fields.cbegin();
        // The shortest valid line has six fixed fields, then the "-", then type, source and super
        // options. Fewer fields, a "-" before the sixth field, or nothing after the type and
        // source means the line is skipped.
        if (fields.size() < 10 || separator < 6 || separator + 2 >= fields.size())
            continue;
        // fields[2] holds major:minor, for example "8:1", which becomes makedev(8, 1).
        std::string_view numbers = fields[2];
        const std::optional<unsigned> major = Number(TakeUntil(numbers, ':'));
        const std::optional<unsigned> minor = Number(numbers);
        if (!major || !minor)
            continue;
        TMountEntry entry;
        entry.Device = makedev(*major, *minor);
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
    // Index 0 is the header line of /proc/swaps and is skipped. simplified collapses runs of
    // spaces and tabs, so the first field is the path; blank lines give an empty field and are
    // passed over.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (!fields.value(0).isEmpty())
            paths.append(Unescape(fields[0].toStdString()));
    }
    return paths;
}
