/*
 * Checks the titles given to projects in the application-wide open list. A default title gets a
 * rising number that is never reused, a title already open under another project is numbered when
 * case is ignored, and a freed project's title becomes free again. UniqueProjectTitle is called
 * directly, with a project to leave out of the search and a flag that forces a number.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "OpenProjects.h"
#include "VelmoCopyDataMod.h"

namespace {
// The counter is application-wide and never reset, so tests read the number they were given.
int NumberOf(const QString& title, const QString& base) {
    // Parses "base (n)": "New Project (7)" gives 7. On a mismatch the test fails, and the text
    // between the brackets is still passed to toInt.
    const QString prefix = base + " (";
    EXPECT_TRUE(title.startsWith(prefix) && title.endsWith(')')) << title.toStdString();
    return title.mid(prefix.size(), title.size() - prefix.size() - 1).toInt();
}

// Registers a project in the open list for the life of the test.
struct TOpenProject {
    // The member project is built before the body runs, so it is added to the open list with the
    // title it has already been given.
    explicit TOpenProject(const QString& title) : project(title) { OpenProjects().Add(&project); }
    TVelmoProject project;
};

// The first project is freed before the third is made; the third still gets n + 2, so a freed
// number is not given out again.
TEST(ProjectTitle, NewProjectsAreNumberedWithoutReuse) {
    auto first = std::make_unique<TOpenProject>("New Project");
    TOpenProject second("New Project");
    const int n = NumberOf(first->project.FProjectTitle, "New Project");
    EXPECT_EQ(NumberOf(second.project.FProjectTitle, "New Project"), n + 1);
    first.reset();
    TOpenProject third("New Project");
    EXPECT_EQ(NumberOf(third.project.FProjectTitle, "New Project"), n + 2);
}

TEST(ProjectTitle, TitleOfAnotherOpenProjectIsNumbered) {
    TOpenProject book("book");
    EXPECT_EQ(book.project.FProjectTitle, "book");
    // "book" is open and "Book" differs only in case, yet it is still numbered.
    const TVelmoProject other("Book");
    EXPECT_TRUE(other.FProjectTitle.startsWith("Book ("));
    // Passing book itself leaves its own title out of the search. With false, a title not in use
    // comes back unchanged, even spelled like the default title; with true it is numbered, but an
    // empty title stays empty.
    EXPECT_EQ(UniqueProjectTitle(&book.project, "Book", false), "Book");
    EXPECT_EQ(UniqueProjectTitle(nullptr, "Tale", false), "Tale");
    EXPECT_EQ(UniqueProjectTitle(nullptr, "", true), "");
    EXPECT_TRUE(UniqueProjectTitle(nullptr, "Tale", true).startsWith("Tale ("));
    EXPECT_EQ(UniqueProjectTitle(nullptr, "new project", false), "new project");
}

TEST(ProjectTitle, NumberingSkipsTitlesInUse) {
    // Only reads the next number, n. The title with n + 1 is then taken by an open project, so
    // numbering skips it and gives n + 2.
    const int n = NumberOf(UniqueProjectTitle(nullptr, "Probe", true), "Probe");
    TOpenProject taken(QString("Probe (%1)").arg(n + 1));
    EXPECT_EQ(UniqueProjectTitle(nullptr, "Probe", true), QString("Probe (%1)").arg(n + 2));
}

TEST(ProjectTitle, FreedProjectLeavesTheOpenList) {
    auto project = std::make_unique<TVelmoProject>("Gone");
    OpenProjects().Add(project.get());
    EXPECT_EQ(OpenProjects().Items().count(project.get()), 1);
    // Only freeing the project, with no call to remove it, makes "Gone" free again.
    project.reset();
    EXPECT_EQ(UniqueProjectTitle(nullptr, "Gone", false), "Gone");
}
} // namespace
