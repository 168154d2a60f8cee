/*
 * Builds a titled group box whose radio buttons sit in a grid filled column by column. All the
 * buttons join one exclusive button group with their list position as id, so the checked id is the
 * item index. Operator clicks reach the owner through Clicked.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& name, const QString& title, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(title, parent), FButtons(new QButtonGroup(this)) {
    setObjectName(name);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setVerticalSpacing(2);
    // Rows are the item count over the columns, rounded up. For example, 5 items in 2 columns give
    // 3 rows, so item 3 goes to row 0, column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        FButtons->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    connect(FButtons, &QButtonGroup::idClicked, this, [this] { emit Clicked(); });
}

int TRadioGroup::ItemIndex() const {
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = FButtons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button checked, so exclusivity is dropped just for the
    // uncheck and then restored.
    if (QAbstractButton* checked = FButtons->checkedButton()) {
        FButtons->setExclusive(false);
        checked->setChecked(false);
        FButtons->setExclusive(true);
    }
}

QString TRadioGroup::ItemText() const {
    const QAbstractButton* button = FButtons->checkedButton();
    return button != nullptr ? button->text() : QString();
}

int TRadioGroup::Count() const {
    return int(FButtons->buttons().size());
}

QRadioButton* TRadioGroup::Item(int index) const {
    return qobject_cast<QRadioButton*>(FButtons->button(index));
}
