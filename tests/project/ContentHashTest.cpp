/*
 * Tests the content hashes used to verify copies. The free tests check each method against fixed
 * values, both in memory and from files, across any split into pieces and over a requested byte
 * range. The fixture's tests check how much of a file the project compares for each verify option,
 * and that concurrent callers share one computation whose result is cached. They also check that a
 * failed computation leaves nothing cached or locked.
 */
#include <atomic>
#include <chrono>
#include <latch>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "FileHash.h"
#include "MurmurHash3.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

// Fixed-seed xorshift bytes, so every run, method and piece split hashes the same data without
// storing it.
QByteArray PatternBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

// A single Update with the whole buffer is the reference that split and file hashes are compared
// against.
QString HashInMemory(int method, const QByteArray& bytes) {
    const auto hasher = CreateContentHasher(method);
    hasher->Update(bytes.constData(), bytes.size());
    return hasher->Final();
}

TEST(FileHash, MethodsGiveTheirReferenceValues) {
    // Method 3 is MD5, as the QCryptographicHash comparison below confirms, and methods 7 and -1
    // give its value for "abc". Method 2 gives all zeros for empty input. Each vector must hash
    // the same in memory and through a file.
    const struct {
        int method;
        const char* input;
        const char* expected;
    } cases[] = {
        {0, "", "02CC5D05"},
        {0, "a", "550D7456"},
        {0, "abc", "32D153FF"},
        {1, "", "EF46DB3751D8E999"},
        {1, "a", "D24EC4F1A98C6E5B"},
        {1, "abc", "44BC2CF5AD770999"},
        {2, "", "00000000000000000000000000000000"},
        {3, "", "D41D8CD98F00B204E9800998ECF8427E"},
        {3, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {3, "The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        {7, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {-1, "abc", "900150983CD24FB0D6963F7D28E17F72"},
    };
    const TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " '" << c.input << "'");
        EXPECT_EQ(HashInMemory(c.method, c.input), c.expected);
        // The file is rewritten for each case, so each file hash sees only that input.
        const QString file = dir.Write("vector.bin", c.input);
        EXPECT_EQ(HashFileContent(file, -1, c.method), c.expected);
    }
}

// The reference check of the algorithm: hash keys 0, 0 1, 0 1 2, ... with seeds 256 down to 1,
// then hash the concatenated results with seed 0; the first word must be B3ECE62A.
TEST(FileHash, MurmurHash3PassesItsVerificationValue) {
    // Key i holds i bytes and is hashed with seed 256 - i. Its four words are stored lowest byte
    // first, 16 bytes per key.
    unsigned char key[256];
    unsigned char hashes[16 * 256];
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<unsigned char>(i);
        TMurmurHash3x86_128 hash(256 - i);
        hash.Update(key, i);
        const auto words = hash.Final();
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                hashes[i * 16 + w * 4 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
    }
    TMurmurHash3x86_128 total(0);
    total.Update(hashes, sizeof hashes);
    EXPECT_EQ(total.Final()[0], 0xB3ECE62Au);
}

// Inputs long enough for the hash to take its blocks in runs, with an odd number of blocks and a
// tail; the expected values come from a separate model of the published algorithm.
TEST(FileHash, MurmurHash3OfLongInputs) {
    const struct {
        qsizetype size;
        const char* expected;
    } cases[] = {
        {2101, "71FE2BC23857F329E8A68169B2C6F62C"},
        {4144, "FB55EC1FCE15D5D2534CD00636A1BAAC"},
    };
    // 2101 bytes are 131 blocks of 16 plus a 5-byte tail, and 4144 bytes are exactly 259 blocks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(HashInMemory(2, PatternBytes(c.size)), c.expected);
    }
}

TEST(FileHash, MurmurHash3TextIsTheFourWordsMostSignificantFirst) {
    const QByteArray bytes = PatternBytes(37);
    TMurmurHash3x86_128 hash;
    hash.Update(bytes.constData(), size_t(bytes.size()));
    QString expected;
    // Each word becomes eight zero-padded upper-case hex digits, first word first, giving 32
    // characters.
    for (const auto word : hash.Final())
        expected += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(HashInMemory(2, bytes), expected);
}

