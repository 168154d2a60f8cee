#pragma once

#include <QString>

// The words of text that sound right when read aloud: codes that mix letters and digits and a
// long trailing number are dropped, leading zeros go, and the white list (always keep) and the
// black list (always drop) decide first; both lists are words separated by single spaces and
// compared without regard to letter case. A one-word text is never emptied. Dropped words leave
// their separating spaces behind. Safe on any thread.
QString SpeakableString(const QString& text, const QString& whiteList, const QString& blackList);
