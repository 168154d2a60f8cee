#pragma once

#include "ProjectRules.h"

// The definition stores as the source of a project's rewrite rule sets and content checks.
// LoadPlayerDefinitions installs it; GUI thread only.
class TPlayerRules : public IProjectRules {
public:
    QStringList RewriteRuleLines(const QString& ruleSet) const override;
    void CheckTargetExceptions(TVelmoProject& project) override;
    void CheckTargetRules(TVelmoProject& project) override;
};
