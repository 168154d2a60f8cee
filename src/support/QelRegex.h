#pragma once

#include <memory>
#include <stdexcept>

#include <QString>
#include <QStringList>

// A pattern that does not compile, or a match that ran into the work limits.
class EQelRegexError : public std::runtime_error {
public:
    explicit EQelRegexError(const QString& message);
};

enum TQelRegexOption {
    roNone = 0,
    roCaseless = 1,
    // Empty matches do not count.
    roNotEmpty = 2,
};

// The first match of a pattern in a text: the whole match (group 0) and the capture groups up to
// the highest one that took part.
class TQelRegexMatch {
public:
    bool Matched() const { return !FGroups.isEmpty(); }
    // Groups 0 to Count() - 1; 0 when there was no match.
    int Count() const { return static_cast<int>(FGroups.size()); }
    // "" for a group that did not take part or lies above Count() - 1.
    QString Group(int n) const { return n >= 0 && n < FGroups.size() ? FGroups.at(n) : QString(); }

private:
    friend class TQelRegex;
    QStringList FGroups;
};

// A Perl-compatible regular expression over UTF-16 text, as the definition files write them.
// Patterns come from data files, so every match runs under limits on backtracking work, depth
// and memory: a pathological pattern gives an error instead of hanging or exhausting the
// program. Matching is unanchored. Immutable once built; Match may run on any thread.
class TQelRegex {
public:
    // options: TQelRegexOption values or'ed together. Throws EQelRegexError naming the fault and
    // its position when the pattern does not compile.
    TQelRegex(const QString& pattern, int options);
    ~TQelRegex();
    TQelRegex(TQelRegex&& other) noexcept;
    TQelRegex& operator=(TQelRegex&& other) noexcept;

    // Throws EQelRegexError when the limits stop the match.
    TQelRegexMatch Match(const QString& subject) const;
    bool Matches(const QString& subject) const { return Match(subject).Matched(); }

private:
    struct TData;
    std::unique_ptr<TData> d;
};
