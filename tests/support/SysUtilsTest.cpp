/*
 * Checks the file-time helpers and PathDisplayName on files in a TTempDir. FileAgeOrZero gives a
 * file's modification time converted by DateTimeFromQt, and 0 for missing paths and folders.
 * CopyFileDate copies only the time and changes nothing when either side is missing.
 * PathDisplayName gives the last folder and name joined with a backslash, or cut where a wildcard
 * starts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "QelSysUtils.h"
#include "TempDir.h"

namespace {

// The file must be open for setFileTime to work. An ASSERT failing here returns only from this
// helper, not from the calling test.
void SetModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST(FileAgeOrZero, ModificationTimeOfFilesOnly) {
    const TTempDir dir;
    const QString file = dir.Write("a.mp3", "x");
    // The 250 ms checks that the fractional second survives the conversion.
    const QDateTime time(QDate(2021, 3, 4), QTime(5, 6, 7, 250));
    SetModified(file, time);
    EXPECT_DOUBLE_EQ(FileAgeOrZero(file), DateTimeFromQt(time));
    EXPECT_EQ(FileAgeOrZero(dir.File("missing.mp3")), 0);
    EXPECT_EQ(FileAgeOrZero(dir.Path()), 0);
}

TEST(CopyFileDate, TargetGetsTheSourceTime) {
    const TTempDir dir;
    const QString source = dir.Write("src.mp3", "source");
    const QString target = dir.Write("dst.mp3", "target");
    SetModified(source, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 500)));
    ASSERT_NE(FileAgeOrZero(source), FileAgeOrZero(target));

    EXPECT_TRUE(CopyFileDate(source, target));
    EXPECT_EQ(FileAgeOrZero(target), FileAgeOrZero(source));
    // Only the time changes; the target keeps its own content.
    EXPECT_EQ(dir.Read("dst.mp3"), "target");
}

TEST(CopyFileDate, FailsWithoutChangingAnything) {
    const TTempDir dir;
    const QString target = dir.Write("dst.mp3", "target");
    const TDateTime before = FileAgeOrZero(target);
    // A missing source leaves the target's time unchanged, and a missing target is not created.
    EXPECT_FALSE(CopyFileDate(dir.File("missing.mp3"), target));
    EXPECT_EQ(FileAgeOrZero(target), before);
    EXPECT_FALSE(CopyFileDate(target, dir.File("missing.mp3")));
    EXPECT_FALSE(QFile::exists(dir.File("missing.mp3")));
}

TEST(PathDisplayName, ExistingFileShowsItsFolder) {
    const TTempDir dir;
    const QString file = dir.Write("Music/Album/Track01.mp3", "x");
    // An existing file shows its folder and name joined with a backslash, even for a path with
    // slashes.
    EXPECT_EQ(PathDisplayName(file), "Album\\Track01.mp3");
    // The same path without the file is taken for a folder.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(PathDisplayName(file), "Track01.mp3");
}

// A wildcard cuts the name where it starts, trailing " - " is trimmed, and ":" becomes a space. A
// folder shows its own name with or without a trailing separator.
TEST(PathDisplayName, WildcardsAndFolders) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"D:\\Music\\Album\\*.mp3", "Album\\"},
        {"/home/u/Music/Album/*.mp3", "Album\\"},
        {"/home/u/Album/Track*.mp3", "Album\\Track"},
        {"/home/u/Album/01 - ?.mp3", "Album\\01"},
        {"/home/u/Album/a:b*", "Album\\a b"},
        {"*.mp3", ""},
        {"Disc?", "Disc"},
        {"D:\\Books\\Tale\\", "Tale"},
        {"/home/u/Books/Tale/", "Tale"},
        {"/home/u/Books/Tale", "Tale"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathDisplayName(c.path), c.name) << c.path;
}
