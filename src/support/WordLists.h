#pragma once

#include <QString>

// A word list in its stored form: lower-case words separated by ";" (".MP3, .Wav | ogg" gives
// "mp3;wav;ogg"; an empty or all-punctuation text gives "").
QString NormalizeWordList(const QString& text);

// Whether name (a leading "." ignored) is one of the words of a stored list, regardless of
// letter case. An empty list holds every name, the list "0" none.
bool WordInList(const QString& name, const QString& list);
bool WordInList(QStringView name, const QString& list);
