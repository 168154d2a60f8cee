#pragma once

#include <QString>

// What a project needs from the player definitions when a player is applied to it. The player
// layer installs the implementation over its definition stores at start-up; until then the
// project sees no definitions at all, which is exactly what an installation without definition
// files gives. GUI thread only; the installed object is not owned.
class IPlayerValues {
public:
    virtual ~IPlayerValues() = default;
    // The offered player a project naming code gets: redirected once, then looked up among the
    // offered players (which may be reloaded), else "Custom", else the first offered player.
    virtual QString ResolvePlayer(const QString& code) = 0;
    // Whether the player's own section names structure structIndex.
    virtual bool StructureExists(const QString& code, int structIndex) const = 0;
    virtual int DefaultStructure(const QString& code) const = 0;
    // Player keys through the fallback chain; structIndex < 0 skips the structure suffix.
    virtual QString ReadString(const QString& code, const QString& key, int structIndex,
                               const QString& def) const = 0;
    virtual bool ReadBool(const QString& code, const QString& key, int structIndex, bool def) const = 0;
    virtual int ReadInteger(const QString& code, const QString& key, int structIndex, int def) const = 0;
    // Whether the key is present anywhere along that chain.
    virtual bool ValueExists(const QString& code, const QString& key, int structIndex) const = 0;
};

IPlayerValues& PlayerValues();
// nullptr restores the empty definitions.
void SetPlayerValues(IPlayerValues* values);

// Words the speech clips always speak and never speak, as the player applied last set them;
// one pair for the whole application. GUI thread only.
struct TSpeechWordLists {
    QString WhiteList;
    QString BlackList;
};

TSpeechWordLists& SpeechWordLists();
