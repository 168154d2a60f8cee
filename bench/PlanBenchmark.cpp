/*
 * Builds a temporary tree of empty mp3 files, with one cover.jpg per album, and times how long a
 * project limited to mp3 takes to rebuild its plan of that tree in a two-level layout. The second
 * benchmark also adds announcement and end-signal files from a sounds folder beside the library.
 * Counters report the size of the plan left by the last rebuild.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "VelmoCopyDataMod.h"

namespace {

// A library of albums of 100 tracks each, 20 albums to an artist, plus a cover per album.
void MakeTree(const QString& root, int files) {
    for (int i = 0; i < files; ++i) {
        // Example: i = 2150 gives album 21, artist 21 / 20 = 1 padded to "0001", track 50, so the
        // file is "Artist 0001/Album 21/50 Track.mp3".
        const int album = i / 100;
        const QString folder =
            QStringLiteral("%1/Artist %2/Album %3").arg(root).arg(album / 20, 4, 10, QChar(u'0')).arg(album);
        // The first track of each album creates the folder before any file is opened in it.
        if (i % 100 == 0) {
            QDir().mkpath(folder);
            QFile(folder + QStringLiteral("/cover.jpg")).open(QIODevice::WriteOnly);
        }
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(QStringLiteral("%1/%2 Track.mp3").arg(folder).arg(i % 100, 2, 10, QChar(u'0')))
            .open(QIODevice::WriteOnly);
    }
}

// Rebuilds the plan of a generated tree in a two-level numbered layout.
void PlanTree(benchmark::State& state) {
    const int files = int(state.range(0));
    QTemporaryDir dir;
    MakeTree(dir.path(), files);
    TVelmoProject project(QStringLiteral("Library"));
    project.FMultiLevelFolders = 2;
    project.FSequenceFileNames = true;
    project.FSequenceBefore = true;
    project.FOnlyExts = QStringLiteral("mp3");
    project.AddFileSpec(dir.path(), QStringLiteral("Library"), QString());
    // Only the rebuild is timed; the tree and project setup happen before the loop.
    for (auto _ : state)
        project.UpdateSourceList();
    state.counters["planned"] = double(project.FSourceList.size());
    state.counters["folders"] = double(project.FSourceDirList.size());
}

BENCHMARK(PlanTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with an announcement before and a signal after every track and around every folder,
// which injects more entries than the scan finds.
void PlanTreeWithSignals(benchmark::State& state) {
    const int files = int(state.range(0));
    QTemporaryDir dir;
    // The library sits in a subfolder so the sounds folder stays outside the scanned source.
    MakeTree(dir.path() + QStringLiteral("/Library"), files);
    const QString sound = dir.path() + QStringLiteral("/sounds/ding.mp3");
    QDir().mkpath(dir.path() + QStringLiteral("/sounds"));
    QFile(sound).open(QIODevice::WriteOnly);
    TVelmoProject project(QStringLiteral("Library"));
    project.FMultiLevelFolders = 2;
    project.FOnlyExts = QStringLiteral("mp3");
    project.FFolderAnnouncements = project.FFolderEndSignals = true;
    project.FTrackAnnouncements = project.FTrackEndSignals = true;
    project.FFolderAnnouncementsDir = dir.path() + QStringLiteral("/sounds");
    project.FTrackAnnouncementsDir = project.FFolderAnnouncementsDir;
    project.FFolderEndSignalFile = sound;
    project.FTrackEndSignalFile = sound;
    project.AddFileSpec(dir.path() + QStringLiteral("/Library"), QStringLiteral("Library"), QString());
    for (auto _ : state)
        project.UpdateSourceList();
    state.counters["planned"] = double(project.FSourceList.size());
}

BENCHMARK(PlanTreeWithSignals)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The application object exists before any benchmark runs and lives until they end.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
