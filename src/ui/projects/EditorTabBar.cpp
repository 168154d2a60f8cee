#include "EditorTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace {

// Space on each side of a caption; the label is drawn here, not by the style, whose own margins
// would leave the nine tabs too wide for the smallest window.
constexpr int TextMargin = 6;
constexpr int TabHeight = 32;

} // namespace

TEditorTabBar::TEditorTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("EditorTabBar"));
    // Tabs share the room there is; none is narrower than its caption in bold.
    setExpanding(true);
    setElideMode(Qt::ElideNone);
}

void TEditorTabBar::SetTabStyle(int index, bool bold, const QColor& colour) {
    FBold[index] = bold;
    setTabTextColor(index, colour.isValid() ? colour : palette().color(QPalette::WindowText));
    update();
}

// Measured in bold whether the tab is bold now or not, so that no tab changes its width with the
// plan.
QSize TEditorTabBar::tabSizeHint(int index) const {
    QFont bold = font();
    bold.setBold(true);
    const QString caption = QString(tabText(index)).remove(u'&');
    return {QFontMetrics(bold).horizontalAdvance(caption) + 2 * TextMargin, TabHeight};
}

QSize TEditorTabBar::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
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
        painter.drawItemText(option.rect, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                             isTabEnabled(i), option.text, foregroundRole());
    }
}

TEditorPageControl::TEditorPageControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new TEditorTabBar(this));
}

TEditorTabBar* TEditorPageControl::Bar() const {
    return static_cast<TEditorTabBar*>(tabBar());
}
