#include <cstddef>
#include <cstdint>

#include <QString>

#include "Evaluate.h"

// Any bytes, read as UTF-8, are a possible "Test" text of a definition file: evaluating it must
// end, without a fault, and give the same result every time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString value = EvaluateExpression(text);
    if (EvaluateExpression(text) != value)
        __builtin_trap();
    IsTrueExpression(text);
    return 0;
}
