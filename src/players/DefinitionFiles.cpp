/*
 * Loads ".ctl" definition files into TQelIniFile stores and merges overlay files from the shared
 * data folder into a store. Text is decoded, split into lines and handed to a store bound to no
 * file. MergeDefinitionFiles lists matching overlays, skips those OverlayRefusal objects to, and
 * copies every key of the rest in sorted order.
 */
#include "DefinitionFiles.h"

#include <algorithm>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "QelApplication.h"
#include "QelIniFiles.h"

namespace {

QStringList SplitLines(const QString& text) {
    QString unified = text;
    // CR LF first, then lone CRs, so "a\r\nb\rc" gives three lines; a final line break leaves an
    // empty last line.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

QString DecodeDefinitionText(const QByteArray& bytes, bool byBom) {
    if (byBom) {
        const auto encoding = QStringConverter::encodingForData(bytes);
        // With no mark, or a UTF-8 one, the UTF-8 path below is taken.
        if (encoding && *encoding != QStringConverter::Utf8) {
            QStringDecoder decoder(*encoding);
            return decoder.decode(bytes);
        }
    }
    // The decoder drops a leading UTF-8 signature.
    QStringDecoder decoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}

} // namespace

std::unique_ptr<TQelIniFile> ReadDefinitionFile(const QString& fileName, bool byBom) {
    QFile file(fileName);
    QStringList lines;
    if (!fileName.isEmpty() && file.open(QIODevice::ReadOnly))
        lines = SplitLines(DecodeDefinitionText(file.readAll(), byBom));
    return std::make_unique<TQelIniFile>(lines, QString());
}

QStringList FindDefinitionFiles(const QString& folder, const QString& pattern) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        files << dir.filePath(name);
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return files;
}

QString OverlayRefusal(const QString& fileName) {
    const QFileInfo info(fileName);
    const uint owner = info.ownerId();
    // Root and the effective user are the only owners accepted.
    if (owner != 0 && owner != ::geteuid())
        return QStringLiteral("owned by user %1").arg(owner);
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("writable by group or others");
    return {};
}

QStringList MergeDefinitionFiles(TQelIniFile& store, const QString& pattern) {
    QStringList notes;
    for (const QString& fileName : FindDefinitionFiles(ProgDataDir(), pattern)) {
        const QString refusal = OverlayRefusal(fileName);
        if (!refusal.isEmpty()) {
            notes << QStringLiteral("Definition overlay %1 skipped: %2").arg(fileName, refusal);
            continue;
        }
        const auto overlay = ReadDefinitionFile(fileName, false);
        for (const QString& section : overlay->ReadSections())
            for (const QString& key : overlay->ReadSection(section))
                store.WriteString(section, key, overlay->ReadString(section, key, QString()));
    }
    // The overlays' writes leave the store marked unmodified.
    store.ClearModified();
    return notes;
}
