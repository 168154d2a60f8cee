#pragma once

#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "QelDateTime.h"

// Raised by UpdateFile when the store cannot be written to its file.
class EQelIniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file held wholly in memory: sections and keys keep their order of creation and are
// compared without regard to letter case; text is UTF-8. It knows whether it was changed since
// it was read or last written, writes itself back when destroyed (silently giving up on
// errors), and may consult an owned alternate file for values it lacks.
// Not synchronised: one thread writes; concurrent const reads are safe.
class TQelIniFile {
public:
    // Reads the whole file; a missing or unreadable file gives an empty store.
    explicit TQelIniFile(const QString& fileName);
    // A store filled from lines of text in INI form and bound to the given file name ("" = none).
    TQelIniFile(const QStringList& lines, const QString& fileName);
    virtual ~TQelIniFile();

    TQelIniFile(const TQelIniFile&) = delete;
    TQelIniFile& operator=(const TQelIniFile&) = delete;

    QString FileName() const;
    bool Modified() const;
    // Takes ownership of the alternate file (nullptr removes it).
    void SetAltFile(std::unique_ptr<TQelIniFile> altFile);
    TQelIniFile* AltFile() const;

    // The text form: every section's "[name]" line, its key=value lines, one empty line after it.
    QStringList GetStrings() const;
    // Replaces the whole content by the lines (same reading rules as a file); sets Modified.
    void SetStrings(const QStringList& lines);

    // This file only.
    bool SectionExists(const QString& section) const;
    QStringList ReadSections() const;
    // Keys of a section in order; this file only.
    QStringList ReadSection(const QString& section) const;
    // This file or the alternate file.
    bool ValueExists(const QString& section, const QString& key) const;

    // Readers: with an alternate file, useAlt = false reads this file first, true the alternate
    // file first. Missing or malformed values give the default.
    QString ReadString(const QString& section, const QString& key, const QString& def,
                       bool useAlt = false) const;
    int ReadInteger(const QString& section, const QString& key, int def, bool useAlt = false) const;
    bool ReadBool(const QString& section, const QString& key, bool def, bool useAlt = false) const;
    double ReadFloat(const QString& section, const QString& key, double def, bool useAlt = false) const;
    TDateTime ReadDate(const QString& section, const QString& key, TDateTime def, bool useAlt = false) const;
    TDateTime ReadDateTime(const QString& section, const QString& key, TDateTime def,
                           bool useAlt = false) const;
    TDateTime ReadTime(const QString& section, const QString& key, TDateTime def, bool useAlt = false) const;
    // Bytes written by WriteBinaryStream; empty when missing or malformed.
    QByteArray ReadBinaryStream(const QString& section, const QString& key, bool useAlt = false) const;
    // One "|"-separated field of the value: 0 whole, n > 0 n-th from the left, -n from the right.
    QString ReadPartString(const QString& section, const QString& key, const QString& def, int part,
                           bool useAlt = false) const;
    // All key=value lines of the section, taken from the file that has the section.
    QStringList ReadSectionValues(const QString& section, bool useAlt = false) const;

    // Writers change memory only and set Modified; an existing key keeps its place.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteDate(const QString& section, const QString& key, TDateTime value);
    void WriteDateTime(const QString& section, const QString& key, TDateTime value);
    void WriteTime(const QString& section, const QString& key, TDateTime value);
    void WriteBinaryStream(const QString& section, const QString& key, const QByteArray& value);
    // Writes without setting Modified: a value for this run only.
    void WriteTempString(const QString& section, const QString& key, const QString& value);
    // Erases the section, then writes every name=value line of the list.
    void WriteSection(const QString& section, const QStringList& lines);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Writes the whole store atomically (UTF-8 with signature, CR LF) and clears Modified;
    // throws EQelIniFileError when that fails, leaving the file on disk as it was.
    void UpdateFile();
    // UpdateFile, ignoring every error; false when the file was not written.
    bool UpdateFileIfPossible();

    // Keys of this section compare exactly (letter case matters); other sections ignore case.
    // Affects look-ups and writes from now on; reading keeps every line as it stands.
    void SetExactKeys(const QString& section);

    // Clears Modified without writing (a store the program must never write back).
    void ClearModified();

private:
    struct TData;
    std::unique_ptr<TData> d;
};
