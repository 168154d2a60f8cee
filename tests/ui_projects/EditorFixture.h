#pragma once

#include <QStringList>

#include <gtest/gtest.h>

#include "EnvironmentGuard.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "VelmoConst.h"

// The shipped player definitions and English texts from the program folder, an empty shared
// folder, and a source tree of albums in a temporary folder; restores the settings, the stores
// and the player list state afterwards.
class TEditorFixture : public ::testing::Test {
protected:
    TEditorFixture();
    ~TEditorFixture() override;

    // "album/Track01.mp3" to "album/TrackNN.mp3" and "other/Song.mp3" below FSources.
    QStringList MakeAlbum(int tracks) const;

    TTempDir FShared;
    TTempDir FSources;

private:
    TEnvironmentGuard FSharedDir;
    TVelmoSettings FOldSettings;
    bool FOldShowArchived;
};
