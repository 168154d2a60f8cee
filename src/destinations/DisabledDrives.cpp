/*
 * Encodes a path list as one "|"-terminated string and decodes it back, escaping "%" and "|" so
 * that every path survives the round trip.
 */
#include "DisabledDrives.h"

QString JoinDisabledDrives(const QStringList& drives) {
    QString text;
    for (QString drive : drives)
        text += drive.replace(u'%', QStringLiteral("%25")).replace(u'|', QStringLiteral("%7C")) + u'|';
    return text;
}

QStringList SplitDisabledDrives(const QString& text) {
    QStringList drives;
    // Decoding "%7C" before "%25" keeps a literal "%7C", stored as "%257C", from turning into "|".
    for (QString drive : text.split(u'|', Qt::SkipEmptyParts))
        drives << drive.replace(QStringLiteral("%7C"), QStringLiteral("|"), Qt::CaseInsensitive)
                      .replace(QStringLiteral("%25"), QStringLiteral("%"));
    return drives;
}
