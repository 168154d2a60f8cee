/*
 * Keeps an INI text as a vector of sections, each holding its entries in order, plus hashes from
 * case-folded section names and from key ids to positions, so look-ups need no scan. Parse fills
 * both from text lines, and Lines writes them back. New entries go to the end of a section through
 * Append, which records an index only for a key id not yet seen. SetExactKeys, DeleteKey and
 * EraseSection change ids or shift positions, so they rebuild the affected hash afterwards. Exact
 * marks live in their own set, which Parse leaves alone, so they also apply to sections created
 * later.
 */
#include "QelIniSections.h"

#include "QelStrings.h"

namespace {

// One trimmed line split at its first '='; HasSeparator false marks a bare key with no '=' at all.
struct TParsedEntry {
    QString Key;
    QString Value;
    bool HasSeparator;
};

// Blank and ';' lines are not stored, so Lines never writes them back.
bool IsSkipped(const QString& trimmedLine) {
    return trimmedLine.isEmpty() || trimmedLine.startsWith(u';');
}

// "[]" also counts, giving a section with an empty name.
bool IsSectionLine(const QString& trimmedLine) {
    return trimmedLine.size() >= 2 && trimmedLine.startsWith(u'[') && trimmedLine.endsWith(u']');
}

// The split is at the first '=', so "a = b=c" gives key "a" and value "b=c". Only plain spaces
// next to the '=' are removed, not tabs. A line with no '=' becomes the key, with an empty value.
TParsedEntry ParseEntry(const QString& trimmedLine) {
    const qsizetype eq = trimmedLine.indexOf(u'=');
    if (eq < 0)
        return {trimmedLine, QString(), false};
    QString value = trimmedLine.mid(eq + 1);
    qsizetype lead = 0;
    while (lead < value.size() && value.at(lead) == u' ')
        ++lead;
    QString key = trimmedLine.left(eq);
    while (key.endsWith(u' '))
        key.chop(1);
    return {key, value.mid(lead), true};
}

// A line break inside a name or value would split its line and change what the file says.
QString OneLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

// [Main] and [MAIN] get the same id and so are one section.
QString TQelIniSections::SectionId(const QString& name) {
    return CaseFolded(name);
}

// Exact sections compare keys as written; the others fold case.
QString TQelIniSections::KeyId(const TSection& section, const QString& key) {
    return section.Exact ? key : CaseFolded(key);
}

// For entries "A", "a", "B" in a non-exact section, the backward pass sets "b"→2 and "a"→1, and
// then "A" overwrites "a"→0.
void TQelIniSections::IndexEntries(TSection& section) {
    section.FirstEntry.clear();
    // Backwards, so that the first of duplicate keys is the one indexed.
    for (int i = static_cast<int>(section.Entries.size()) - 1; i >= 0; --i)
        section.FirstEntry[KeyId(section, section.Entries[i].Key)] = i;
}

void TQelIniSections::IndexSections() {
    FSectionIndex.clear();
    for (int i = 0; i < static_cast<int>(FSections.size()); ++i)
        FSectionIndex.insert(SectionId(FSections[i].Name), i);
}

// The pointer is into FSections, so it dangles once a push_back reallocates or an erase shifts the
// vector.
const TQelIniSections::TSection* TQelIniSections::Find(const QString& section) const {
    const auto it = FSectionIndex.constFind(SectionId(section));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

TQelIniSections::TSection& TQelIniSections::FindOrAdd(const QString& section) {
    const QString id = SectionId(section);
    const auto it = FSectionIndex.constFind(id);
    if (it != FSectionIndex.constEnd())
        return FSections[*it];
    TSection added;
    added.Name = section;
    // Picks up a mark that SetExactKeys stored before this section existed.
    added.Exact = FExactSections.contains(id);
    FSectionIndex.insert(id, static_cast<int>(FSections.size()));
    FSections.push_back(std::move(added));
    return FSections.back();
}

void TQelIniSections::Append(TSection& section, TEntry entry) {
    const QString id = KeyId(section, entry.Key);
    // A later duplicate is stored but not indexed, so look-ups keep finding the earlier entry.
    if (!section.FirstEntry.contains(id))
        section.FirstEntry.insert(id, static_cast<int>(section.Entries.size()));
    section.Entries.push_back(std::move(entry));
}

void TQelIniSections::Parse(const QStringList& lines) {
    FSections.clear();
    FSectionIndex.clear();
    // Entry lines before the first section header are dropped while current is null.
    TSection* current = nullptr;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (IsSkipped(trimmed))
            continue;
        if (IsSectionLine(trimmed)) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A section named a second time: its later lines are ignored.
            current = HasSection(name) ? nullptr : &FindOrAdd(name);
            continue;
        }
        if (!current)
            continue;
        TParsedEntry parsed = ParseEntry(trimmed);
        // Uses the trimmed line, so leading and trailing blanks of the raw line are gone.
        Append(*current, {std::move(parsed.Key), std::move(parsed.Value), parsed.HasSeparator});
    }
}

