/*
 * Table-driven tests for the drive and media text helpers; each row's input is streamed into the
 * failure message, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include "DriveUtils.h"

TEST(DriveTexts, DriveTypeNames) {
    // Codes outside 2 to 6, including 0, 1 and the largest quint16, are expected to give
    // "UNKNOWN".
    const std::pair<quint16, const char*> cases[] = {{0, "UNKNOWN"}, {1, "UNKNOWN"}, {2, "REMOVABLE"},
                                                     {3, "FIXED"},   {4, "REMOTE"},  {5, "CD-ROM"},
                                                     {6, "RAMDisk"}, {7, "UNKNOWN"}, {65535, "UNKNOWN"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(DriveTypeName(code), QString::fromUtf8(text)) << code;
}

TEST(MediaFiles, AudioAndVideoByExtension) {
    // Rows expect extensions to match regardless of case, and only after the last slash or
    // backslash.
    struct {
        const char* Name;
        bool Audio, Video;
    } const cases[] = {{"Track 01.MP3", true, false},
                       {"clip.mkv", false, true},
                       {"both.3g2", true, true},
                       {"song.flac", true, false},
                       {"movie.webm", false, true},
                       {"notes.txt", false, false},
                       {"noextension", false, false},
                       {"album.mp3/cover", false, false},
                       {R"(album.wav\cover)", false, false}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(IsAudioFile(name), c.Audio) << c.Name;
        EXPECT_EQ(IsVideoFile(name), c.Video) << c.Name;
        // Media means audio or video; "3g2" is the row that counts as both.
        EXPECT_EQ(IsMediaFile(name), c.Audio || c.Video) << c.Name;
    }
}

TEST(SizeOnDisk, RoundsUpToWholeClusters) {
    // This size exceeds the 32-bit range, so the rounding must stay in 64-bit arithmetic.
    const qint64 fiveGiB = 5LL << 30;
    // Zero size or zero cluster returns the size unchanged; otherwise the size rounds up to whole
    // clusters, e.g. 4097 on 4096-byte clusters gives 8192.
    const std::tuple<qint64, qint64, qint64> cases[] = {{0, 4096, 0},
                                                        {1, 4096, 4096},
                                                        {4096, 4096, 4096},
                                                        {4097, 4096, 8192},
                                                        {12345, 0, 12345},
                                                        {0, 0, 0},
                                                        {fiveGiB + 1, 32768, fiveGiB + 32768}};
    for (const auto& [size, cluster, expected] : cases)
        EXPECT_EQ(FileSizeOnDisk(size, cluster), expected) << size << " " << cluster;
}
