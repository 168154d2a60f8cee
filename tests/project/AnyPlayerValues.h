#pragma once

#include "PlayerValues.h"

// Player values that offer every code as it is named, with every structure and no keys, so that
// project tests see the player and structure a project names. Install with SetPlayerValues.
class TAnyPlayerValues : public IPlayerValues {
public:
    QString ResolvePlayer(const QString& code) override { return code; }
    bool StructureExists(const QString&, int structIndex) const override { return structIndex >= 0; }
    int DefaultStructure(const QString&) const override { return 0; }
    QString ReadString(const QString&, const QString&, int, const QString& def) const override { return def; }
    bool ReadBool(const QString&, const QString&, int, bool def) const override { return def; }
    int ReadInteger(const QString&, const QString&, int, int def) const override { return def; }
    bool ValueExists(const QString&, const QString&, int) const override { return false; }
};
