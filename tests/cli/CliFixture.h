#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "TempDir.h"

inline const QByteArray Bom("\xEF\xBB\xBF");

struct TRun {
    int ExitCode;
    QByteArray Out;
    QByteArray Err;
};

// Runs the built tool with private settings and shared folders, so the user's own files
// neither change a result nor get touched.
class CliTest : public ::testing::Test {
protected:
    TTempDir FDir;

    TRun Run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DNXCOPY_USER_DIR", FDir.File("user"));
        env.insert("DNXCOPY_SHARED_DIR", FDir.File("shared"));
        p.setProcessEnvironment(env);
        p.start(DNX_CLI_PATH, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    static QByteArray Lines(const QList<QByteArray>& lines) {
        QByteArray text;
        for (const QByteArray& l : lines)
            text += l + "\r\n";
        return text;
    }
};
