#include "EditorTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

TEditorTabBar::TEditorTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("EditorTabBar"));
    setExpanding(false);
    setElideMode(Qt::ElideNone);
}

void TEditorTabBar::SetTabStyle(int index, bool bold, const QColor& colour) {
    FBold[index] = bold;
    setTabTextColor(index, colour.isValid() ? colour : palette().color(QPalette::WindowText));
    update();
}

QSize TEditorTabBar::tabSizeHint(int index) const {
    QFont bold = font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 32;
    return {std::max(108, text), 32};
}

void TEditorTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        QFont font = painter.font();
        font.setBold(FBold.value(i));
        painter.setFont(font);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}

TEditorPageControl::TEditorPageControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new TEditorTabBar(this));
}

TEditorTabBar* TEditorPageControl::Bar() const {
    return static_cast<TEditorTabBar*>(tabBar());
}
