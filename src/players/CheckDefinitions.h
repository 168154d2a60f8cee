#pragma once

#include <QString>

// Which planned entries a content check examines.
enum TCheckKind {
    checkFile = 0,
    checkFolder = 1,
};

// What must hold for the entries a content check selects.
enum TCheckType {
    checkAll = 0,
    checkEvery = 1,
    checkAny = 2,
    checkOne = 3,
    checkFirst = 4,
    checkNone = 5,
    checkTest = 6,
    checkAlso = 7,
    checkNotso = 8,
    checkPrev = 9,
    checkNotPrev = 10,
    checkNext = 11,
    checkNotNext = 12,
    checkNear = 13,
    checkNotNear = 14,
    checkExcept = 15,
    CheckInfo = 16,
    CheckAlert = 17,
};

// How much a failing check weighs, lowest first.
enum TCheckTone {
    ctDebug = 0,
    ctInfo = 1,
    ctWarn = 2,
    ctError = 3,
    ctCritical = 4,
    ctExclude = 5,
};

// One content check of a player as its "Check" + number keys define it (the description "Text"
// aside, which callers read in the interface language). Plain data.
struct TCheckDefinition {
    int Number = 0;
    // PlayerCheckExists: the check has a Rule or a Text.
    bool Exists = false;
    TCheckKind Kind = checkFile;
    TCheckType Type = checkAll;
    TCheckTone Tone = ctError;
    QString Rule;
    QString Comp;
    QString Test;
    TCheckKind Akin = checkFile;
    QString Also;
    QString ACom;

    // ALSO to NOTNEAR: a related entry decides.
    bool Relational() const { return Type >= checkAlso && Type <= checkNotNear; }
    // Whether the check runs at all: it exists, has a Rule, and is not a debugging check while
    // the Debug setting is off.
    bool Runs() const;
};

// Reads every field of check number i for the player and structure.
TCheckDefinition ReadCheckDefinition(const QString& player, int structIndex, int i);

// The keyword of a value: its first word, upper-cased.
QString CheckKeyword(const QString& value);
TCheckKind ParseCheckKind(const QString& value, TCheckKind def);
// Unknown keywords give ALL.
TCheckType ParseCheckType(const QString& value);
// Unknown keywords give INFO for the types INFO and ALERT, ERROR for every other type.
TCheckTone ParseCheckTone(const QString& value, TCheckType type);

// The text as a regular-expression literal: the characters . [ ] ( ) ? * + { } ^ $ | and the
// backslash escaped, a NUL written as backslash and 0 ("\000" before an octal digit), every CR LF
// pair as backslash r backslash n.
QString RegexLiteral(const QString& text);

// Check texts and failure texts as plain text: pairs of simple formatting tags (b, i, s, u, big,
// small, sub, sup, font) around tag-free text reduced to that text, "<br>" to a line break and
// "<p>" and "</p>" to a blank line.
QString HtmlToPlainText(const QString& s);
