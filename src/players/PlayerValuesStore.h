#pragma once

#include "PlayerValues.h"

// The player definition store as the source of the options a project takes from its player.
// LoadPlayerDefinitions installs it; GUI thread only.
class TPlayerValuesStore : public IPlayerValues {
public:
    QString ResolvePlayer(const QString& code) override;
    bool StructureExists(const QString& code, int structIndex) const override;
    int DefaultStructure(const QString& code) const override;
    QString ReadString(const QString& code, const QString& key, int structIndex,
                       const QString& def) const override;
    bool ReadBool(const QString& code, const QString& key, int structIndex, bool def) const override;
    int ReadInteger(const QString& code, const QString& key, int structIndex, int def) const override;
    bool ValueExists(const QString& code, const QString& key, int structIndex) const override;
};
