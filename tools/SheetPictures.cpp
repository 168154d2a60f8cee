// Pictures of a project's printed sheet in every size, for the documentation:
//   dnxcopy-sheets PROJECT OUTDIR
// writes OUTDIR/sheet-narrow.png, sheet-medium.png and sheet-full.png (first page each, A4 at
// 100 dots per inch, drawn by the same code that prints).

#include <cstdio>
#include <exception>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "ProjectPrint.h"
#include "QelApplication.h"
#include "QelTranslate.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("Usage: dnxcopy-sheets PROJECT OUTDIR\n", stderr);
        return 2;
    }
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    LoadSettings();
    SetLanguage(QString(), SettingsFile());
    LoadPlayerDefinitions();
    try {
        TVelmoProject project(QString{});
        project.LoadFromFile(QFileInfo(args[1]).absoluteFilePath());
        project.UpdateSourceList();
        constexpr int Dpi = 100;
        const QSize a4(210 * Dpi * 10 / 254, 297 * Dpi * 10 / 254);
        const struct {
            TPrintSize Size;
            const char* Name;
        } sizes[] = {{printNarrow, "narrow"}, {printMedium, "medium"}, {printFull, "full"}};
        for (const auto& s : sizes) {
            TImageSheetCanvas canvas(a4, Dpi);
            PrintProjectSheet(project, s.Size, canvas);
            const QString file =
                QDir(args[2]).filePath(QStringLiteral("sheet-%1.png").arg(QLatin1String(s.Name)));
            if (!canvas.Finish().front().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
