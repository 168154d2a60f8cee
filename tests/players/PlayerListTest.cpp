/*
 * Checks how the loaded definitions become the offered player list, and the titles, structures and
 * picture paths read from them. LoadPlayerList(keep) builds the list that PlayerList returns.
 * Titled sections are offered in file order, and "Custom" is the fallback. Players marked
 * Deprecated, or listed in Settings().ArchivedPlayers, are archived: they are hidden unless
 * archived players are shown or one is named as the player to keep.
 */
#include <QDir>

#include "DefinitionFixture.h"
#include "PlayerList.h"
#include "VelmoCopyPlayers.h"

namespace {

using PlayerListing = TDefinitionFixture;

// Common is never offered. Localised has only a language title. Old and Revived are deprecated,
// and Shelved is archived only through the settings in one test. Beta's Structure3 follows a gap
// at 2.
const QByteArray Players = "[Common]\n"
                           "Title=Common is no player\n"
                           "[Alpha]\n"
                           "Title=Alpha\n"
                           "Title-English=Alpha (English)\n"
                           "[Localised]\n"
                           "Title-English=Only localised\n"
                           "[Old]\n"
                           "Title=Old\n"
                           "Deprecated=1\n"
                           "[Revived]\n"
                           "Title=Revived\n"
                           "Deprecated=1\n"
                           "[Shelved]\n"
                           "Title=Shelved\n"
                           "[Beta]\n"
                           "Title=Beta\n"
                           "Structure0=Folders\n"
                           "Structure1=Flat\n"
                           "Structure1-English=Flat (English)\n"
                           "Structure3=Unreachable\n";

// Without a dnxcopy.ctl only "Custom" remains. Listing lines are code, title and structure text
// separated by tabs.
TEST_F(PlayerListing, WithoutDefinitionsOnlyCustomIsOffered) {
    Load();
    LoadPlayerList(QString());
    EXPECT_EQ(PlayerList(), QStringList{"Custom"});
    EXPECT_EQ(PlayerTitle("Custom"), "Custom");
    EXPECT_EQ(ArchivedPlayerCount(), 0);
    EXPECT_EQ(PlayerListingLines(), QStringList{"Custom\tCustom\t"});
}

// "revived=0" matches Revived regardless of case and un-archives it, "Shelved=yes" archives it,
// and "Missing=1" names no section and is not counted. That leaves 2 archived players, Old and
// Shelved, in every case. A keep name brings back one hidden player, whether it is archived or
// only lacks a plain Title.
TEST_F(PlayerListing, OffersTitledSectionsAndHandlesArchivedOnes) {
    Settings().ArchivedPlayers = {"revived=0", "Shelved=yes", "Missing=1"};
    LoadPlayers(Players);

    const struct {
        bool showArchived;
        const char* keep;
        QStringList offered;
    } cases[] = {
        {false, "", {"Alpha", "Revived", "Beta"}},
        {true, "", {"Alpha", "Old", "Revived", "Shelved", "Beta"}},
        {false, "old", {"Alpha", "Old", "Revived", "Beta"}},
        {false, "Localised", {"Alpha", "Localised", "Revived", "Beta"}},
        {false, "Nothing", {"Alpha", "Revived", "Beta"}},
    };
    for (const auto& c : cases) {
        SetShowArchivedPlayers(c.showArchived);
        LoadPlayerList(c.keep);
        EXPECT_EQ(PlayerList(), c.offered) << c.showArchived << " " << c.keep;
        EXPECT_EQ(ArchivedPlayerCount(), 2);
    }
    EXPECT_TRUE(PlayerIsArchived("Old"));
    EXPECT_FALSE(PlayerIsArchived("Revived"));
    EXPECT_TRUE(PlayerIsArchived("SHELVED"));
}

// With no offered player the list falls back to "Custom"; the section without a Title is not
// offered, and one archived player is expected.
TEST_F(PlayerListing, AllPlayersArchivedLeavesCustom) {
    LoadPlayers("[Old]\nTitle=Old\nDeprecated=1\n[Older]\nTitle=Older\nDeprecated=$1\n[Untitled]\nImage=x\n");
    LoadPlayerList(QString());
    EXPECT_EQ(PlayerList(), QStringList{"Custom"});
    EXPECT_EQ(ArchivedPlayerCount(), 1);
}

// In English the Title-English key beats Title. An archived player's title gains message 1837, and
// an unknown code is its own title. Structures stop at the gap, so Structure3 is missing. The
// listing leaves out Localised and both deprecated players, and gives Beta's structures as "0:
// Folders; 1: Flat".
TEST_F(PlayerListing, TitlesAndStructures) {
    LoadPlayers(Players);
    EXPECT_EQ(PlayerTitle("Alpha"), "Alpha (English)");
    EXPECT_EQ(PlayerTitle("Localised"), "Only localised");
    EXPECT_EQ(PlayerTitle("Beta"), "Beta");
    EXPECT_EQ(PlayerTitle("Old"), "Old (archived)");
    EXPECT_EQ(PlayerTitle("Nowhere"), "Nowhere");
    EXPECT_TRUE(PlayerHasNoTitle("Localised"));
    EXPECT_EQ(PlayerStructures("Beta"), QStringList({"Folders", "Flat (English)"}));

    UseLanguage("Deutsch");
    EXPECT_EQ(PlayerTitle("Alpha"), "Alpha");
    EXPECT_EQ(PlayerTitle("Old"), "Old (archiviert)");
    EXPECT_EQ(PlayerListingLines(),
              QStringList({"Alpha\tAlpha\t", "Shelved\tShelved\t", "Beta\tBeta\t0: Folders; 1: Flat"}));
}

// The Image key names the base file. It is looked up in the shared Players folder first, then the
// program folder, and Default.jpg is used when neither has it. The large picture is "<base>
// Large.jpg" from the shared folder when it is there; otherwise the program-folder path is
// returned even if no file exists. A missing Image key gives the base name " Large.jpg".
TEST_F(PlayerListing, PicturesComeFromTheSharedFolderThenTheProgramFolder) {
    LoadPlayers(
        "[Shared]\nImage=Shared\n[Program]\nImage=Program\n[Missing]\nImage=Gone\n[Plain]\nTitle=x\n");
    WriteShared("Players/Shared.jpg", "jpg");
    WriteShared("Players/Shared Large.jpg", "jpg");
    WriteProgram("Players/Shared.jpg", "jpg");
    WriteProgram("Players/Program.jpg", "jpg");
    WriteProgram("Players/Default.jpg", "jpg");
    const QString shared = FShared.Path() + "/Players/";
    const QString program = FProgram.Path() + "/Players/";

    const struct {
        const char* code;
        QString image;
        QString large;
    } cases[] = {
        {"Shared", shared + "Shared.jpg", shared + "Shared Large.jpg"},
        {"Program", program + "Program.jpg", program + "Program Large.jpg"},
        {"Missing", program + "Default.jpg", program + "Gone Large.jpg"},
        {"Plain", program + "Default.jpg", program + " Large.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerImageFile(c.code), c.image) << c.code;
        EXPECT_EQ(PlayerLargeImageFile(c.code), c.large) << c.code;
    }
}

} // namespace
