#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "RewriteRules.h"
#include "VelmoCopyDataMod.h"

// Any bytes, read as UTF-8 lines, are a rule list of a definition file; its last line is a path
// to rewrite. Rewriting as a source path and as a planned target must end without a fault, and
// whatever a rule made of the path stays inside the destination.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList rules = FuzzLines(FuzzText(data, size));
    const QString path = rules.takeLast();
    TVelmoProject project(QStringLiteral("Fuzz"));
    project.FSourceRewriteList = rules;
    project.FTargetRewriteList = rules;
    project.FSourceList.push_back(
        std::make_unique<TSourceRec>(0, QString(), path, 0, 0, QString(), false, false));
    project.FSourceList.back()->DerivePath = path;
    try {
        QString source = path;
        if (project.RewritePath(source) && LeavesDestinationRoot(source))
            __builtin_trap();
        project.RewriteTargetList();
        const QString& planned = project.FSourceList.back()->DerivePath;
        if (planned != path && LeavesDestinationRoot(planned))
            __builtin_trap();
    } catch (const ERewriteRuleError&) {
    }
    return 0;
}
