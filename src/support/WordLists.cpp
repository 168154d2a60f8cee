/*
 * Turns a typed word list into its stored form and tests names against it. The test wraps both
 * list and word in ';', so "mp" does not match inside "mp3;wav"; only whole words match.
 */
#include "WordLists.h"

#include <QStringList>

QString NormalizeWordList(const QString& text) {
    QString s = text.toLower();
    for (QChar& c : s)
        if (QStringView(u".,;|").contains(c))
            c = u' ';
    return s.split(u' ', Qt::SkipEmptyParts).join(u';');
}

bool WordInList(const QString& name, const QString& list) {
    return WordInList(QStringView(name), list);
}

bool WordInList(QStringView name, const QString& list) {
    if (list.isEmpty())
        return true;
    if (list == u"0")
        return false;
    const QStringView word = name.startsWith(u'.') ? name.mid(1) : name;
    if (word.isEmpty())
        return false;
    return (u';' + list.toLower() + u';').contains(u';' + word.toString().toLower() + u';');
}
