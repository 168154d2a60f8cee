/*
 * Tests the hint module: balloon timeouts, showing, toggling and hiding a balloon, a delayed show
 * and a timed close, anchoring at a point, handling ordinary tooltips while the module exists, and
 * the nesting busy cursor. A balloon is found among the top-level windows by its object name. The
 * Hints fixture creates the module and shows a 300 by 200 window at 100,100 before each test. The
 * module registers itself, so QelHintModule() returns it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>

#include "QelHint.h"

namespace {

// Counts the hint requests that reach the widget itself.
class THintCountingWidget : public QWidget {
public:
    // Counts ToolTip events that reach event(); the test expects none while a module exists.
    int HintEvents = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip)
            ++HintEvents;
        return QWidget::event(e);
    }
};

// Returns the first visible top-level window named JvBalloonHint1, so a balloon that is only
// hidden counts as gone.
QWidget* Balloon() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("JvBalloonHint1") && w->isVisible())
            return w;
    return nullptr;
}

class Hints : public ::testing::Test {
protected:
    Hints() {
        FWindow.setGeometry(100, 100, 300, 200);
        FWindow.show();
    }
    TQelHintModule FModule;
    QWidget FWindow;
};

} // namespace

// For a hundred characters, a timeout of 0 or below gives 10000 ms and a positive one is used as
// given. Ordinary hints get 20000 ms for empty text and 25000 ms for a hundred characters.
TEST(HintTimeouts, GrowWithTheText) {
    const QString hundred(100, u'x');
    EXPECT_EQ(BalloonHintTimeout(hundred, 0), 10000);
    EXPECT_EQ(BalloonHintTimeout(hundred, -1), 10000);
    EXPECT_EQ(BalloonHintTimeout(hundred, 700), 700);
    EXPECT_EQ(OrdinaryHintTimeout(hundred), 25000);
    EXPECT_EQ(OrdinaryHintTimeout(QString()), 20000);
}

// HintShowing with an empty title or text matches any. Showing the same title and text again keeps
// the same balloon window. Toggling with them hides the balloon and then shows it again. Showing
// with empty text hides any balloon.
TEST_F(Hints, BalloonShowsTogglesAndHides) {
    EXPECT_EQ(QelHintModule(), &FModule);
    FModule.ShowBalloonHint(&FWindow, QStringLiteral("Volume label"), QStringLiteral("Not allowed"));
    QWidget* shown = Balloon();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(FModule.HintShowing());
    EXPECT_TRUE(FModule.HintShowing(QStringLiteral("Volume label")));
    EXPECT_TRUE(FModule.HintShowing(QString(), QStringLiteral("Not allowed")));
    EXPECT_FALSE(FModule.HintShowing(QStringLiteral("Other"), QStringLiteral("Other")));

    FModule.ShowBalloonHint(&FWindow, QStringLiteral("Volume label"), QStringLiteral("Not allowed"));
    EXPECT_EQ(Balloon(), shown);

    FModule.ToggleBalloonHint(&FWindow, QStringLiteral("Volume label"), QStringLiteral("Not allowed"));
    EXPECT_FALSE(FModule.HintShowing());
    FModule.ToggleBalloonHint(&FWindow, QStringLiteral("Volume label"), QStringLiteral("Not allowed"));
    EXPECT_TRUE(FModule.HintShowing());

    FModule.ShowBalloonHint(&FWindow, QStringLiteral("Title"), QString());
    EXPECT_FALSE(FModule.HintShowing());
    EXPECT_EQ(Balloon(), nullptr);
}

// With a 50 ms delay and a 100 ms timeout, nothing shows at once; qWaitFor then sees the balloon
// appear and later disappear.
TEST_F(Hints, BalloonWaitsForItsDelayAndClosesAfterItsTimeout) {
    FModule.ShowBalloonHint(&FWindow, QStringLiteral("Later"), QStringLiteral("Text"), {}, 50, 100);
    EXPECT_FALSE(FModule.HintShowing());
    EXPECT_TRUE(QTest::qWaitFor([this] { return FModule.HintShowing(); }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !FModule.HintShowing(); }));
}

// The point is in FWindow's coordinates although the hint is for a child. The balloon's left edge
// and bottom edge meet that point.
TEST_F(Hints, BalloonPointsAtAPositionOfTheWindow) {
    auto* child = new QWidget(&FWindow);
    child->setGeometry(10, 10, 50, 20);
    const QPoint anchor = FWindow.mapToGlobal(QPoint(120, 150));
    FModule.ShowBalloonHint(child, QStringLiteral("Here"), QStringLiteral("Text"), QPoint(120, 150));
    QWidget* shown = Balloon();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->x(), anchor.x());
    EXPECT_EQ(shown->y() + shown->height(), anchor.y());
}

// The module lives only inside the inner block. While it exists, the request never reaches the
// widget; after the module is destroyed, the same request arrives once.
TEST(OrdinaryHints, AreShownByTheModuleWhileItLives) {
    THintCountingWidget widget;
    widget.setToolTip(QStringLiteral("Save the project"));
    widget.show();
    QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
    {
        const TQelHintModule module;
        QApplication::sendEvent(&widget, &request);
        EXPECT_EQ(widget.HintEvents, 0);
    }
    QApplication::sendEvent(&widget, &request);
    EXPECT_EQ(widget.HintEvents, 1);
}

// The first BeginBusy hides the balloon. Calls nest, so only the last matching EndBusy removes the
// wait cursor. An extra EndBusy leaves no cursor, and the next BeginBusy sets it again.
TEST_F(Hints, BusyCursorNestsAndHidesTheBalloon) {
    FModule.ShowBalloonHint(&FWindow, QStringLiteral("Title"), QStringLiteral("Text"));
    BeginBusy();
    EXPECT_FALSE(FModule.HintShowing());
    BeginBusy();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EndBusy();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EndBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EndBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    BeginBusy();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EndBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