QStringList TQelIniSections::Lines() const {
    QStringList lines;
    for (const TSection& section : FSections) {
        // OneLine keeps each name, key and value on its own line, so reading the output back gives
        // the same entries and sections; each section ends with an empty line.
        lines << u'[' + OneLine(section.Name) + u']';
        for (const TEntry& entry : section.Entries)
            lines << (entry.HasSeparator ? OneLine(entry.Key) + u'=' + OneLine(entry.Value)
                                         : OneLine(entry.Key));
        lines << QString();
    }
    return lines;
}

// The mark is stored even for an absent section. An existing section is re-indexed because its key
// ids change: "Key" and "key", once one look-up, become two.
void TQelIniSections::SetExactKeys(const QString& section) {
    const QString id = SectionId(section);
    FExactSections.insert(id);
    const auto it = FSectionIndex.constFind(id);
    if (it == FSectionIndex.constEnd())
        return;
    TSection& found = FSections[*it];
    found.Exact = true;
    IndexEntries(found);
}

bool TQelIniSections::HasSection(const QString& section) const {
    return Find(section) != nullptr;
}

QStringList TQelIniSections::SectionNames() const {
    QStringList names;
    for (const TSection& section : FSections)
        names << section.Name;
    return names;
}

QStringList TQelIniSections::Keys(const QString& section) const {
    QStringList keys;
    if (const TSection* found = Find(section))
        for (const TEntry& entry : found->Entries)
            keys << entry.Key;
    return keys;
}

QStringList TQelIniSections::EntryLines(const QString& section) const {
    QStringList lines;
    if (const TSection* found = Find(section))
        for (const TEntry& entry : found->Entries)
            lines << (entry.HasSeparator ? entry.Key + u'=' + entry.Value : entry.Key);
    return lines;
}

// A missing section or key gives nullopt; a bare key gives an empty string.
std::optional<QString> TQelIniSections::Value(const QString& section, const QString& key) const {
    const TSection* found = Find(section);
    if (!found)
        return std::nullopt;
    const auto it = found->FirstEntry.constFind(KeyId(*found, key));
    if (it == found->FirstEntry.constEnd())
        return std::nullopt;
    return found->Entries[*it].Value;
}

// Creates the section if needed and updates only the first of duplicate entries. A bare key gains
// "=" because HasSeparator is set.
void TQelIniSections::Write(const QString& section, const QString& key, const QString& value) {
    TSection& target = FindOrAdd(section);
    const auto it = target.FirstEntry.constFind(KeyId(target, key));
    if (it == target.FirstEntry.constEnd()) {
        Append(target, {key, value, true});
        return;
    }
    TEntry& entry = target.Entries[*it];
    entry.Value = value;
    entry.HasSeparator = true;
}

// A line without '=' is written as that key with an empty value, so it comes out as "key=" and not
// bare.
void TQelIniSections::WriteLine(const QString& section, const QString& line) {
    const QString trimmed = line.trimmed();
    if (IsSkipped(trimmed))
        return;
    const TParsedEntry parsed = ParseEntry(trimmed);
    Write(section, parsed.Key, parsed.Value);
}

// Removes every entry whose id matches, so in a non-exact section "KEY" also removes "key"; a
// missing section is not created.
void TQelIniSections::DeleteKey(const QString& section, const QString& key) {
    const auto it = FSectionIndex.constFind(SectionId(section));
    if (it == FSectionIndex.constEnd())
        return;
    TSection& target = FSections[*it];
    const QString id = KeyId(target, key);
    if (!target.FirstEntry.contains(id))
        return;
    std::erase_if(target.Entries, [&](const TEntry& entry) { return KeyId(target, entry.Key) == id; });
    IndexEntries(target);
}

void TQelIniSections::EraseSection(const QString& section) {
    const auto it = FSectionIndex.constFind(SectionId(section));
    if (it == FSectionIndex.constEnd())
        return;
    FSections.erase(FSections.begin() + *it);
    // Later sections moved down one place, so every stored position is rebuilt.
    IndexSections();
}
