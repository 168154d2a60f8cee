/*
 * Checks the print-size dialog that PrintProject shows before printing. PressWhenShown queues a
 * click on one named button, and PrintProject then opens the modal dialog whose event loop runs
 * that click. Each size button must pass exactly its size to the print callback and make
 * PrintProject return true, while Cancel prints nothing and returns false.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "ProjectForm.h"
#include "VelmoCopyDataMod.h"

namespace {

// Presses the named button of the print-size dialog once it shows.
void PressWhenShown(const QString& button) {
    // A zero-delay single shot runs only once control is back in an event loop, which here is the
    // dialog's own modal loop, so the click comes after the dialog shows. A failed ASSERT returns
    // only from this lambda.
    QTimer::singleShot(0, [button] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* b = dialog->findChild<QAbstractButton*>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        b->click();
    });
}

} // namespace

TEST(PrintSizeDialog, EachButtonPrintsItsSizeAndCancelPrintsNothing) {
    TVelmoProject project(QStringLiteral("Sheet"));
    const struct {
        const char* Button;
        std::optional<TPrintSize> Printed;
    } cases[] = {{"NarrowButton", printNarrow},
                 {"MediumButton", printMedium},
                 {"FullButton", printFull},
                 {"CancelButton", std::nullopt}};
    for (const auto& c : cases) {
        std::optional<TPrintSize> printed;
        PressWhenShown(QString::fromLatin1(c.Button));
        // The callback records the size it was asked to print and reports success, so the result
        // shows whether the dialog's choice reached it.
        const bool result = PrintProject(&project, nullptr, [&](TVelmoProject& p, TPrintSize size) {
            EXPECT_EQ(&p, &project);
            printed = size;
            return true;
        });
        EXPECT_EQ(printed, c.Printed) << c.Button;
        EXPECT_EQ(result, c.Printed.has_value()) << c.Button;
    }
    // No press is queued here, so a null project has to be refused without leaving a dialog
    // waiting for input.
    EXPECT_FALSE(PrintProject(nullptr, nullptr, [](TVelmoProject&, TPrintSize) { return true; }));
}
