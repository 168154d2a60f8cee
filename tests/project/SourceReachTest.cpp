#include "PlanFixture.h"

#include <QFile>

#include "HostTools.h"
#include "RawTree.h"

namespace {

// Source entries that text paths reach badly: names that are not UTF-8, paths past the limit.
class SourceReach : public TPlanTest {};

// A name that is not UTF-8 has no text of its own: it is left out with its bytes shown, never
// taken for its U+FFFD twin beside it, and the plan keeps a line for every destination's log.
TEST_F(SourceReach, NamesThatAreNotUtf8AreLeftOutWithTheirReason) {
    ASSERT_TRUE(WriteRawFile(Src(), {"a\xFF.mp3"}, "raw"));
    ASSERT_TRUE(WriteRawFile(Src(), {"a\xEF\xBF\xBD.mp3"}, "twin"));
    ASSERT_TRUE(WriteRawFile(Src(), {"Disc \xE9t\xE9", "01.mp3"}, "inside"));
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList{QString::fromUtf8("a\xEF\xBF\xBD.mp3")});
    EXPECT_EQ(FProject->FDuplicateCount, 0);
    EXPECT_EQ(FProject->SourceItem(0).SourcePath, Src(QString::fromUtf8("a\xEF\xBF\xBD.mp3")));
    const QStringList expected = {Src("a\\xFF.mp3: name is not valid UTF-8"),
                                  Src("Disc \\xE9t\\xE9: name is not valid UTF-8")};
    for (const QString& line : expected) {
        EXPECT_TRUE(Reported("Left out " + line)) << line.toStdString();
        EXPECT_TRUE(FProject->FLeftOutSources.contains("Left out " + line)) << line.toStdString();
    }
    EXPECT_EQ(FProject->FLeftOutSources.size(), 2);
}

// A file below a path longer than the system's limit is planned like any other.
TEST_F(SourceReach, FilesBelowPathsPastTheLimitArePlanned) {
    QList<QByteArray> deep;
    for (int i = 0; i < 24; ++i)
        deep << QByteArray(200, char('a' + i));
    deep << "deep.mp3";
    ASSERT_TRUE(WriteRawFile(Src(), deep, "deep content"));
    FDir.Write("src/top.mp3", "top");
    AddSpec({}, {});
    const QStringList planned = Build();
    RemoveRawTree(Src(QString::fromLatin1(deep.first())));
    ASSERT_EQ(planned.size(), 2) << planned.join('\n').toStdString();
    const QString path = QString::fromLatin1(deep.join('\\'));
    EXPECT_EQ(planned.last(), path);
    EXPECT_EQ(FProject->SourceItem(1).FileSize, 12);
    EXPECT_GT(FProject->SourceItem(1).SourcePath.toUtf8().size(), 4096);
    EXPECT_TRUE(FProject->FLeftOutSources.isEmpty());
}

// What the system will not let the scan read is left out with the system's reason, never passed
// over as empty or missing: no destination of the plan holds every source file.
TEST_F(SourceReach, WhatCannotBeReadIsLeftOutWithTheSystemsReason) {
    MakeFiles({"open.mp3", "secret.mp3", "Locked/inside.mp3", "Shut/inside.mp3"});
    const QFile::Permissions none{};
    const QFile::Permissions listOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(Src("secret.mp3"), none));
    ASSERT_TRUE(QFile::setPermissions(Src("Locked"), none));
    // Its names can be listed, but nothing in it reached.
    ASSERT_TRUE(QFile::setPermissions(Src("Shut"), listOnly));
    AddSpec({}, {});
    QStringList planned;
    {
        const TPermissionBitsHeld held;
        ASSERT_EQ(held.Failure(), QString());
        planned = Build();
    }
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const char* name : {"secret.mp3", "Locked", "Shut"})
        QFile::setPermissions(Src(name), all);

    EXPECT_EQ(planned, QStringList{"open.mp3"});
    const QStringList expected = {Src("Locked/: it cannot be read (Permission denied)"),
                                  Src("Shut/inside.mp3: it cannot be read (Permission denied)"),
                                  Src("secret.mp3: it cannot be read (Permission denied)")};
    for (const QString& line : expected) {
        EXPECT_TRUE(Reported("Left out " + line)) << line.toStdString();
        EXPECT_TRUE(FProject->FLeftOutSources.contains("Left out " + line)) << line.toStdString();
    }
    EXPECT_EQ(FProject->FLeftOutSources.size(), 3) << FProject->FLeftOutSources.join('\n').toStdString();
    for (const char* folder : {"Locked/", "Shut/"})
        EXPECT_FALSE(Reported("Nothing to copy in " + Src(folder))) << folder;
}

// A source the system will not let the plan reach is no missing source: the plan says why.
TEST_F(SourceReach, ASourceThatCannotBeReachedSaysWhy) {
    MakeFiles({"Inner/a.mp3"});
    FProject->AddFileSpec(Src("Inner"), {}, {});
    FProject->AddFileSpec(Src("Inner/*.mp3"), {}, {});
    ASSERT_TRUE(QFile::setPermissions(Src(), QFile::Permissions{}));
    {
        const TPermissionBitsHeld held;
        ASSERT_EQ(held.Failure(), QString());
        Build();
    }
    QFile::setPermissions(Src(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(FProject->FSourceErrorList,
              (QStringList{"Source " + Src("Inner/*.*") + " cannot be read: Permission denied",
                           "Source " + Src("Inner/*.mp3") + " cannot be read: Permission denied"}));
}

} // namespace
