/*
 * Tests the destination lister, which lists a folder, given by its open descriptor, into entries
 * carrying a name, kind flags and a size. Listing by kinds leaves sizes at 0, and listing by sizes
 * fills them in. Both listings must agree on every entry's kind, including links, a pipe and
 * another file system mounted inside.
 */
#include <gtest/gtest.h>

#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>

#include "DestinationDir.h"
#include "TempDir.h"

namespace {

// The kinds come from the folder's entries where they say enough and from a look at the entry
// otherwise; either way they must agree with what a look at every entry finds.
TEST(DestinationDir, ListingsWithAndWithoutSizesAgreeOnEveryKind) {
    const TTempDir temp;
    temp.Write(QStringLiteral("track.mp3"), "abc");
    temp.Write(QStringLiteral(".hidden"), "x");
    temp.Write(QStringLiteral("folder/inside.mp3"), "12345");
    const QByteArray root = QFile::encodeName(temp.Path());
    // Both links are relative. They must come back as neither file nor folder, so the lister does
    // not follow them to track.mp3 or folder.
    ASSERT_EQ(::symlink("track.mp3", (root + "/file link").constData()), 0);
    ASSERT_EQ(::symlink("folder", (root + "/folder link").constData()), 0);
    ASSERT_EQ(::mkfifo((root + "/pipe").constData(), 0600), 0);

    const TDestinationDir dest(temp.Path());
    ASSERT_EQ(dest.RootError(), 0);
    const struct {
        const char* Name;
        bool IsDir, IsFile, Hidden;
        qint64 Size;
    } expected[] = {
        {"track.mp3", false, true, false, 3},    {".hidden", false, true, true, 1},
        {"folder", true, false, false, 0},       {"file link", false, false, false, 0},
        {"folder link", false, false, false, 0}, {"pipe", false, false, false, 0},
    };
    // By kinds, every Size is 0. By sizes, regular files get their byte counts, 3 and 1 here, and
    // the folder, the links and the pipe stay at 0.
    for (const TListDetail detail : {TListDetail::Kinds, TListDetail::Sizes}) {
        std::vector<TDestEntry> entries;
        ASSERT_EQ(dest.List(dest.RootFd(), entries, detail), 0);
        ASSERT_EQ(entries.size(), std::size(expected));
        for (const auto& want : expected) {
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [&want](const TDestEntry& e) { return e.Name == want.Name; });
            ASSERT_NE(found, entries.end()) << want.Name;
            EXPECT_EQ(found->IsDir, want.IsDir) << want.Name;
            EXPECT_FALSE(found->IsForeign) << want.Name;
            EXPECT_EQ(found->IsFile, want.IsFile) << want.Name;
            EXPECT_EQ(found->Hidden, want.Hidden) << want.Name;
            EXPECT_EQ(found->Size, detail == TListDetail::Sizes ? want.Size : 0) << want.Name;
        }
    }
}

// A file system mounted inside is another device's folder, whichever way it is listed.
TEST(DestinationDir, AFolderMountedInsideIsForeignInEveryListing) {
    const TTempDir temp;
    temp.Write(QStringLiteral("mounted/hidden by the mount.mp3"), "x");
    const QByteArray point = QFile::encodeName(temp.File(QStringLiteral("mounted")));
    // Mounting needs root, and without it the test is skipped rather than failed.
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting needs administrator rights";
    // The detached unmount runs when the scope exits, even after a failed assertion returns early,
    // before the temporary tree is removed.
    const auto unmount = qScopeGuard([&point] { ::umount2(point.constData(), MNT_DETACH); });
    const TDestinationDir dest(temp.Path());
    for (const TListDetail detail : {TListDetail::Kinds, TListDetail::Sizes}) {
        std::vector<TDestEntry> entries;
        EXPECT_EQ(dest.List(dest.RootFd(), entries, detail), 0);
        // The mount hides the file written below it, and the root holds only "mounted". In both
        // listings that entry is foreign, and neither folder nor file.
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_TRUE(entries[0].IsForeign);
        EXPECT_FALSE(entries[0].IsDir);
        EXPECT_FALSE(entries[0].IsFile);
    }
}

} // namespace
