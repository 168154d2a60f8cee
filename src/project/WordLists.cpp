/*
 * Lower-cases the text, blanks out . , ; | and joins the remaining words with ";".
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
