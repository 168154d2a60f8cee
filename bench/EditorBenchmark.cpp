#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ProjectForm.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

// Albums of 100 tracks each below artist folders of 20 albums.
void MakeTree(const QString& root, int files) {
    for (int i = 0; i < files; ++i) {
        const QString folder =
            QStringLiteral("%1/Artist %2/Album %3").arg(root).arg(i / 2000, 3, 10, QChar(u'0')).arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        QFile(QStringLiteral("%1/%2 Track.mp3").arg(folder).arg(i % 100, 2, 10, QChar(u'0')))
            .open(QIODevice::WriteOnly);
    }
}

// One refresh of the project editor, as a change of any option control runs it: the controls
// stored into the scratch project, its plan rebuilt, the grid totals, reports and tab captions.
void EditorRefresh(benchmark::State& state) {
    QTemporaryDir dir;
    MakeTree(dir.path(), int(state.range(0)));
    TVelmoProject project(QStringLiteral("Library"));
    project.FTargetPlayer = QStringLiteral("Custom");
    project.FMultiLevelFolders = 2;
    project.FSequenceFileNames = true;
    project.FOnlyExts = QStringLiteral("mp3");
    project.AddFileSpec(dir.path(), QStringLiteral("Library"), QString());
    TProjectForm form;
    form.EditProject(project);
    for (auto _ : state)
        form.UpdateProjectControls(false, false, false);
    state.counters["planned"] = double(form.TempProject().FSourceList.size());
}

BENCHMARK(EditorRefresh)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadPlayerDefinitions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreePlayerDefinitions();
    return 0;
}
