#include <gtest/gtest.h>

#include <limits>

#include <QByteArray>
#include <QFile>

#include "ReadBackAhead.h"
#include "TempDir.h"

namespace {

constexpr qint64 FileBytes = 1000;

// Planned files of FileBytes in two folders; the items between them (0, 4) are folders, which
// the pass reads nothing of.
class ReadBackAheadTest : public testing::Test {
protected:
    ReadBackAheadTest() {
        for (const char* name : {"A/1.mp3", "A/2.mp3", "A/3.mp3", "B/5.mp3", "B/6.mp3"})
            FDir.Write(QString::fromLatin1(name), QByteArray(FileBytes, 'x'));
    }

    std::vector<TReadBackAhead::TFile> Files() const {
        return {{1, "A\\1.mp3", FileBytes},
                {2, "A\\2.mp3", FileBytes},
                {3, "A\\3.mp3", FileBytes},
                {5, "B\\5.mp3", FileBytes},
                {6, "B\\6.mp3", FileBytes}};
    }

    std::vector<int> PreparedItems(const TReadBackAhead& ahead) const {
        std::vector<int> items;
        for (int i = 0; i <= 7; ++i)
            if (ahead.AskedBytes(i) >= 0)
                items.push_back(i);
        return items;
    }

    TTempDir FDir;
    TDestinationDir FDest{FDir.Path()};
};

TEST_F(ReadBackAheadTest, PreparesFilesInOrderUntilTheWindowIsFull) {
    TReadBackAhead ahead(FDest, Files(), 2500);
    EXPECT_EQ(PreparedItems(ahead), std::vector<int>{});
    ahead.Reached(0);
    EXPECT_EQ(PreparedItems(ahead), (std::vector<int>{1, 2, 3}));
    ahead.Reached(1);
    EXPECT_EQ(PreparedItems(ahead), (std::vector<int>{1, 2, 3}));
    // Items 1 and 2 are behind the pass now: two more files fit.
    ahead.Reached(3);
    EXPECT_EQ(PreparedItems(ahead), (std::vector<int>{1, 2, 3, 5, 6}));
    ahead.Reached(7);
    EXPECT_EQ(PreparedItems(ahead), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(ahead.AskedBytes(5), std::numeric_limits<qint64>::max());
}

TEST_F(ReadBackAheadTest, TheFileThePassReadsIsPreparedHoweverBigItIs) {
    std::vector<TReadBackAhead::TFile> files = Files();
    for (TReadBackAhead::TFile& file : files)
        file.Bytes = 100 * FileBytes;
    TReadBackAhead ahead(FDest, files, FileBytes);
    ahead.Reached(2);
    EXPECT_EQ(PreparedItems(ahead), std::vector<int>{2});
    ahead.Reached(6);
    EXPECT_EQ(PreparedItems(ahead), (std::vector<int>{2, 6}));
    // Only the window's worth of a big file was asked for: the pass asks for the rest as it reads.
    EXPECT_EQ(ahead.AskedBytes(6), FileBytes);
}

// The pass reports such files itself; preparing goes on after them.
TEST_F(ReadBackAheadTest, FilesThatCannotBeReachedAreLeftUnprepared) {
    ASSERT_TRUE(QFile::remove(FDir.File("A/2.mp3")));
    FDir.Write("outside.mp3", "x");
    TReadBackAhead ahead(FDest,
                         {{1, "A\\1.mp3", FileBytes},
                          {2, "A\\2.mp3", FileBytes},
                          {3, "A\\..\\outside.mp3", FileBytes},
                          {4, "C\\4.mp3", FileBytes},
                          {5, "B\\5.mp3", FileBytes}},
                         10 * FileBytes);
    ahead.Reached(0);
    EXPECT_EQ(PreparedItems(ahead), (std::vector<int>{1, 5}));
}

} // namespace
