#pragma once

#include <QString>
#include <QStringList>

// A manual page in the man(7) macros, written from plain text: whatever a text holds (hyphens,
// backslashes, a line that starts with a dot) reaches the reader as it stands.
class TManPage {
public:
    TManPage(const QString& name, int section, const QString& source);

    // The NAME section: "name - summary".
    void Name(const QString& summary);
    // The SYNOPSIS section: one line per form, the program's name in bold.
    void Synopsis(const QStringList& forms);
    // A section heading, such as "DESCRIPTION".
    void Section(const QString& title);
    // A paragraph of filled text; line breaks in it are kept as breaks of the source only.
    void Paragraph(const QString& text);
    // A term in bold, an argument form after it in roman, and its text indented below.
    void Item(const QString& term, const QString& form, const QString& text);
    // Items between these two are indented one step further.
    void BeginIndent();
    void EndIndent();
    // A reference to another page, such as "dnxcopy(1)"; several make one comma-separated line.
    void SeeAlso(const QStringList& pages);

    QString Text() const { return FText; }

    // Text as roff reads it literally: escapes, hyphens as ASCII hyphens, no control lines.
    static QString Escape(const QString& text);

private:
    void Lines(const QString& text);

    QString FName;
    QString FText;
};
