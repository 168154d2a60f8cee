/*
 * Turns a name into words worth reading aloud. SplitWords cuts the text at separator characters.
 * Each word is then kept or dropped by the two word lists and by its digits. A kept word loses its
 * leading zeros and is quoted when it holds a quote or a control character.
 */
#include "SpeakableText.h"

#include <algorithm>

#include <QStringList>
#include <QStringView>

namespace {

bool IsSeparator(QChar c) {
    static constexpr QStringView Separators = u" !#$()*-/=@[\\]^_{}~\r\n";
    return Separators.contains(c);
}

QStringList SplitWords(const QString& text) {
    QStringList words;
    QString word;
    // Runs of separators make no empty words. Characters such as '.' and ',' are not separators,
    // so "A--B" gives A and B while "3.5" stays one word.
    for (const QChar c : text) {
        if (!IsSeparator(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// One code unit at a time, so that the length never changes.
QString UpperUnits(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        c = c.toUpper();
    return result;
}

bool InWordList(const QString& word, const QString& upperList) {
    // Both sides are padded with spaces so that only whole entries match: the list "ab cd" becomes
    // " AB CD ", which holds " AB " but not " B ".
    return upperList.contains(u' ' + UpperUnits(word) + u' ');
}

bool HasAsciiDigit(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool HasAsciiLetter(const QString& word) {
    return std::any_of(word.begin(), word.end(),
                       [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
}

bool NeedsQuotes(const QString& entry) {
    return std::any_of(entry.begin(), entry.end(),
                       [](QChar c) { return c == u'"' || (c.unicode() >= 1 && c.unicode() <= 32); });
}

} // namespace

QString SpeakableString(const QString& text, const QString& whiteList, const QString& blackList) {
    QStringList words = SplitWords(text);
    const qsizetype n = words.size();
    const QString upperWhite = u' ' + UpperUnits(whiteList) + u' ';
    const QString upperBlack = u' ' + UpperUnits(blackList) + u' ';
    for (qsizetype i = 0; i < n; ++i) {
        QString& word = words[i];
        bool drop = false;
        if (n < 2 || InWordList(word, upperWhite))
            drop = false;
        else if (InWordList(word, upperBlack))
            drop = true;
        else if (HasAsciiDigit(word))
            drop = HasAsciiLetter(word) || (i == n - 1 && word.size() > 3);
        if (drop) {
            word.clear();
            continue;
        }
        // "007" becomes "7", while a lone "0" stays.
        while (word.size() >= 2 && word.front() == u'0')
            word.remove(0, 1);
        if (NeedsQuotes(word))
            word = u'"' + QString(word).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return words.join(u' ');
}
