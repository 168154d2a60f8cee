/*
 * Keeps the player and rewrite definition stores in one function-local static. It loads each from
 * the program's control file plus merged extra files, and installs the values and rules
 * interfaces. Player reads fall back from "key#structure" to the player section and then to
 * Common. Before LoadPlayerDefinitions and after FreePlayerDefinitions, both stores are empty, so
 * reads give their defaults.
 */
#include "VelmoCopyPlayers.h"

#include <memory>

#include "DefinitionFiles.h"
#include "PlayerRules.h"
#include "PlayerValuesStore.h"
#include "QelApplication.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"

namespace {

const QString CommonSection = QStringLiteral("Common");
// Both executables read the files of the desktop program.
const QString ProgramName = QStringLiteral("dnxcopy");

// The stores start as empty files, so PlayerDefinitions and RewriteDefinitions can dereference
// them before any load.
struct TDefinitionStores {
    std::unique_ptr<TQelIniFile> Players = std::make_unique<TQelIniFile>(QStringList(), QString());
    std::unique_ptr<TQelIniFile> Rewrites = std::make_unique<TQelIniFile>(QStringList(), QString());
    QStringList Notes;
    TPlayerValuesStore Values;
    TPlayerRules Rules;
};

TDefinitionStores& Stores() {
    static TDefinitionStores stores;
    return stores;
}

// For example, StructKey("Volume", 2) gives "Volume#2".
QString StructKey(const QString& key, int structIndex) {
    return key + u'#' + QString::number(structIndex);
}

// One chain for every type: read(section, key, def) gives def for a missing or malformed value.
template <typename T, typename TRead>
T ReadChain(const QString& code, const QString& key, int structIndex, const T& def, TRead read) {
    const TQelIniFile& store = PlayerDefinitions();
    const T common = read(store, CommonSection, key, def);
    const T plain = read(store, code, key, common);
    return structIndex >= 0 ? read(store, code, StructKey(key, structIndex), plain) : plain;
}

} // namespace

// Notes is cleared first and then collects the merge messages of both stores. The interfaces are
// installed only after both stores are read.
void LoadPlayerDefinitions() {
    TDefinitionStores& stores = Stores();
    const QString title = ApplicationTitle();
    stores.Notes.clear();
    stores.Players = ReadDefinitionFile(PlayerDefinitionFile(), false);
    // Extra files named after the application title, such as "<title>-*.ctl", are merged into the
    // base file.
    stores.Notes << MergeDefinitionFiles(*stores.Players, title + QStringLiteral("-*.ctl"));
    stores.Rewrites = ReadDefinitionFile(RewriteDefinitionFile(), true);
    stores.Notes << MergeDefinitionFiles(*stores.Rewrites, title + QStringLiteral("_rewrites-*.ctl"));
    SetPlayerValues(&stores.Values);
    SetProjectRules(&stores.Rules);
}

// Clears the interfaces as well as the stores, so no reader keeps using the freed values or rules.
void FreePlayerDefinitions() {
    TDefinitionStores& stores = Stores();
    stores.Players = std::make_unique<TQelIniFile>(QStringList(), QString());
    stores.Rewrites = std::make_unique<TQelIniFile>(QStringList(), QString());
    stores.Notes.clear();
    SetPlayerValues(nullptr);
    SetProjectRules(nullptr);
}

QStringList PlayerDefinitionNotes() {
    return Stores().Notes;
}

const TQelIniFile& PlayerDefinitions() {
    return *Stores().Players;
}

const TQelIniFile& RewriteDefinitions() {
    return *Stores().Rewrites;
}

QString PlayerDefinitionFile() {
    return ProgFilesDir() + u'/' + ProgramName + QStringLiteral(".ctl");
}

QString RewriteDefinitionFile() {
    return ProgFilesDir() + u'/' + ProgramName + QStringLiteral("_rewrites.ctl");
}

QString ProgramPlayersFolder() {
    return ProgFilesDir() + QStringLiteral("/Players/");
}

QString DataPlayersFolder() {
    return ProgDataDir() + QStringLiteral("/Players/");
}

QString PlayerLanguage() {
    return CurrentLanguage();
}

// A value counts as present at any of the three levels.
bool PlayerValueExists(const QString& code, const QString& key, int structIndex) {
    const TQelIniFile& store = PlayerDefinitions();
    return (structIndex >= 0 && store.ValueExists(code, StructKey(key, structIndex))) ||
           store.ValueExists(code, key) || store.ValueExists(CommonSection, key);
}

// A check exists when its Rule or Text is found at the structure or player level, or in Common.
// Common is looked up without a structure suffix.
bool PlayerCheckExists(const QString& code, int i, int structIndex) {
    const TQelIniFile& store = PlayerDefinitions();
    const QString base = QStringLiteral("Check") + QString::number(i);
    for (const char* field : {"Rule", "Text"}) {
        const QString key = base + QLatin1String(field);
        if ((structIndex >= 0 && store.ValueExists(code, StructKey(key, structIndex))) ||
            store.ValueExists(code, key))
            return true;
    }
    return store.ValueExists(CommonSection, base + QStringLiteral("Rule")) ||
           store.ValueExists(CommonSection, base + QStringLiteral("Text"));
}

QString ReadPlayerString(const QString& code, const QString& key, int structIndex, const QString& def) {
    return ReadChain<QString>(code, key, structIndex, def,
                              [](const TQelIniFile& store, const QString& section, const QString& k,
                                 const QString& d) { return store.ReadString(section, k, d); });
}

bool ReadPlayerBool(const QString& code, const QString& key, int structIndex, bool def) {
    return ReadChain<bool>(code, key, structIndex, def,
                           [](const TQelIniFile& store, const QString& section, const QString& k, bool d) {
                               return store.ReadBool(section, k, d);
                           });
}

int ReadPlayerInteger(const QString& code, const QString& key, int structIndex, int def) {
    return ReadChain<int>(code, key, structIndex, def,
                          [](const TQelIniFile& store, const QString& section, const QString& k, int d) {
                              return store.ReadInteger(section, k, d);
                          });
}

// The language variant "key-<language>" goes through the whole fallback chain first. An empty
// value there counts as missing, and the plain key is read instead.
QString ReadPlayerText(const QString& code, const QString& key, int structIndex, const QString& def) {
    const QString text = ReadPlayerString(code, key + u'-' + PlayerLanguage(), structIndex, QString());
    return text.isEmpty() ? ReadPlayerString(code, key, structIndex, def) : text;
}