TEST(FileHash, PiecesOfAnySizeGiveTheWholeResult) {
    const QByteArray bytes = PatternBytes(1000);
    // Sizes below, at and above 16 bytes repeat until the 1000 bytes run out, so pieces start and
    // end at varied offsets within a block.
    const int pieces[] = {1, 7, 15, 16, 17, 3, 33, 64, 5, 100};
    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE(method);
        const auto hasher = CreateContentHasher(method);
        qsizetype at = 0;
        for (int i = 0; at < bytes.size(); ++i) {
            // The last piece is cut to what remains.
            const qsizetype size = std::min<qsizetype>(pieces[i % std::size(pieces)], bytes.size() - at);
            hasher->Update(bytes.constData() + at, size);
            at += size;
        }
        EXPECT_EQ(hasher->Final(), HashInMemory(method, bytes));
    }
}

TEST(FileHash, FilesLargerThanOneReadAreStreamedOverTheAskedRange) {
    const TTempDir dir;
    const QByteArray bytes = PatternBytes(5 * 512 * 1024 + 7);
    const QString file = dir.Write("large.bin", bytes);
    // The file is 2621447 bytes. The counts are the whole file (-1), its exact size, a count past
    // the end (which, like bytes.left, covers the whole file), 1048583 (1 MiB plus 7), 4096, and
    // 0, which hashes no bytes.
    const qint64 counts[] = {-1, qint64(bytes.size()), qint64(bytes.size()) + 100, 1048583, 4096, 0};
    for (int method = 0; method <= 3; ++method) {
        for (const qint64 count : counts) {
            SCOPED_TRACE(testing::Message() << "method " << method << " count " << count);
            const QByteArray range = count < 0 ? bytes : bytes.left(count);
            EXPECT_EQ(HashFileContent(file, count, method), HashInMemory(method, range));
        }
    }
    EXPECT_EQ(
        HashFileContent(file, -1, 3),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper()));
}

TEST(FileHash, UnreadableFilesThrowWithTheSystemError) {
    const TTempDir dir;
    try {
        HashFileContent(dir.File("missing.bin"), -1, 3);
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        // A missing file reports ENOENT and a directory EISDIR, as the system error code.
        EXPECT_EQ(e.code().value(), ENOENT);
    }
    try {
        HashFileContent(dir.Path(), -1, 0);
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EISDIR);
    }
}

class ContentHashTest : public testing::Test {
protected:
    // Adds a planned entry for a new source file of the given bytes and returns its index.
    int AddSource(const QString& name, const QByteArray& bytes) {
        const QString path = FDir.Write(name, bytes);
        FProject.FSourceList.push_back(
            std::make_unique<TSourceRec>(0, path, name, bytes.size(), 0, "", false, false));
        return int(FProject.FSourceList.size()) - 1;
    }

    TTempDir FDir;
    TVelmoProject FProject{"Hashing"};
};

TEST_F(ContentHashTest, ComparedAmountFollowsTheProjectOptionAndTheFileSize) {
    // Verify 0 compares nothing, 1 the first 4096 bytes and 2 the first 524288, or less if the
    // file is smaller: 1000 gives 1000 and 600000 gives 524288. 3 and out-of-range values give -1
    // for the whole file. Only 1 and 2 name their limit, even for an empty file.
    const struct {
        int verify;
        qint64 size, expected;
        const char* explain;
    } cases[] = {
        {0, 10000, 0, ""},
        {1, 1000, 1000, " in first 4KB"},
        {1, 10000, 4096, " in first 4KB"},
        {2, 10000, 10000, " in first 512KB"},
        {2, 600000, 524288, " in first 512KB"},
        {3, 10000, -1, ""},
        {9, 10000, -1, ""},
        {-2, 10000, -1, ""},
        {1, 0, 0, " in first 4KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.verify << " " << c.size);
        // One source per case, so index 0 always has the case's size.
        FProject.FSourceList.clear();
        FProject.FSourceList.push_back(
            std::make_unique<TSourceRec>(0, "/s", "s", c.size, 0, "", false, false));
        FProject.FVerifyFileHash = c.verify;
        EXPECT_EQ(FProject.BytesToCompare(0), c.expected);
        EXPECT_EQ(FProject.BytesExplain(), c.explain);
    }
}

TEST_F(ContentHashTest, DestinationHashCoversOnlyTheComparedBytes) {
    const QByteArray source = PatternBytes(10000);
    const int index = AddSource("source.bin", source);
    QByteArray lateChange = source;
    // Byte 5000 lies past the 4096 bytes that level 1 compares, while byte 100 lies inside them.
    // So only the early change alters the level-1 hash, while at level 3 both changes do.
    lateChange[5000] = char(lateChange[5000] ^ 1);
    QByteArray earlyChange = source;
    earlyChange[100] = char(earlyChange[100] ^ 1);
    const QString late = FDir.Write("late.bin", lateChange);
    const QString early = FDir.Write("early.bin", earlyChange);

    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE(method);
        FProject.FHashMethod = method;
        FProject.FVerifyFileHash = 1;
        EXPECT_EQ(FProject.CalcSourceFileHash(index), HashInMemory(method, source.left(4096)));
        EXPECT_EQ(FProject.CalcFileHash(index, late), FProject.CalcSourceFileHash(index));
        EXPECT_NE(FProject.CalcFileHash(index, early), FProject.CalcSourceFileHash(index));
        FProject.FVerifyFileHash = 3;
        EXPECT_EQ(FProject.CalcSourceFileHash(index), HashInMemory(method, source));
        EXPECT_NE(FProject.CalcFileHash(index, late), FProject.CalcSourceFileHash(index));
    }
}

