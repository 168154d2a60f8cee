#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "QelIniFiles.h"
#include "VelmoCopyDataMod.h"

namespace {
QStringList LoadAndSave(const QStringList& lines) {
    TVelmoProject project(QStringLiteral("Fuzz"));
    project.LoadFromIniFile(TQelIniFile(lines, QString()));
    return project.SaveToLines(QString());
}
} // namespace

// Any bytes, read as UTF-8 lines, are a possible project file. Loading it must end without a
// fault, and what the project saves must load back to the same saved text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList saved = LoadAndSave(FuzzLines(FuzzText(data, size)));
    if (LoadAndSave(saved) != saved)
        __builtin_trap();
    return 0;
}
