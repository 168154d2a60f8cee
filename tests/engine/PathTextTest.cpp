/*
 * Checks the path-text helpers against a table in which each row gives a path, the expected answer
 * of every classifier and the two derived strings. One test walks every row and traces the path of
 * any row that fails. Two more tests pin edge cases: a drive root must end right after its first
 * colon-backslash, and a drive letter must be an ASCII letter.
 */
#include <gtest/gtest.h>

#include "DriveUtils.h"

namespace {

// One table row. The bools follow the column order given below the struct, and the two strings are
// the expected drive root and relative folder.
struct TPathCase {
    const char* Path;
    bool UNC, NTDevice, DriveLetter, ShareRoot, Root, RootOrDrive, DriveRoot, Delimiter;
    // Expected GetDriveRoot text. The trailing underscore keeps it apart from the Root flag above.
    const char* Root_;
    const char* RelativeFolder;
};

// Columns: IsUNCPath, IsNTDevicePath, HasDriveLetter, IsUNCShareRoot, IsRootPath, IsRootOrDrive,
// IsDriveRootPath, EndsWithPathDelimiter, GetDriveRoot, RelativeFolderOf.
const TPathCase PathCases[] = {
    {R"(E:\)", false, false, true, false, true, true, true, true, R"(E:\)", ""},
    {R"(e:\Music\Sub\a.mp3)", false, false, true, false, false, false, false, false, R"(e:\)",
     R"(Music\Sub)"},
    {R"(E:\Music\)", false, false, true, false, false, false, false, true, R"(E:\)", "Music"},
    {R"(E:\a.mp3)", false, false, true, false, false, false, false, false, R"(E:\)", ""},
    {"E:", false, false, true, false, false, true, false, false, R"(E:\)", ""},
    {R"(1:\)", false, false, false, false, false, false, true, true, "", ""},
    {R"(\)", false, false, false, false, true, true, false, true, "", ""},
    {"", false, false, false, false, false, true, false, true, "", ""},
    {R"(\\server)", true, false, false, false, false, false, false, false, R"(\\server)", ""},
    {R"(\\server\share)", true, false, false, false, false, false, false, false, R"(\\server\share)",
     R"(\server)"},
    {R"(\\server\share\)", true, false, false, true, true, true, false, true, R"(\\server\share\)",
     R"(\server\share)"},
    {R"(\\server\share\music\)", true, false, false, false, false, false, false, true, R"(\\server\share\)",
     R"(\server\share\music)"},
    {R"(\\\share\)", true, false, false, false, false, false, false, true, R"(\\\share\)", R"(\\share)"},
    {R"(\??\Volume{x}\)", false, true, false, false, true, true, false, true, R"(\??\Volume{x}\)",
     R"(??\Volume{x})"},
    {R"(music\a.mp3)", false, false, false, false, false, false, false, false, "", "music"},
    {R"(Music\Sub\)", false, false, false, false, false, false, false, true, "", R"(Music\Sub)"},
};

} // namespace

// SCOPED_TRACE tags every failure with c.Path, so a bad row can be found among the table's many
// rows.
TEST(PathText, Classification) {
    for (const TPathCase& c : PathCases) {
        const QString path = QString::fromUtf8(c.Path);
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(IsUNCPath(path), c.UNC);
        EXPECT_EQ(IsNTDevicePath(path), c.NTDevice);
        EXPECT_EQ(HasDriveLetter(path), c.DriveLetter);
        EXPECT_EQ(IsUNCShareRoot(path), c.ShareRoot);
        EXPECT_EQ(IsRootPath(path), c.Root);
        EXPECT_EQ(IsRootOrDrive(path), c.RootOrDrive);
        EXPECT_EQ(IsDriveRootPath(path), c.DriveRoot);
        EXPECT_EQ(EndsWithPathDelimiter(path), c.Delimiter);
        // An empty column means the helper returns empty text; for example, "1:\" has no drive
        // root because "1" is not a letter.
        EXPECT_EQ(GetDriveRoot(path), QString::fromUtf8(c.Root_));
        EXPECT_EQ(RelativeFolderOf(path), QString::fromUtf8(c.RelativeFolder));
    }
}

// Nothing may follow the first ":\". The long-path form "\\?\E:\" passes, while "E:\x:\" has more
// text after it and fails.
TEST(PathText, DriveRootPathEndsAfterFirstColonBackslash) {
    EXPECT_TRUE(IsDriveRootPath(R"(\\?\E:\)"));
    EXPECT_FALSE(IsDriveRootPath(R"(E:\x:\)"));
}

// Only ASCII letters count: "é:\" is neither a drive letter nor a root, while lowercase "z:" is a
// drive letter.
TEST(PathText, DriveLetterIsAsciiOnly) {
    EXPECT_FALSE(HasDriveLetter(QStringLiteral("é:\\")));
    EXPECT_FALSE(IsRootPath(QStringLiteral("é:\\")));
    EXPECT_TRUE(HasDriveLetter(QStringLiteral("z:")));
}
