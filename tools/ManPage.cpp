/*
 * Builds a man(7) page as one roff string in FText. The constructor writes the .TH header and .nh,
 * and each later call appends its part at the end, so the page follows call order and Text returns
 * it whole. Caller text passes through Escape, and multi-line text also goes through Lines.
 */
#include "ManPage.h"

TManPage::TManPage(const QString& name, int section, const QString& source) : FName(name) {
    // .nh: paths and option names are never broken at a hyphen.
    FText = QStringLiteral(".TH \"%1\" %2 \"\" \"%3\" \"User Commands\"\n.nh\n")
                .arg(Escape(name.toUpper()), QString::number(section), Escape(source));
}

QString TManPage::Escape(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        // A backslash becomes \e and a hyphen becomes \-, so "a-b\c" gives "a\-b\ec" and roff
        // prints both characters as written.
        if (c == u'\\')
            escaped += QStringLiteral("\\e");
        else if (c == u'-')
            escaped += QStringLiteral("\\-");
        else if (c == u'"')
            escaped += QStringLiteral("\\(dq");
        else
            escaped += c;
    }
    return escaped;
}

// A line that starts with a dot or an apostrophe would be read as a request.
void TManPage::Lines(const QString& text) {
    for (const QString& line : text.split(u'\n')) {
        const QString escaped = Escape(line.trimmed());
        // A blank or whitespace-only line, including an empty text, becomes .sp instead of an
        // empty source line.
        if (escaped.isEmpty())
            FText += QStringLiteral(".sp\n");
        else
            FText +=
                (escaped.startsWith(u'.') || escaped.startsWith(u'\'') ? QStringLiteral("\\&") : QString()) +
                escaped + u'\n';
    }
}

void TManPage::Name(const QString& summary) {
    Section(QStringLiteral("NAME"));
    FText += Escape(FName + QStringLiteral(" - ") + summary) + u'\n';
}

void TManPage::Synopsis(const QStringList& forms) {
    Section(QStringLiteral("SYNOPSIS"));
    // .nf turns filling off so each form keeps its own output line; .fi turns it back on.
    FText += QStringLiteral(".nf\n");
    for (const QString& form : forms)
        FText += QStringLiteral("\\fB%1\\fR %2\n").arg(Escape(FName), Escape(form));
    FText += QStringLiteral(".fi\n");
}

void TManPage::Section(const QString& title) {
    FText += QStringLiteral(".SH \"%1\"\n").arg(Escape(title));
}

void TManPage::Paragraph(const QString& text) {
    FText += QStringLiteral(".PP\n");
    Lines(text);
}

void TManPage::Item(const QString& term, const QString& form, const QString& text) {
    // .TP takes the next source line, the term and form, as the tag and indents the lines after
    // it.
    FText += QStringLiteral(".TP\n\\fB%1\\fR").arg(Escape(term));
    if (!form.isEmpty())
        FText += u' ' + Escape(form);
    FText += u'\n';
    Lines(text);
}

void TManPage::BeginIndent() {
    FText += QStringLiteral(".RS\n");
}

void TManPage::EndIndent() {
    FText += QStringLiteral(".RE\n");
}

void TManPage::SeeAlso(const QStringList& pages) {
    QStringList refs;
    for (const QString& page : pages) {
        const qsizetype open = page.indexOf(u'(');
        // For "dnxcopy(1)" open is 7, giving a bold "dnxcopy" followed by a roman "(1)".
        refs << QStringLiteral("\\fB%1\\fR%2").arg(Escape(page.left(open)), Escape(page.mid(open)));
    }
    // Each reference sits on its own source line, and filling joins them into one comma-separated
    // output line.
    FText += refs.join(QStringLiteral(",\n")) + u'\n';
}
