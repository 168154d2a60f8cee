#pragma once

#include <QString>
#include <QStringList>

// The players offered for selection, their titles, archived states and pictures, over the
// player definition store. The list and its flags change on the GUI thread only; titles and
// pictures may be asked from any thread.

// Codes offered, in the order of the sections of the definition store; never empty once
// LoadPlayerList has run.
const QStringList& PlayerList();
// Archived players are offered too; set by the project editor.
bool ShowArchivedPlayers();
void SetShowArchivedPlayers(bool show);
// Archived player sections seen by the last LoadPlayerList.
int ArchivedPlayerCount();

// Refills the list; keep stays in it whenever it has a section, whatever its state. With no
// player at all the list is "Custom".
void LoadPlayerList(const QString& keep);

// The title in the interface language, else "Title", else the code; archived players get the
// archived label.
QString PlayerTitle(const QString& code);
// An "ArchivedPlayers" setting entry decides (a value that is no number archives), else the
// player's "Deprecated" flag.
bool PlayerIsArchived(const QString& code);
bool PlayerHasNoTitle(const QString& code);

// The player's picture: the shared data folder's, else the program folder's, else the program
// folder's "Default.jpg".
QString PlayerImageFile(const QString& code);
// The shared data folder's large picture when it exists, else the program folder's, which may
// not exist.
QString PlayerLargeImageFile(const QString& code);

// Names of the player's structures, in order; the first missing number ends the list.
QStringList PlayerStructures(const QString& code);
// Reloads the list, then gives one line per offered player: code, title and structures separated by tabs, the
// structures as "0: name; 1: name".
QStringList PlayerListingLines();
