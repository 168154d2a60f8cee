/*
 * Implements TQelIniFile over TQelIniSections, which holds the parsed lines, and the ParseIni and
 * Ini...Text helpers, which convert typed values to and from text. The file-name constructor
 * decodes the file into lines, and both constructors parse lines. Each reader resolves a raw value
 * through TData::Find, which may delegate to the owned alternate store, then trims and parses it,
 * falling back to the caller's default. Writers edit the sections and set Modified, except
 * WriteTempString. UpdateFile saves every line through QSaveFile, and the destructor calls it only
 * while Modified is set.
 */
#include "QelIniFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "QelIniSections.h"
#include "QelIniValues.h"

namespace {

const QByteArray Utf8Signature("\xEF\xBB\xBF");

// CR LF, lone CR and LF all end a line; a final line end adds an empty last entry, e.g.
// "a\r\nb\r\n" gives "a", "b", "".
QStringList SplitLines(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

// UTF-8, unless a byte-order mark says otherwise (some editors save text as UTF-16); the mark
// itself is not part of the text.
QStringList ReadLines(const QString& fileName) {
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // When no encoding is recognised from the bytes, UTF-8 is assumed.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return SplitLines(decoder.decode(bytes));
}

} // namespace

struct TQelIniFile::TData {
    QString FileName;
    // Set by every writer except WriteTempString; cleared only by a successful UpdateFile or by
    // ClearModified.
    bool Modified = false;
    std::unique_ptr<TQelIniFile> Alt;
    TQelIniSections Sections;

    // The raw value of the file the reading rule picks: with an alternate file, the preferred
    // file when it has the key, else the other one.
    std::optional<QString> Find(const QString& section, const QString& key, bool useAlt) const {
        // With useAlt the alternate wins whenever its own chain has the key, and the same flag is
        // passed on down that chain.
        if (Alt && useAlt && Alt->ValueExists(section, key))
            return Alt->d->Find(section, key, useAlt);
        if (auto own = Sections.Value(section, key))
            return own;
        // Without useAlt the alternate is asked only after this file misses; with useAlt it was
        // already asked above.
        if (Alt && !useAlt)
            return Alt->d->Find(section, key, useAlt);
        return std::nullopt;
    }
};

TQelIniFile::TQelIniFile(const QString& fileName) : TQelIniFile(ReadLines(fileName), fileName) {}

// Parsing alone leaves Modified false, so a store just read is not written back on destruction.
TQelIniFile::TQelIniFile(const QStringList& lines, const QString& fileName) : d(std::make_unique<TData>()) {
    d->FileName = fileName;
    d->Sections.Parse(lines);
}

TQelIniFile::~TQelIniFile() {
    // UpdateFileIfPossible catches every exception, so destruction never throws, even when the
    // file cannot be written.
    if (d->Modified)
        UpdateFileIfPossible();
}

QString TQelIniFile::FileName() const {
    return d->FileName;
}

bool TQelIniFile::Modified() const {
    return d->Modified;
}

void TQelIniFile::SetAltFile(std::unique_ptr<TQelIniFile> altFile) {
    d->Alt = std::move(altFile);
}

TQelIniFile* TQelIniFile::AltFile() const {
    return d->Alt.get();
}

QStringList TQelIniFile::GetStrings() const {
    return d->Sections.Lines();
}

void TQelIniFile::SetStrings(const QStringList& lines) {
    d->Sections.Parse(lines);
    d->Modified = true;
}

bool TQelIniFile::SectionExists(const QString& section) const {
    return d->Sections.HasSection(section);
}

QStringList TQelIniFile::ReadSections() const {
    return d->Sections.SectionNames();
}

QStringList TQelIniFile::ReadSection(const QString& section) const {
    return d->Sections.Keys(section);
}

bool TQelIniFile::ValueExists(const QString& section, const QString& key) const {
    // Recurses, so a key anywhere in the alternate chain counts.
    return d->Sections.Value(section, key).has_value() || (d->Alt && d->Alt->ValueExists(section, key));
}

QString TQelIniFile::ReadString(const QString& section, const QString& key, const QString& def,
                                bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    // A key present with a blank value gives "", not the default.
    return value ? value->trimmed() : def;
}

int TQelIniFile::ReadInteger(const QString& section, const QString& key, int def, bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    // Text the parser rejects yields def, exactly as a missing key does.
    return value ? ParseIniInteger(value->trimmed()).value_or(def) : def;
}

bool TQelIniFile::ReadBool(const QString& section, const QString& key, bool def, bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    if (!value)
        return def;
    const auto number = ParseIniInteger(value->trimmed());
    // Stored as an integer: any non-zero number is true and 0 is false; text the parser rejects
    // gives def.
    return number ? *number != 0 : def;
}

double TQelIniFile::ReadFloat(const QString& section, const QString& key, double def, bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    return value ? ParseIniFloat(value->trimmed()).value_or(def) : def;
}

TDateTime TQelIniFile::ReadDate(const QString& section, const QString& key, TDateTime def,
                                bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    return value ? ParseIniDate(value->trimmed()).value_or(def) : def;
}

TDateTime TQelIniFile::ReadDateTime(const QString& section, const QString& key, TDateTime def,
                                    bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    return value ? ParseIniDateTime(value->trimmed()).value_or(def) : def;
}

TDateTime TQelIniFile::ReadTime(const QString& section, const QString& key, TDateTime def,
                                bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    return value ? ParseIniTime(value->trimmed()).value_or(def) : def;
}

QByteArray TQelIniFile::ReadBinaryStream(const QString& section, const QString& key, bool useAlt) const {
    const auto value = d->Find(section, key, useAlt);
    return value ? ParseIniBinary(value->trimmed()).value_or(QByteArray()) : QByteArray();
}

QString TQelIniFile::ReadPartString(const QString& section, const QString& key, const QString& def, int part,
                                    bool useAlt) const {
    // The default is not passed down, so a missing key and a missing field both end at the final
    // fallback.
    const QString whole = ReadString(section, key, QString(), useAlt);
    QString result = whole;
    if (part != 0) {
        const QStringList fields = whole.split(u'|');
        // Fields count from 1 on the left or from -1 on the right. For "a|b|c", 2 gives "b", -1
        // gives "c", and 4 or -4 give def, as does an empty field.
        const qsizetype index = part > 0 ? part - 1 : fields.size() + part;
        result = index >= 0 && index < fields.size() ? fields.at(index).trimmed() : QString();
    }
    return result.isEmpty() ? def : result;
}

QStringList TQelIniFile::ReadSectionValues(const QString& section, bool useAlt) const {
    const TQelIniFile* alt = d->Alt.get();
    // The whole section comes from one store, never merged per key. Only the direct alternate is
    // checked, not its own alternate.
    if (alt && useAlt && alt->SectionExists(section))
        return alt->d->Sections.EntryLines(section);
    // Without useAlt, this file's section is used when present, else the alternate's.
    if (SectionExists(section) || !alt)
        return d->Sections.EntryLines(section);
    return alt->d->Sections.EntryLines(section);
}

void TQelIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    d->Sections.Write(section, key, value);
    d->Modified = true;
}

void TQelIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TQelIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQelIniFile::WriteFloat(const QString& section, const QString& key, double value) {
    WriteString(section, key, IniFloatText(value));
}

void TQelIniFile::WriteDate(const QString& section, const QString& key, TDateTime value) {
    WriteString(section, key, IniDateText(value));
}

void TQelIniFile::WriteDateTime(const QString& section, const QString& key, TDateTime value) {
    WriteString(section, key, IniDateTimeText(value));
}

void TQelIniFile::WriteTime(const QString& section, const QString& key, TDateTime value) {
    WriteString(section, key, IniTimeText(value));
}

void TQelIniFile::WriteBinaryStream(const QString& section, const QString& key, const QByteArray& value) {
    WriteString(section, key, IniBinaryText(value));
}

void TQelIniFile::WriteTempString(const QString& section, const QString& key, const QString& value) {
    // The value is still part of the lines, so any later UpdateFile, whether prompted by another
    // write or called directly, saves it too.
    d->Sections.Write(section, key, value);
}

void TQelIniFile::WriteSection(const QString& section, const QStringList& lines) {
    // An empty list leaves the section erased.
    d->Sections.EraseSection(section);
    for (const QString& line : lines)
        d->Sections.WriteLine(section, line);
    d->Modified = true;
}

void TQelIniFile::DeleteKey(const QString& section, const QString& key) {
    d->Sections.DeleteKey(section, key);
    d->Modified = true;
}

void TQelIniFile::EraseSection(const QString& section) {
    d->Sections.EraseSection(section);
    d->Modified = true;
}

void TQelIniFile::UpdateFile() {
    // A store without a file name throws rather than writing nowhere.
    if (d->FileName.isEmpty())
        throw EQelIniFileError("INI store has no file name to write to");
    // Every line ends with CR LF, the last one included.
    QByteArray bytes = Utf8Signature;
    for (const QString& line : GetStrings())
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // leaves the old file. Modified is cleared only after success.
    QSaveFile file(d->FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EQelIniFileError(
            QStringLiteral("Cannot write %1: %2").arg(d->FileName, file.errorString()).toStdString());
    d->Modified = false;
}

bool TQelIniFile::UpdateFileIfPossible() {
    try {
        UpdateFile();
        return true;
    } catch (...) {
        return false;
    }
}

void TQelIniFile::SetExactKeys(const QString& section) {
    d->Sections.SetExactKeys(section);
}

void TQelIniFile::ClearModified() {
    // Discards the record of changes, so the destructor does not write them.
    d->Modified = false;
}
