#include "PlanFixture.h"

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

} // namespace
