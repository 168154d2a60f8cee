/*
 * Keeps the list of player codes offered for selection, built from the section names of the player
 * definition store, and answers title, archive and picture questions for a code. All list state
 * lives in one function-local static, so every accessor sees what the last LoadPlayerList stored.
 * Archived status comes first from the "ArchivedPlayers" setting lines and then from the player's
 * "Deprecated" flag; both the list filter and the titles use it. Pictures are looked up in the
 * data players folder before the program players folder.
 */
#include "PlayerList.h"

#include <utility>

#include <QFileInfo>

#include "QelIniFiles.h"
#include "QelIniValues.h"
#include "QelTranslate.h"
#include "VelmoConst.h"
#include "VelmoCopyPlayers.h"

namespace {

const QString CommonSection = QStringLiteral("Common");
const QString CustomPlayer = QStringLiteral("Custom");

// ArchivedCount counts archived sections other than "Common", whether they end up hidden or kept.
struct TPlayerListState {
    QStringList Codes;
    bool ShowArchived = false;
    int ArchivedCount = 0;
};

// A function-local static, built on first call and shared by every function here.
TPlayerListState& State() {
    static TPlayerListState state;
    return state;
}

QString ImageName(const QString& code, const QString& def) {
    return PlayerDefinitions().ReadString(code, QStringLiteral("Image"), def);
}

bool IsFile(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

const QStringList& PlayerList() {
    return State().Codes;
}

bool ShowArchivedPlayers() {
    return State().ShowArchived;
}

void SetShowArchivedPlayers(bool show) {
    State().ShowArchived = show;
}

int ArchivedPlayerCount() {
    return State().ArchivedCount;
}

void LoadPlayerList(const QString& keep) {
    TPlayerListState& state = State();
    state.ArchivedCount = 0;
    QStringList codes = PlayerDefinitions().ReadSections();
    // Walks backwards so that removeAt does not shift entries not yet visited.
    for (qsizetype i = codes.size() - 1; i >= 0; --i) {
        const QString& s = codes.at(i);
        const bool common = s.compare(CommonSection, Qt::CaseInsensitive) == 0;
        const bool archived = PlayerIsArchived(s);
        if (archived && !common)
            ++state.ArchivedCount;
        // "Common" is always hidden, as are players without "Title" and archived players unless
        // they are shown; keep is compared without case.
        const bool hidden = (archived && !state.ShowArchived) || PlayerHasNoTitle(s) || common;
        if (hidden && s.compare(keep, Qt::CaseInsensitive) != 0)
            codes.removeAt(i);
    }
    // When every section was filtered out, "Custom" becomes the only entry.
    if (codes.isEmpty()) {
        codes << CustomPlayer;
        if (state.ArchivedCount > 0)
            --state.ArchivedCount;
    }
    state.Codes = codes;
}

QString PlayerTitle(const QString& code) {
    const TQelIniFile& store = PlayerDefinitions();
    // "Title-" plus the player language comes first, so a translated title wins over the plain
    // one.
    QString title = store.ReadString(code, QStringLiteral("Title-") + PlayerLanguage(), QString());
    if (title.isEmpty())
        title = store.ReadString(code, QStringLiteral("Title"), QString());
    if (title.isEmpty())
        title = code;
    if (PlayerIsArchived(code))
        title += QStringLiteral(" (") + GetMesg(1837) + u')';
    return title;
}

bool PlayerIsArchived(const QString& code) {
    // Each entry reads "code=value"; the first entry whose trimmed key matches without case
    // decides. A value that is no number counts as 1, so archived; "0" unarchives even a player
    // marked "Deprecated". Example: "X = 0" makes X not archived.
    for (const QString& line : std::as_const(Settings().ArchivedPlayers)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.left(eq).trimmed().compare(code, Qt::CaseInsensitive) != 0)
            continue;
        return ParseIniInteger(line.mid(eq + 1).trimmed()).value_or(1) > 0;
    }
    return PlayerDefinitions().ReadBool(code, QStringLiteral("Deprecated"), false);
}

bool PlayerHasNoTitle(const QString& code) {
    return PlayerDefinitions().ReadString(code, QStringLiteral("Title"), QString()).isEmpty();
}

QString PlayerImageFile(const QString& code) {
    // The data folder is tried with no default image name; only the program folder falls back to
    // "Default".
    const QString data = DataPlayersFolder() + ImageName(code, QString()) + QStringLiteral(".jpg");
    if (IsFile(data))
        return data;
    const QString program =
        ProgramPlayersFolder() + ImageName(code, QStringLiteral("Default")) + QStringLiteral(".jpg");
    if (IsFile(program))
        return program;
    return ProgramPlayersFolder() + QStringLiteral("Default.jpg");
}

QString PlayerLargeImageFile(const QString& code) {
    const QString name = ImageName(code, QString()) + QStringLiteral(" Large.jpg");
    const QString data = DataPlayersFolder() + name;
    return IsFile(data) ? data : ProgramPlayersFolder() + name;
}

QStringList PlayerStructures(const QString& code) {
    QStringList names;
    // Keys run "Structure0", "Structure1", and so on; a gap hides every later number.
    for (int n = 0;; ++n) {
        const QString key = QStringLiteral("Structure") + QString::number(n);
        if (!PlayerDefinitions().ValueExists(code, key))
            return names;
        names << ReadPlayerText(code, key, -1, QString());
    }
}

QStringList PlayerListingLines() {
    // Reloads with no kept code, replacing the list the selection shows.
    LoadPlayerList(QString());
    QStringList lines;
    for (const QString& code : PlayerList()) {
        QStringList structures;
        const QStringList names = PlayerStructures(code);
        for (qsizetype n = 0; n < names.size(); ++n)
            structures << QStringLiteral("%1: %2").arg(n).arg(names.at(n));
        lines << code + u'\t' + PlayerTitle(code) + u'\t' + structures.join(QStringLiteral("; "));
    }
    return lines;
}
