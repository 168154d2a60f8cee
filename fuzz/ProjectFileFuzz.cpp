#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"
#include "PrivateRoot.h"
#include "VelmoCopyDataMod.h"

namespace {
// The project file, in the private folder that every input runs in as its root: the input's
// source folders, relative or absolute, can then only find that folder and this file.
const QString ProjectFile = QStringLiteral("Fuzz.dnxcopy");

QStringList LoadAndSave(const QByteArray& bytes) {
    const QString fileName = u'/' + ProjectFile;
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    file.close();
    TVelmoProject project(QStringLiteral("Fuzz"));
    project.LoadFromFile(fileName);
    return project.SaveToLines(QString());
}

// The bytes a save writes for these lines: UTF-8 with its signature, CR LF after each line.
QByteArray FileBytes(const QStringList& lines) {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Exit code of a program that cannot run here; ctest counts the corpus test as skipped.
constexpr int CannotRunHere = 77;
} // namespace

// Inputs name any folder they like: without a private root they are not run at all.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString failure = TPrivateRoot::Allow();
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "no private root for the inputs: %s\n", qPrintable(failure));
    std::exit(CannotRunHere);
}

// Any bytes are a possible project file. Loading it must end without a fault, either refused as
// no project or with a project whose saved text loads back to the same saved text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool same = false;
    {
        const TPrivateRoot root(FuzzFolder());
        QStringList saved;
        bool refused = false;
        try {
            saved = LoadAndSave(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        } catch (const EProjectError&) {
            refused = true;
        }
        same = refused || LoadAndSave(FileBytes(saved)) == saved;
    }
    // Outside the private root, so that the input that did this is kept where the run keeps them.
    if (!same)
        __builtin_trap();
    return 0;
}
