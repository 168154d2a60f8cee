/*
 * Gives each test a private temporary folder. Write stops the whole run when it cannot write, and
 * Read gives an empty array when the file cannot be opened.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTempDir::TTempDir() = default;

QString TTempDir::File(const QString& name) const { return FDir.filePath(name); }

QString TTempDir::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = File(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // qFatal aborts, so a caller never gets back the path of an unwritten file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QByteArray TTempDir::Read(const QString& name) const {
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
