#pragma once

#include <QHash>
#include <QTabBar>
#include <QTabWidget>

// The editor's tab bar: tabs 32 high, each as wide as its caption in bold and together as wide as
// the bar; captions may be bold and coloured, the colours summarising the plan. GUI thread only.
class TEditorTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TEditorTabBar(QWidget* parent = nullptr);

    void SetTabStyle(int index, bool bold, const QColor& colour);
    bool TabBold(int index) const { return FBold.value(index); }

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QHash<int, bool> FBold;
};

// The editor's tab control, with the tab bar above.
class TEditorPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TEditorPageControl(QWidget* parent = nullptr);
    TEditorTabBar* Bar() const;
};
