#pragma once

#include <QString>
#include <QStringList>

class TQelIniFile;

// The player and rewrite definition stores of the application and the look-ups over them.
// Both stores are filled once by LoadPlayerDefinitions at start-up (before any window or worker
// exists) from "dnxcopy.ctl" and "dnxcopy_rewrites.ctl" in the program folder with the overlays
// of the shared data folder merged over them, and are read-only afterwards: any thread may read
// them. Nothing writes them back to disk.
//
// Player keys are read through the fallback chain: the player's key with the structure suffix
// "#n" (when n >= 0), else the player's plain key, else the "Common" section's key, else the
// caller's default. An integer or boolean that does not parse counts as missing at its step.

// Also makes projects take their player options, rewrite rule sets and content checks from the
// stores, until FreePlayerDefinitions.
void LoadPlayerDefinitions();
void FreePlayerDefinitions();

// Main-log lines about refused overlays, for the log once it is open.
QStringList PlayerDefinitionNotes();

// Empty stores before LoadPlayerDefinitions and after FreePlayerDefinitions.
const TQelIniFile& PlayerDefinitions();
const TQelIniFile& RewriteDefinitions();

// Host paths; the two folders end with "/".
QString PlayerDefinitionFile();
QString RewriteDefinitionFile();
QString ProgramPlayersFolder();
QString DataPlayersFolder();

// Name of the interface language in use ("English"), for keys with a language suffix.
QString PlayerLanguage();

bool PlayerValueExists(const QString& code, const QString& key, int structIndex);
// Whether check number i has a Rule or a Text for the player (language-suffixed texts aside).
bool PlayerCheckExists(const QString& code, int i, int structIndex);
QString ReadPlayerString(const QString& code, const QString& key, int structIndex, const QString& def);
bool ReadPlayerBool(const QString& code, const QString& key, int structIndex, bool def);
int ReadPlayerInteger(const QString& code, const QString& key, int structIndex, int def);
// The key with the language suffix first, when that gives a non-empty text.
QString ReadPlayerText(const QString& code, const QString& key, int structIndex, const QString& def);
