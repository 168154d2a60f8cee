#pragma once

#include <QString>
#include <QStringList>

class TVelmoProject;

// What a rebuild of the plan needs from the definition stores besides a player's options: the
// rewrite rule sets and the player's content checks. The player layer installs its
// implementation together with the definitions; until then there are no rule sets and no checks,
// which is exactly what an installation without definition files gives. GUI thread only; the
// installed object is not owned.
class IProjectRules {
public:
    virtual ~IProjectRules() = default;
    // The entries of the rule set, one "pattern=template" line each, in order; empty for "" or a
    // set the store does not hold.
    virtual QStringList RewriteRuleLines(const QString& ruleSet) const = 0;
    // Marks the planned entries that the player's exception checks exempt.
    virtual void CheckTargetExceptions(TVelmoProject& project) = 0;
    // Runs every other check of the player: appends one line per check number to the project's
    // FCheckResultList, flags the failing entries and sets CriticalError when a critical check
    // failed.
    virtual void CheckTargetRules(TVelmoProject& project) = 0;
};

// The number of content checks a player may define; FCheckResultList holds as many lines.
constexpr int MaxPlayerChecks = 99;

IProjectRules& ProjectRules();
// nullptr restores the empty definitions.
void SetProjectRules(IProjectRules* rules);
