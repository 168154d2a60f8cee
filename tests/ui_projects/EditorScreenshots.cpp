#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>

#include "EditorFixture.h"
#include "ProjectForm.h"
#include "VelmoCopyDataMod.h"

namespace {

class EditorScreenshots : public TEditorFixture {};

} // namespace

// Pictures of every tab with the example project, for the documentation; runs only when
// DNX_SCREENSHOT_DIR names the folder to write them to.
TEST_F(EditorScreenshots, EveryTabOfTheExampleProject) {
    const QString folder = qEnvironmentVariable("DNX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "DNX_SCREENSHOT_DIR is not set";
    const QString example =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../examples/Example.dnxcopy");
    TVelmoProject project(QStringLiteral("*"));
    project.LoadFromFile(QDir::cleanPath(example));
    ASSERT_FALSE(project.FFileSpecList.empty()) << example.toStdString();
    TProjectForm form;
    form.EditProject(project);
    form.show();
    // The offscreen screen is smaller than the editor; the stored layout would be clamped to it.
    form.resize(1240, 720);
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    const char* names[] = {"files",   "device",  "audio", "speech", "options",
                           "changes", "details", "copy",  "notes"};
    QDir().mkpath(folder);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabVisible(i, true);
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString file =
            QStringLiteral("%1/editor-%2-%3.png").arg(folder).arg(i).arg(QString::fromLatin1(names[i]));
        EXPECT_TRUE(form.grab().toImage().save(file)) << file.toStdString();
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
}
