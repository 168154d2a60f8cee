#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Fuzz input as the readers meet it: text, lines, or a file in a private folder.

inline QString FuzzText(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QStringList FuzzLines(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return unified.split(u'\n');
}

// A private folder for the files of this process, removed when it ends normally.
inline QString FuzzFolder() {
    static const QTemporaryDir folder;
    return folder.path();
}

inline QString FuzzFile(const QString& name, const QByteArray& bytes) {
    const QString path = FuzzFolder() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}
