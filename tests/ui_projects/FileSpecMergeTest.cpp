/*
 * Checks CommonWildcard, which joins two names into their common beginning plus "*". It then
 * checks MergeFileSpecQueue, which folds a queue of chosen files into one wildcard spec only when
 * that wildcard matches exactly those files. Last, it checks how TFileSpecQueue orders and
 * deduplicates paths.
 */
#include <gtest/gtest.h>

#include "FileSpecMerge.h"
#include "QtPrinters.h"
#include "TempDir.h"

TEST(CommonWildcard, KeepsTheCommonBeginning) {
    struct TCase {
        const char* A;
        const char* B;
        const char* Expected;
    };
    // The comparison ignores case and keeps the first name's spelling. Names equal up to case get
    // no star, and no common beginning gives a bare "*", or ".*" when only the dot is shared.
    const TCase cases[] = {
        {"Track01", "track01", "Track01"},
        {"Track01", "Track12", "Track*"},
        {"Track", "Trackless", "Track*"},
        {"abc", "xyz", "*"},
        {".mp3", ".MP3", ".mp3"},
        {".mp3", ".wav", ".*"},
        {"", "a", "*"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CommonWildcard(QString::fromUtf8(c.A), QString::fromUtf8(c.B)),
                  QString::fromUtf8(c.Expected))
            << c.A << " / " << c.B;
}

// Twelve tracks, a cover that "Track*.mp3" does not match, and a same-named track in another
// folder.
class MergeQueue : public ::testing::Test {
protected:
    MergeQueue() {
        for (int i = 1; i <= 12; ++i)
            Tracks << FDir.Write(QStringLiteral("album/Track%1.mp3").arg(i, 2, 10, QChar(u'0')), "x");
        FDir.Write(QStringLiteral("album/cover.jpg"), "x");
        FDir.Write(QStringLiteral("other/Track01.mp3"), "x");
    }
    QStringList Queue(const QStringList& paths) {
        TFileSpecQueue queue;
        for (const QString& p : paths)
            queue.Add(p);
        return queue.Paths();
    }
    TTempDir FDir;
    QStringList Tracks;
};

TEST_F(MergeQueue, AllFilesAWildcardNamesBecomeOneSpec) {
    EXPECT_EQ(MergeFileSpecQueue(Queue(Tracks), QString()),
              QStringList{FDir.File(QStringLiteral("album/Track*.mp3"))});
}

TEST_F(MergeQueue, ASelectionShortOfTheWildcardStaysFileByFile) {
    // "Track*.mp3" would also pull in Track12, so the eleven stay separate.
    const QStringList eleven = Tracks.mid(0, 11);
    EXPECT_EQ(MergeFileSpecQueue(Queue(eleven), QString()), eleven);
}

TEST_F(MergeQueue, FilesOfTwoFoldersAreNeverMerged) {
    const QStringList both{Tracks.first(), FDir.File(QStringLiteral("other/Track01.mp3"))};
    // The expected list is the queue's own sorted order, not the input order.
    EXPECT_EQ(MergeFileSpecQueue(Queue(both), QString()), Queue(both));
}

TEST_F(MergeQueue, ASinglePathStaysAsItIs) {
    const QStringList one{FDir.File(QStringLiteral("album"))};
    EXPECT_EQ(MergeFileSpecQueue(one, QString()), one);
}

TEST_F(MergeQueue, RelativeFoldersAreCountedFromTheProjectFolder) {
    QStringList relative;
    for (int i = 1; i <= 12; ++i)
        relative << QStringLiteral("album/Track%1.mp3").arg(i, 2, 10, QChar(u'0'));
    // Relative names are looked up under the project folder; resolved under "other", the wildcard
    // does not match the twelve, so nothing merges.
    EXPECT_EQ(MergeFileSpecQueue(Queue(relative), FDir.Path()),
              QStringList{QStringLiteral("album/Track*.mp3")});
    EXPECT_EQ(MergeFileSpecQueue(Queue(relative), FDir.File(QStringLiteral("other"))), Queue(relative));
}

TEST(FileSpecQueue, SortsRegardlessOfCaseAndKeepsEachPathOnce) {
    TFileSpecQueue queue;
    // "/B/two.mp3" equals "/b/Two.mp3" up to case, so only the first added stays.
    for (const char* p : {"/b/Two.mp3", "/a/one.mp3", "/B/two.mp3", "/a/Three.mp3"})
        queue.Add(QString::fromUtf8(p));
    EXPECT_EQ(queue.Paths(), (QStringList{QStringLiteral("/a/one.mp3"), QStringLiteral("/a/Three.mp3"),
                                          QStringLiteral("/b/Two.mp3")}));
}
