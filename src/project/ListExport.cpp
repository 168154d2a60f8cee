/*
 * Exports the project's source list as CSV text and writes it to a file. SourceListCsv starts with
 * the UTF-8 signature and a fixed header, then adds one CR LF row per source record, with text
 * fields in double quotes and flags as 0 or 1. ExportSourceList writes those bytes through a
 * QSaveFile. A failure to open, to write all bytes or to commit throws std::runtime_error, so the
 * function only ever returns true.
 */
#include "VelmoCopyDataMod.h"

#include <stdexcept>

#include <QLocale>
#include <QSaveFile>

namespace {
// Written before the header so that the bytes that follow are marked as UTF-8.
const QByteArray Utf8Signature("\xEF\xBB\xBF");
const QString Header = QStringLiteral(
    "FileSpecId,SourcePath,TargetPath,DerivePath,FileSize,FileTime,FileHash,ExactTarget,Duplicate,Excepted,"
    "Excluded,Failures,FailText");

// The locale's long time without its time zone, which desktop date-and-time texts leave out.
QString LongTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // Drops every unquoted 't' (the time-zone letter) and keeps everything inside quotes,
    // including the quote characters. For "h:mm:ss t" this gives "h:mm:ss " and then "h:mm:ss"
    // after trimming.
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // The toggle above runs first, so an opening quote already counts as quoted. A closing
        // quote is kept because it is not 't'.
        if (quoted || c != u't')
            result += c;
    }
    return result.trimmed();
}

QString DateTimeText(TDateTime time) {
    const QLocale locale;
    const QDateTime value = QtFromDateTime(time);
    return locale.toString(value.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(value.time(), LongTimeFormat(locale));
}

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// Values are quoted as they are: a text holding a double quote or a line break is written
// unchanged, as the readers of this list expect.
QByteArray TVelmoProject::SourceListCsv() const {
    QByteArray bytes = Utf8Signature + Header.toUtf8() + "\r\n";
    for (const auto& rec : FSourceList) {
        // FileSpecId is written as FileSpecId + 1, so the list numbers file specs from 1.
        const QStringList fields = {
            QString::number(rec->FileSpecId + 1),
            Quoted(rec->SourcePath),
            Quoted(rec->TargetPath),
            Quoted(rec->DerivePath),
            QString::number(rec->FileSize),
            Quoted(DateTimeText(rec->FileTime)),
            Quoted(rec->FileHash),
            Flag(rec->ExactTarget),
            Flag(rec->Duplicate),
            Flag(rec->Excepted),
            Flag(rec->Excluded),
            QString::number(rec->Failures),
            Quoted(rec->FailText),
        };
        // Fields are joined with commas and no escaping, and each row ends in CR LF like the
        // header.
        bytes += fields.join(u',').toUtf8() + "\r\n";
    }
    return bytes;
}

bool TVelmoProject::ExportSourceList(const QString& AFileName) const {
    const QByteArray bytes = SourceListCsv();
    QSaveFile file(AFileName);
    // QSaveFile replaces the target only on commit, so a failed open or short write leaves any
    // earlier file at that name untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write the file list \"%1\": %2")
                                     .arg(AFileName, file.errorString())
                                     .toStdString());
    return true;
}
