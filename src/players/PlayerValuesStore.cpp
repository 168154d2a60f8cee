/*
 * Serves the options a project takes from its player out of the loaded player definitions.
 * ResolvePlayer maps a player code to one that the player list offers. The read methods pass
 * straight to the ReadPlayer* functions, which fall back from the structure key to the player
 * section and then to Common. Every answer reflects the store that LoadPlayerDefinitions last
 * loaded.
 */
#include "PlayerValuesStore.h"

#include "PlayerList.h"
#include "QelIniFiles.h"
#include "VelmoCopyPlayers.h"

// The redirect is looked up in Common as "RedirectPlayer:<code>", with the code itself as the
// default, so a code that is not redirected resolves to itself.
QString TPlayerValuesStore::ResolvePlayer(const QString& code) {
    // One step only: a redirected code is not redirected again.
    const QString target = PlayerDefinitions().ReadString(QStringLiteral("Common"),
                                                          QStringLiteral("RedirectPlayer:") + code, code);
    if (PlayerList().contains(target, Qt::CaseInsensitive))
        return target;
    // The list is reloaded for the target only when it is not already offered, and is then
    // searched again. If the target is still missing, "Custom" is used, and otherwise the first
    // offered player.
    LoadPlayerList(target);
    const QStringList& offered = PlayerList();
    if (offered.contains(target, Qt::CaseInsensitive))
        return target;
    if (offered.contains(QStringLiteral("Custom"), Qt::CaseInsensitive))
        return QStringLiteral("Custom");
    return offered.first();
}

// A negative structIndex means the player has no such structure, so the answer is false without
// reading the store.
bool TPlayerValuesStore::StructureExists(const QString& code, int structIndex) const {
    return structIndex >= 0 &&
           PlayerDefinitions().ValueExists(code, QStringLiteral("Structure") + QString::number(structIndex));
}

int TPlayerValuesStore::DefaultStructure(const QString& code) const {
    return PlayerDefinitions().ReadInteger(code, QStringLiteral("DefaultStructure"), 0);
}

QString TPlayerValuesStore::ReadString(const QString& code, const QString& key, int structIndex,
                                       const QString& def) const {
    return ReadPlayerString(code, key, structIndex, def);
}

bool TPlayerValuesStore::ReadBool(const QString& code, const QString& key, int structIndex, bool def) const {
    return ReadPlayerBool(code, key, structIndex, def);
}

int TPlayerValuesStore::ReadInteger(const QString& code, const QString& key, int structIndex, int def) const {
    return ReadPlayerInteger(code, key, structIndex, def);
}

bool TPlayerValuesStore::ValueExists(const QString& code, const QString& key, int structIndex) const {
    return PlayerValueExists(code, key, structIndex);
}
