/*
 * Holds the installed player definitions behind PlayerValues and defaults to an object that has
 * none. That default returns the given default from every read and false from every existence
 * check, and resolves any player to "Custom". SetPlayerValues(nullptr) goes back to it. The speech
 * word lists are one function-local pair.
 */
#include "PlayerValues.h"

namespace {

class TNoPlayerValues : public IPlayerValues {
public:
    QString ResolvePlayer(const QString&) override { return QStringLiteral("Custom"); }
    bool StructureExists(const QString&, int) const override { return false; }
    int DefaultStructure(const QString&) const override { return 0; }
    QString ReadString(const QString&, const QString&, int, const QString& def) const override { return def; }
    bool ReadBool(const QString&, const QString&, int, bool def) const override { return def; }
    int ReadInteger(const QString&, const QString&, int, int def) const override { return def; }
    bool ValueExists(const QString&, const QString&, int) const override { return false; }
};

TNoPlayerValues NoPlayerValues;
// Never null, because SetPlayerValues replaces nullptr with the empty object. This lets
// PlayerValues dereference the pointer without a check.
IPlayerValues* Installed = &NoPlayerValues;

} // namespace

IPlayerValues& PlayerValues() {
    return *Installed;
}

void SetPlayerValues(IPlayerValues* values) {
    Installed = values ? values : &NoPlayerValues;
}

TSpeechWordLists& SpeechWordLists() {
    static TSpeechWordLists lists;
    return lists;
}
