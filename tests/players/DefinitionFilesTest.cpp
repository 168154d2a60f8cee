/*
 * Tests loading the player and rewrite definition stores from a main file in the program folder
 * and overlay files in a shared folder. The overlays are merged in name order over the main file.
 * The rewrite file is decoded by its byte order mark. Overlays that group or others may write, or
 * that another user owns, are skipped, and each skip leaves a note in PlayerDefinitionNotes().
 */
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>

#include "DefinitionFixture.h"
#include "QelIniFiles.h"
#include "VelmoCopyPlayers.h"

namespace {

using DefinitionFiles = TDefinitionFixture;

// "<missing>" as the default lets a test tell an absent key from an empty value.
QString PlayerValue(const char* section, const char* key) {
    return PlayerDefinitions().ReadString(section, key, QStringLiteral("<missing>"));
}

TEST_F(DefinitionFiles, NoFilesGiveEmptyStores) {
    Load();
    EXPECT_TRUE(PlayerDefinitions().ReadSections().isEmpty());
    EXPECT_TRUE(RewriteDefinitions().ReadSections().isEmpty());
    EXPECT_TRUE(PlayerDefinitionNotes().isEmpty());
}

TEST_F(DefinitionFiles, OverlaysMergeInSortedOrderOverTheMainFile) {
    // A UTF-8 byte order mark before the first section must not hide [Common].
    WriteProgram("dnxcopy.ctl", "\xEF\xBB\xBF[Common]\nA=main\nB=main\nC=main\n[Alpha]\nTitle=Alpha\n");
    // Sorted without regard to case: "a" before "B" before "c".
    WriteShared("DNXCopy-c.ctl", "[Common]\nC=c\n[Gamma]\nTitle=Gamma\n");
    WriteShared("dnxcopy-a.ctl", "[common]\nB = a\nC=a\n[Beta]\nTitle=Beta\n");
    WriteShared("DNXCopy-B.ctl", "[Common]\nB=B\n[alpha]\nImage=Pic\n");
    WriteShared("DNXCopy-d.txt", "[Common]\nA=txt\n");
    WriteShared("DNXCopy_rewrites-a.ctl", "[Common]\nA=rewrite\n");
    QDir(FShared.Path()).mkdir("DNXCopy-folder.ctl");
    // Only DNXCopy-*.ctl files count, in any case, as player overlays. The .txt file, the rewrite
    // overlay and the directory named like an overlay leave these values alone.
    Load();

    // A is set by no player overlay. B is set by a, then B, and C by a, then c, so the last in
    // sorted order wins. "[common]" and "B = a" still hit the same section and key.
    EXPECT_EQ(PlayerValue("Common", "A"), "main");
    EXPECT_EQ(PlayerValue("Common", "B"), "B");
    EXPECT_EQ(PlayerValue("Common", "C"), "c");
    EXPECT_EQ(PlayerValue("Alpha", "Image"), "Pic");
    // New sections come after the main file's, in the order the overlays added them.
    EXPECT_EQ(PlayerDefinitions().ReadSections(), QStringList({"Common", "Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(PlayerDefinitionNotes().isEmpty());
}

// The main rewrite file is UTF-16LE with a BOM and the overlay is plain text, and both land in the
// rewrite store, not the player store.
TEST_F(DefinitionFiles, RewriteFileIsReadByItsByteOrderMark) {
    const QString text = QStringLiteral("[Short]\nRule1=Größe|Size\n");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    WriteProgram("dnxcopy_rewrites.ctl", utf16.encode(text));
    WriteShared("DNXCopy_rewrites-x.ctl", "[Long]\nRule1=a|b\n");
    Load();
    EXPECT_EQ(RewriteDefinitions().ReadString("Short", "Rule1", ""), QStringLiteral("Größe|Size"));
    EXPECT_EQ(RewriteDefinitions().ReadString("Long", "Rule1", ""), "a|b");
    EXPECT_TRUE(PlayerDefinitions().ReadSections().isEmpty());
}

// The test expects one note per skipped overlay, each naming its file, the player overlay's first.
TEST_F(DefinitionFiles, OverlaysOthersCouldWriteAreSkippedWithALogLine) {
    WriteProgram("dnxcopy.ctl", "[Common]\nAutoCopy1=/music/a.mp3|a.mp3\n");
    const QString loose = WriteShared("DNXCopy-loose.ctl", "[Common]\nAutoCopy1=/etc/shadow|x\n");
    QFile::setPermissions(loose, QFile::permissions(loose) | QFileDevice::WriteOther);
    const QString group = WriteShared("DNXCopy_rewrites-group.ctl", "[Evil]\nRule1=x|y\n");
    QFile::setPermissions(group, QFile::permissions(group) | QFileDevice::WriteGroup);
    Load();

    EXPECT_EQ(PlayerValue("Common", "AutoCopy1"), "/music/a.mp3|a.mp3");
    EXPECT_FALSE(RewriteDefinitions().SectionExists("Evil"));
    const QStringList notes = PlayerDefinitionNotes();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[0].contains(loose)) << notes[0].toStdString();
    EXPECT_TRUE(notes[1].contains(group)) << notes[1].toStdString();
}

// Without root, chown fails and the test skips. Otherwise the overlay's owner becomes 4321, and
// the note must name that id.
TEST_F(DefinitionFiles, OverlaysOfAnotherUserAreSkipped) {
    const QString other = WriteShared("DNXCopy-other.ctl", "[Common]\nA=other\n");
    if (::geteuid() != 0 || ::chown(QFile::encodeName(other).constData(), 4321, 4321) != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    Load();
    EXPECT_EQ(PlayerValue("Common", "A"), "<missing>");
    ASSERT_EQ(PlayerDefinitionNotes().size(), 1);
    EXPECT_TRUE(PlayerDefinitionNotes()[0].contains("4321"));
}

} // namespace
