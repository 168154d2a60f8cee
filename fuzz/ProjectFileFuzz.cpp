#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "VelmoCopyDataMod.h"

namespace {
QStringList LoadAndSave(const QByteArray& bytes) {
    TVelmoProject project(QStringLiteral("Fuzz"));
    project.LoadFromFile(FuzzFile(QStringLiteral("Fuzz.dnxcopy"), bytes));
    return project.SaveToLines(QString());
}

// The bytes a save writes for these lines: UTF-8 with its signature, CR LF after each line.
QByteArray FileBytes(const QStringList& lines) {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}
} // namespace

// Any bytes are a possible project file. Loading it must end without a fault, and what the
// project then saves must load back to the same saved text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList saved = LoadAndSave(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (LoadAndSave(FileBytes(saved)) != saved)
        __builtin_trap();
    return 0;
}
