/*
 * Shows three buttons, each with a page drawn with a block over part of its width, and a Cancel
 * button. Each button closes the dialog through done with its own result, so exec returns
 * psrNarrow, psrMedium, psrFull or psrCancel. Closing the window returns the rejected code, which
 * PrintSizeForResult maps to none.
 */
#include "PrintSizeForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "PrintSize.h"
#include "QelTranslateUi.h"

namespace {

// A page with the printed block drawn over the given share of its width.
QPixmap PagePicture(double widthShare) {
    // The picture is as large as the icon size set in SizeButton, so it is shown unscaled.
    QPixmap page(84, 112);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(QPen(Qt::darkGray, 2));
    painter.drawRect(1, 1, page.width() - 3, page.height() - 3);
    const int left = 8;
    // The block spans the inner 68 pixels times the share: 30 for 0.45, 44 for 0.65 and 68 for a
    // full page.
    const int width = int((page.width() - 2 * left) * widthShare);
    painter.setPen(QPen(Qt::black, 2));
    // The heading line is two thirds as wide as the block.
    painter.drawLine(left, 12, left + width * 2 / 3, 12);
    painter.setPen(QPen(Qt::gray, 1));
    // This draws eleven text lines, at 22 to 92 in steps of 7.
    for (int y = 22; y < 96; y += 7)
        painter.drawLine(left, y, left + width, y);
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 1, Qt::DashLine));
    // A dashed frame sits 3 pixels outside the block on each side.
    painter.drawRect(left - 3, 6, width + 6, 94);
    return page;
}

} // namespace

TPrintSizeForm::TPrintSizeForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintSizeForm"));
    setWindowTitle(QStringLiteral("Print Size"));
    // Without filling, the Window colour set below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xec, 0xff, 0xe8));
    setPalette(pal);
    PromptLabel = new QLabel(QStringLiteral("Select the size of the printed area on the page"));
    PromptLabel->setObjectName(QStringLiteral("PromptLabel"));
    NarrowButton = SizeButton(QStringLiteral("NarrowButton"), QStringLiteral("Narrow"), 0.45, psrNarrow);
    MediumButton = SizeButton(QStringLiteral("MediumButton"), QStringLiteral("Medium"), 0.65, psrMedium);
    FullButton = SizeButton(QStringLiteral("FullButton"), QStringLiteral("Full Page"), 1.0, psrFull);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(psrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NarrowButton);
    buttons->addWidget(MediumButton);
    buttons->addWidget(FullButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PromptLabel);
    layout->addLayout(buttons);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateComponent(this);
}

QToolButton* TPrintSizeForm::SizeButton(const QString& name, const QString& caption, double widthShare,
                                        int result) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(PagePicture(widthShare));
    button->setIconSize(QSize(84, 112));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The captured result is what done passes on, and it becomes the return value of exec.
    connect(button, &QToolButton::clicked, this, [this, result] { done(result); });
    return button;
}
