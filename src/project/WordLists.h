#pragma once

#include <QString>

// A word list in its stored form: lower-case words separated by ";" (".MP3, .Wav | ogg" gives
// "mp3;wav;ogg"; an empty or all-punctuation text gives "").
QString NormalizeWordList(const QString& text);
