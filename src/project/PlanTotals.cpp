/*
 * Builds the totals line from translated count messages. It starts with the files text, combined
 * with folders through message 1650 when the folders text is not empty. Sizes follow in
 * parentheses when either size is above 0. Duplicates and excluded counts above 0 come last,
 * marked when Highlight is set, joined by ", " and placed in message 1652.
 */
#include "PlanTotals.h"

#include "QelStrings.h"
#include "QelTranslate.h"

namespace {
QString Marked(const QString& text, bool highlight) {
    // Dark red bold HTML. It is used only when Highlight is set, since the plain-text logs take
    // the texts unmarked.
    return highlight ? QStringLiteral("<font color=\"#a00000\"><b>") + text + QStringLiteral("</b></font>")
                     : text;
}
} // namespace

QString PlanTotalsText(int Files, int Folders, int Duplicates, int Excluded, qint64 Size, qint64 Size2,
                       bool Highlight, bool AltLang) {
    const QString files = GetCountMesg(Files, 1640, 1641, AltLang);
    const QString folders = GetCountMesgOrEmpty(Folders, 1642, 1643, AltLang);
    QString result = folders.isEmpty() ? files : FormatMesg(1650, {files, folders}, AltLang);
    if (Size > 0 || Size2 > 0) {
        // With Size2 at or below 0 only Size is shown; otherwise message 1651 combines both sizes,
        // as in "Size of Size2".
        const QString sizes =
            Size2 <= 0 ? SizeText(Size) : FormatMesg(1651, {SizeText(Size), SizeText(Size2)}, AltLang);
        result += QStringLiteral(" (") + sizes + u')';
    }
    const QString duplicates =
        Duplicates > 0 ? Marked(GetCountMesg(Duplicates, 1648, 1649, AltLang), Highlight) : QString();
    const QString excluded =
        Excluded > 0 ? Marked(GetCountMesg(Excluded, 1653, 1654, AltLang), Highlight) : QString();
    // Each of the two texts is empty when its count is 0, so only the counts above 0 appear inside
    // message 1652.
    if (Duplicates > 0 || Excluded > 0)
        result += u' ' + FormatMesg(1652, {AppendWithSeparator(duplicates, QStringLiteral(", "), excluded)},
                                    AltLang);
    return result;
}