TEST_F(ContentHashTest, ConcurrentCallersShareOneComputation) {
    const QByteArray source = PatternBytes(70000);
    const int index = AddSource("shared.bin", source);
    FProject.FVerifyFileHash = 3;
    FProject.FHashMethod = 2;
    std::atomic<int> computations = 0;
    // The hook runs once per actual computation, so its count shows how many callers really hashed
    // the file.
    FProject.FOnHashSource = [&](int) {
        ++computations;
        // Keeps the first computation running while the other callers arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };

    constexpr int Callers = 8;
    // The latch releases all eight threads together, so their calls overlap.
    std::latch start(Callers);
    std::vector<QString> results(Callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < Callers; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[size_t(i)] = FProject.GetSourceFileHash(index);
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(computations, 1);
    for (const QString& result : results)
        EXPECT_EQ(result, HashInMemory(2, source));
    // Later calls take the cached text, even when the source has changed meanwhile.
    FDir.Write("shared.bin", PatternBytes(10));
    EXPECT_EQ(FProject.GetSourceFileHash(index), HashInMemory(2, source));
    EXPECT_EQ(computations, 1);
}

TEST_F(ContentHashTest, NothingToCompareGivesAnEmptyHash) {
    const int index = AddSource("none.bin", PatternBytes(100));
    int computations = 0;
    FProject.FOnHashSource = [&](int) { ++computations; };
    // Verify 0 gives "" without hashing. Indexes -1 and 1 lie outside the one-entry list and also
    // give "" instead of throwing, and the record's FileHash stays empty.
    FProject.FVerifyFileHash = 0;
    EXPECT_EQ(FProject.GetSourceFileHash(index), "");
    FProject.FVerifyFileHash = 3;
    EXPECT_EQ(FProject.GetSourceFileHash(-1), "");
    EXPECT_EQ(FProject.GetSourceFileHash(1), "");
    EXPECT_EQ(computations, 0);
    EXPECT_EQ(FProject.SourceItem(index).FileHash, "");
}

TEST_F(ContentHashTest, FailedSourceHashIsRetriedLater) {
    const int index = AddSource("late.bin", PatternBytes(100));
    // The source is deleted, so the first hash fails.
    TSourceRec& item = FProject.SourceItem(index);
    QFile::remove(item.SourcePath);
    FProject.FVerifyFileHash = 3;
    FProject.FHashMethod = 0;
    EXPECT_THROW(FProject.GetSourceFileHash(index), std::system_error);
    EXPECT_EQ(item.FileHash, "");
    // The record lock must not stay held after the throw; tryLock succeeding shows it is free.
    ASSERT_TRUE(item.RecordLock.tryLock());
    item.RecordLock.unlock();

    // Once the file exists again the hash succeeds and is stored on the record.
    FDir.Write("late.bin", PatternBytes(100));
    EXPECT_EQ(FProject.GetSourceFileHash(index), HashInMemory(0, PatternBytes(100)));
    EXPECT_EQ(item.FileHash, HashInMemory(0, PatternBytes(100)));
}

} // namespace
