#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Trees whose names are bytes, not text (names that are not UTF-8) and whose paths may run past
// the system's limit: every call walks open folder handles, never a whole path.

// Writes a file below root at the given components (folders made as needed).
bool WriteRawFile(const QString& root, const QList<QByteArray>& components, const QByteArray& bytes);
// Every file and folder below root by its relative path in bytes ("a/b"); folders end with "/"
// and hold no bytes. Links are listed as "-> target".
QMap<QByteArray, QByteArray> ReadRawTree(const QString& root);
// Removes root and everything below it, however deep.
void RemoveRawTree(const QString& root);
