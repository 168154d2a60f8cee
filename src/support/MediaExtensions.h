#pragma once

#include <QString>

// The extensions (lower case, ";" between them) that make a file an audio or a video track:
// tracks are counted and numbered by the layout and by destination checks alike.
const QString& AudioExtensionList();
const QString& VideoExtensionList();
