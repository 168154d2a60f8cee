#pragma once

#include <memory>

#include <QHash>
#include <QString>

#include "CheckDefinitions.h"

class TQelRegex;
class TQelRegexMatch;
class TVelmoProject;

// One run of a player's content checks over the plan a rebuild has just made: it marks exempt,
// failing and excluded entries and writes the result lines. Made by the project's rule
// interface for each run; GUI thread only. The project must outlive it.
class TPlanChecker {
public:
    explicit TPlanChecker(TVelmoProject& project);
    ~TPlanChecker();
    TPlanChecker(const TPlanChecker&) = delete;
    TPlanChecker& operator=(const TPlanChecker&) = delete;

    // Every EXCEPT check: the entries its Rule selects become exempt. Faulty Rules are ignored.
    void CheckTargetExceptions();
    // Every other check: one line per check number appended to FCheckResultList, failing entries
    // flagged as the tone asks, CriticalError set when a CRITICAL check failed on a project with
    // file specs.
    void CheckTargetRules();
    // Whether entry index of the check's kind passes. compare is the check's Comp expanded for the
    // entry ("" to match the path instead). Throws EQelRegexError for a faulty Also.
    bool CheckTargetEntry(const TCheckDefinition& check, int index, const QString& compare,
                          const QString& path, const TQelRegex& rule);

private:
    // The result line of one check without its tone prefix.
    QString RunCheck(const TCheckDefinition& check);
    void FlagFailure(const TCheckDefinition& check, int index, const QString& failText);
    bool RelatedEntryQualifies(const TCheckDefinition& check, int index, const QString& test,
                               const TQelRegexMatch& m);
    const TQelRegex& CompiledAlso(const QString& pattern);

    int Count(TCheckKind kind) const;
    // Duplicate files take no part in any check.
    bool Skipped(TCheckKind kind, int index) const;
    QString RulePath(TCheckKind kind, int index) const;
    QString ParseRecord(TCheckKind kind, int index, const QString& s, const QString& prefix) const;

    TVelmoProject& FProject;
    // The Also patterns of the check being run, compiled once per text.
    QHash<QString, std::shared_ptr<TQelRegex>> FAlsoCache;
};
