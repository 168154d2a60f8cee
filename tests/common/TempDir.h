#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test, removed with its content when the test ends.
class TTempDir {
public:
    TTempDir();
    QString Path() const { return FDir.path(); }
    // Full path of a name inside the folder.
    QString File(const QString& name) const;
    // Writes bytes to a file inside the folder (creating subfolders) and returns its full path.
    QString Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir FDir;
};
