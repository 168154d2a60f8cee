#pragma once

#include <QString>

// Removes the title from the tags of a copied audio file, chosen by extension: only ".mp3" files
// change. The ID3v1 title field is blanked in place and the ID3v2 title frame (TIT2) is dropped;
// every other field and frame stays, the ID3v2 tag keeps its version (a version the tag library
// cannot write, ID3v2.2, is left alone) and no tag is ever added. Returns true when the file
// was changed. Failures leave the file as it was and give false. Safe on any thread.
bool StripTitleTags(const QString& fileName);
// The same for a file whose name decides the kind but which is reached through another path
// (an open descriptor's /proc path).
bool StripTitleTags(const QString& fileName, const QString& accessPath);
