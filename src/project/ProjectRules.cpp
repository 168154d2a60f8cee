/*
 * Keeps the installed rules object behind a global pointer that starts at a built-in object with
 * no rule sets and no checks, and falls back to it.
 */
#include "ProjectRules.h"

#include "VelmoCopyDataMod.h"

namespace {

class TNoProjectRules : public IProjectRules {
public:
    QStringList RewriteRuleLines(const QString&) const override { return {}; }
    void CheckTargetExceptions(TVelmoProject&) override {}
    void CheckTargetRules(TVelmoProject& project) override {
        // Appends exactly MaxPlayerChecks empty lines, so FCheckResultList keeps its expected
        // length even without definitions.
        for (int i = 0; i < MaxPlayerChecks; ++i)
            project.FCheckResultList << QString();
    }
};

TNoProjectRules NoProjectRules;
IProjectRules* Installed = &NoProjectRules;

} // namespace

IProjectRules& ProjectRules() {
    return *Installed;
}

void SetProjectRules(IProjectRules* rules) {
    Installed = rules ? rules : &NoProjectRules;
}
