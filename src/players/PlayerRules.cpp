/*
 * Thin TPlayerRules members: one reads a rewrite rule set's lines from the rewrite definition
 * store, two run a fresh TPlanChecker over the given project.
 */
#include "PlayerRules.h"

#include "QelIniFiles.h"
#include "VelmoCopyChecks.h"
#include "VelmoCopyPlayers.h"

QStringList TPlayerRules::RewriteRuleLines(const QString& ruleSet) const {
    const TQelIniFile& store = RewriteDefinitions();
    // An empty name or a missing section gives an empty list without reading values.
    if (ruleSet.isEmpty() || !store.SectionExists(ruleSet))
        return {};
    return store.ReadSectionValues(ruleSet);
}

void TPlayerRules::CheckTargetExceptions(TVelmoProject& project) {
    TPlanChecker(project).CheckTargetExceptions();
}

void TPlayerRules::CheckTargetRules(TVelmoProject& project) {
    TPlanChecker(project).CheckTargetRules();
}
