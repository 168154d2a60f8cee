/*
 * Builds the zero-padded numbers put on planned folders and file names, so that sorting by name
 * follows the planned order. Folder and file numbering both strip an earlier prefix first, then
 * add digits in the chosen style.
 */
#include "SequenceNumbers.h"

#include "ProjectPaths.h"
#include "TargetPaths.h"

namespace {
int IntegerOrZero(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}
} // namespace

QString Pad3(int n) {
    return QString::number(n).rightJustified(3, u'0');
}

int AdvanceSequence(int n) {
    return (n + 1) % 1000;
}

QString SequenceDigits(int d1, int d2, int d3, int n) {
    QString digits;
    if (d1 > 0) {
        digits = Pad3(d1);
        if (d2 > 0) {
            digits += Pad3(d2);
            if (d3 > 0)
                digits += Pad3(d3);
        }
    }
    return digits + Pad3(n);
}

// "001002_Song" gives "Song"; "000000_Song" and "12ab56_Song" stay unchanged, since their first
// six characters do not read as a number above 0.
QString StripSequencePrefix(const QString& s) {
    if (s.size() < 7 || s[6] != u'_')
        return s;
    return IntegerOrZero(s.left(6)) > 0 ? s.mid(7) : s;
}

// Two exhausted paths end the walk: without that stop identical folders would never finish.
int FolderChangeLevel(const QString& prev, const QString& cur) {
    QString p = prev;
    QString c = cur;
    int level = 0;
    while (!p.isEmpty() || !c.isEmpty()) {
        const QString a = TakeFirstComponent(p);
        const QString b = TakeFirstComponent(c);
        if (a != b)
            return IntegerOrZero(a) > IntegerOrZero(b) ? level - 1 : level;
        ++level;
    }
    return level;
}

QString NumberFolderPath(int d1, int d2, int d3, const QString& path, const TSequenceStyle& style) {
    QString rest = StripSequencePrefix(path);
    // Example: d1=3 and d2=0 give one level, so in "Rock\Live" the first component becomes
    // "003_Rock" with Before, or "003000" with SixDigit alone, and "Live" keeps its name.
    const int levels = d1 <= 0 ? 0 : d2 <= 0 ? 1 : d3 > 0 ? 3 : 2;
    const int ids[] = {d1, d2, d3};
    QString result;
    for (int i = 0; i < levels && !rest.isEmpty(); ++i) {
        const QString component = TakeFirstComponent(rest);
        QString digits = Pad3(ids[i]);
        if (style.SixDigit)
            digits += QStringLiteral("000");
        const QString numbered = style.Before && !component.isEmpty() ? digits + u'_' + component : digits;
        result = JoinTargetPath(result, numbered) + TargetSep;
    }
    return JoinTargetPath(result, rest);
}

QString NumberFileName(int d1, int d2, int d3, int n, const QString& name, const TSequenceStyle& style) {
    const QString stripped = StripSequencePrefix(name);
    const QString digits = style.SixDigit ? SequenceDigits(d1, d2, d3, n) : Pad3(n);
    return style.Before ? digits + u'_' + stripped : digits + TargetExtOf(stripped);
}
