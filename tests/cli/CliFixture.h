#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "HostTools.h"
#include "TempDir.h"

inline const QByteArray Bom("\xEF\xBB\xBF");

struct TRun {
    int ExitCode;
    QByteArray Out;
    QByteArray Err;
};

// Everything below a folder, except the given subfolders: each entry's kind, link target and
// content, one sorted line each, so that any write, deletion or new entry shows.
inline std::string Snapshot(const QString& folder, const QStringList& except) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        bool skipped = false;
        for (const QString& e : except)
            skipped = skipped || path == e || path.startsWith(e + '/');
        if (skipped)
            continue;
        const QFileInfo info(path);
        QByteArray value;
        if (info.isSymLink()) {
            value = "link " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            value = "folder";
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            value = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        entries << QDir(folder).relativeFilePath(path) + ": " + value;
    }
    entries.sort();
    return entries.join('\n').toStdString();
}

// Runs the built tool with private settings and shared folders, so the user's own files
// neither change a result nor get touched.
class CliTest : public ::testing::Test {
protected:
    TTempDir FDir;
    // A program and its arguments that start the tool, such as one that takes rights away; none:
    // the tool starts itself.
    QStringList FLauncher;

    // adjust may change the environment the tool runs in.
    TRun Run(const QStringList& args, const std::function<void(QProcessEnvironment&)>& adjust = {}) {
        QProcess p;
        p.setProcessEnvironment(Environment(adjust));
        if (FLauncher.isEmpty())
            p.start(DNX_CLI_PATH, args);
        else
            p.start(FLauncher.first(), FLauncher.mid(1) + QStringList{DNX_CLI_PATH} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    // Runs the tool held to the permission bits of files, as any user is, even when the tests run
    // as root.
    TRun RunHeldToPermissionBits(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(Environment({}));
        p.start("setpriv", WithPermissionBitsHeld(DNX_CLI_PATH, args));
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    QProcessEnvironment Environment(const std::function<void(QProcessEnvironment&)>& adjust) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DNXCOPY_USER_DIR", FDir.File("user"));
        env.insert("DNXCOPY_SHARED_DIR", FDir.File("shared"));
        if (adjust)
            adjust(env);
        return env;
    }

    // Changes one byte of a file at the offset, its size and modification time kept.
    static void ChangeByteKeepingTime(const QString& file, qint64 offset) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        const QDateTime time = f.fileTime(QFileDevice::FileModificationTime);
        f.seek(offset);
        f.write("x");
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // The state the final table of copy or verify gives a destination.
    static QString TableState(const TRun& r, const QString& dest) {
        for (const QString& line : QString::fromUtf8(r.Out).split('\n'))
            if (line.startsWith(dest + ' '))
                return line.mid(dest.size()).simplified().section(' ', 0, 0);
        return {};
    }

    static QByteArray Lines(const QList<QByteArray>& lines) {
        QByteArray text;
        for (const QByteArray& l : lines)
            text += l + "\r\n";
        return text;
    }
};
