#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "VelmoCopyDataMod.h"

// Any bytes, read as UTF-8, are a template line of a definition file and, after the first line
// break, a planned path. Filling the template from a file entry, its folder and the project must
// end without a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const qsizetype cut = text.indexOf(u'\n');
    const QString line = cut < 0 ? text : text.left(cut);
    const QString path = cut < 0 ? QStringLiteral("Book\\Part 1\\01 One.mp3") : text.mid(cut + 1);
    TVelmoProject project(QStringLiteral("Fuzz"));
    auto item = std::make_unique<TSourceRec>(0, QStringLiteral("/srv/a.mp3"), path, 10, 45000.5, QString(),
                                             false, false);
    item->DerivePath = path;
    project.FSourceList.push_back(std::move(item));
    const TSourceDirRec folder(path);
    const QString prefix = line.section(u':', 0, 0);
    project.SourceItem(0).ParseRecord(line, prefix);
    folder.ParseRecord(line, prefix);
    project.ParseProjectOptions(project.ParseRecord(line));
    return 0;
}
