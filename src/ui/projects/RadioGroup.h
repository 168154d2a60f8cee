#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A titled group of radio buttons with one item index, like the editor's and the settings
// dialog's option groups. The buttons are direct children, so translation reaches them as the
// group's items. GUI thread only.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& name, const QString& title, const QStringList& items, int columns = 1,
                QWidget* parent = nullptr);

    // -1 when no item is checked.
    int ItemIndex() const;
    // -1 or an index outside the items clears the choice.
    void SetItemIndex(int index);
    QString ItemText() const;
    int Count() const;
    QRadioButton* Item(int index) const;

signals:
    // The operator chose an item (not emitted for SetItemIndex).
    void Clicked();

private:
    QButtonGroup* FButtons;
};
