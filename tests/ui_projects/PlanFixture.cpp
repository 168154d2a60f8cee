#include "PlanFixture.h"

#include "QelIniFiles.h"
#include "QelTranslate.h"

TPlanTest::TPlanTest() {
    TQelIniFile scratch{QStringList(), QString()};
    SetLanguage(QStringLiteral("English"), scratch);
    FProject.AddFileSpec(QStringLiteral("/src/*"), QString(), QString());
}

TSourceRec& TPlanTest::File(const QString& derivePath, const QString& targetPath, const QString& sourcePath,
                            int fileSpec) {
    // An empty target falls back to the derive path. An empty source is made from "/src/" and the
    // target with backslashes turned to slashes, e.g. "a\\b.mp3" gives "/src/a/b.mp3".
    const QString target = targetPath.isEmpty() ? derivePath : targetPath;
    const QString source =
        sourcePath.isEmpty() ? QStringLiteral("/src/") + QString(target).replace(u'\\', u'/') : sourcePath;
    auto rec = std::make_unique<TSourceRec>(fileSpec, source, target, 1000, 0, QString(), false, false);
    rec->DerivePath = derivePath;
    FProject.FSourceList.push_back(std::move(rec));
    // Only entries that are not folders count toward FSourceFileCount.
    if (!FProject.FSourceList.back()->IsFolderEntry())
        ++FProject.FSourceFileCount;
    return *FProject.FSourceList.back();
}

TSourceDirRec& TPlanTest::Dir(const QString& targetDir, int dirs, int files) {
    // The record is added first and then looked up by its target folder, so its counts can be set
    // through the returned reference.
    FProject.AddSourceDir(targetDir, 0, 0, 0, false, false, false, 0);
    TSourceDirRec& dir = FProject.SourceDirItem(FProject.FindSourceDir(targetDir));
    dir.DirCount = dirs;
    dir.FileCount = files;
    return dir;
}
