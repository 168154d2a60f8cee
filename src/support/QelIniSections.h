#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The section and entry lines of an INI text, in their order of creation. Section names
// compare without regard to letter case; so do keys, except in sections marked as exact.
// A key may occur more than once in a section: every entry is kept, look-ups find the first.
// Plain data: no file access, not synchronised.
class TQelIniSections {
public:
    // Replaces everything by the lines read as INI text.
    void Parse(const QStringList& lines);
    // "[name]", its entry lines and one empty line, for each section.
    QStringList Lines() const;

    void SetExactKeys(const QString& section);

    bool HasSection(const QString& section) const;
    QStringList SectionNames() const;
    QStringList Keys(const QString& section) const;
    // Entry lines as key=value (a key read without "=" stays bare).
    QStringList EntryLines(const QString& section) const;
    std::optional<QString> Value(const QString& section, const QString& key) const;

    // Replaces the first entry's value or appends an entry, creating the section if needed.
    void Write(const QString& section, const QString& key, const QString& value);
    // Writes an entry line as key and value; empty and comment lines are skipped.
    void WriteLine(const QString& section, const QString& line);
    // Removes every entry of the key.
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

private:
    struct TEntry {
        QString Key;
        QString Value;
        bool HasSeparator = true;
    };
    struct TSection {
        QString Name;
        bool Exact = false;
        std::vector<TEntry> Entries;
        QHash<QString, int> FirstEntry;
    };

    static QString SectionId(const QString& name);
    static QString KeyId(const TSection& section, const QString& key);
    static void IndexEntries(TSection& section);
    const TSection* Find(const QString& section) const;
    TSection& FindOrAdd(const QString& section);
    void IndexSections();
    static void Append(TSection& section, TEntry entry);

    std::vector<TSection> FSections;
    QHash<QString, int> FSectionIndex;
    QSet<QString> FExactSections;
};
