#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include "CheckDefinitions.h"

class TVelmoProject;

// How the rules status shows one check after a run.
enum TCheckState {
    chsNote,
    chsNoRule,
    chsBadRule,
    chsPassed,
    chsFailed,
};

// One listed check: its definition, what it says and how it came out.
struct TCheckStatus {
    int Number = 0;
    TCheckType Type = checkAll;
    TCheckTone Tone = ctError;
    TCheckState State = chsNote;
    // The check's description (HTML allowed), expanded for the project.
    QString Description;
    // Its result line without the tone prefix.
    QString Result;
};

// The checks of the project's player that the rules status lists, in check order, read from the
// results of the project's last check run. Checks without a description, passed WARN and INFO
// checks and, unless the Debug setting is on, DEBUG checks are left out. GUI thread only.
QList<TCheckStatus> CheckStatusList(const TVelmoProject& project);

// One line per listed check, for logs and the command line: a status word, the check number,
// the description as plain text on one line and, where there is one, the result or the note.
QStringList CheckStatusLines(const TVelmoProject& project);
