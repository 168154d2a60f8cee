/*
 * Sets up the editor test fixture: it points DNXCOPY_SHARED_DIR at the temporary shared folder,
 * saves the settings and the archived-players flag, and loads the player definitions. The
 * destructor frees the definitions and puts back both saved values.
 */
#include "EditorFixture.h"

#include "PlayerList.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "VelmoCopyPlayers.h"

// FShared is declared before FSharedDir, so its folder already exists when the environment
// variable is set to its path.
TEditorFixture::TEditorFixture()
    : FSharedDir("DNXCOPY_SHARED_DIR", FShared.Path().toUtf8()), FOldSettings(Settings()),
      FOldShowArchived(ShowArchivedPlayers()) {
    SetLanguage(QString(), SettingsFile());
    LoadPlayerDefinitions();
}

TEditorFixture::~TEditorFixture() {
    FreePlayerDefinitions();
    SetShowArchivedPlayers(FOldShowArchived);
    Settings() = FOldSettings;
}

QStringList TEditorFixture::MakeAlbum(int tracks) const {
    QStringList paths;
    for (int i = 1; i <= tracks; ++i)
        paths << FSources.Write(QStringLiteral("album/Track%1.mp3").arg(i, 2, 10, QChar(u'0')), "audio");
    // A song in a second folder gives the source tree a path outside the album.
    FSources.Write(QStringLiteral("other/Song.mp3"), "audio");
    return paths;
}
