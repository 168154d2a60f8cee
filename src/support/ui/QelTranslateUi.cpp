/*
 * Walks a component's object tree and applies texts looked up by the owner's name and the
 * component's object name. Each entry is read field by field through a TQelFieldReader, and the
 * kind of component decides how many fields it takes and where they go. Owners are windows other
 * than popups and tool tips, or widgets marked with a dynamic property. The owner name is passed
 * down the recursion and changes at each owner.
 */
#include "QelTranslateUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "QelTranslate.h"

namespace {

const char* const OwnerProperty = "qelTranslationOwner";

bool IsOwner(const QObject* object) {
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    // Menus and hint windows are windows of their own, yet their items belong to the form.
    const bool popup = widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip;
    // A marked widget counts as an owner even when it is not a window.
    return (widget->isWindow() && !popup) || widget->property(OwnerProperty).toBool();
}

// The search starts at the parent, so a window's own entry is looked up under its enclosing owner,
// which is "" for a top-level window.
QString OwnerName(const QObject* component) {
    for (const QObject* o = component->parent(); o != nullptr; o = o->parent())
        if (IsOwner(o))
            return o->objectName();
    return {};
}

QList<QRadioButton*> RadioItems(const QGroupBox* group) {
    return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

bool IsRadioGroup(const QObject* object) {
    const auto* group = qobject_cast<const QGroupBox*>(object);
    return group != nullptr && !RadioItems(group).isEmpty();
}

// The tab widget whose page this widget is, if any.
QTabWidget* TabOwner(QWidget* widget) {
    auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    // indexOf confirms that the widget is a page of this tab widget and not some other child of
    // its stack.
    return tabs != nullptr && tabs->indexOf(widget) >= 0 ? tabs : nullptr;
}

// A table widget keeps its header texts in items, which may not exist yet; other models take
// the text directly.
void SetHeaderText(QHeaderView* header, int section, const QString& text) {
    auto* table = qobject_cast<QTableWidget*>(header->parentWidget());
    if (table == nullptr) {
        if (QAbstractItemModel* model = header->model())
            model->setHeaderData(section, header->orientation(), text);
        return;
    }
    const bool horizontal = header->orientation() == Qt::Horizontal;
    QTableWidgetItem* item =
        horizontal ? table->horizontalHeaderItem(section) : table->verticalHeaderItem(section);
    if (item != nullptr) {
        item->setText(text);
    } else if (horizontal) {
        table->setHorizontalHeaderItem(section, new QTableWidgetItem(text));
    } else {
        table->setVerticalHeaderItem(section, new QTableWidgetItem(text));
    }
}

void ApplyToAction(QAction* action, TQelFieldReader& fields) {
    // Fields in order: caption, then a hint used as both tool tip and status tip, then the rest as
    // a shortcut in portable text such as "Ctrl+S".
    action->setText(fields.Next());
    const QString hint = fields.Next();
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setShortcut(QKeySequence::fromString(fields.Rest(), QKeySequence::PortableText));
}

void ApplyToRadioGroup(QGroupBox* group, TQelFieldReader& fields) {
    // Example: a group with two items reads its title, caption 1, caption 2, the group hint, hint
    // 1 and hint 2.
    group->setTitle(fields.Next());
    const QList<QRadioButton*> items = RadioItems(group);
    for (QRadioButton* item : items)
        item->setText(fields.Next());
    group->setToolTip(fields.Next());
    for (QRadioButton* item : items) {
        const QString hint = fields.Next();
        // An empty item hint leaves that item's designed hint.
        if (!hint.isEmpty())
            item->setToolTip(hint);
    }
}

void ApplyCaption(QWidget* widget, const QString& caption) {
    // An empty caption field keeps the designed text.
    if (caption.isEmpty())
        return;
    if (widget->isWindow())
        widget->setWindowTitle(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(caption);
    else if (auto* menu = qobject_cast<QMenu*>(widget))
        menu->setTitle(caption);
}

void ApplyToWidget(QWidget* widget, TQelFieldReader& fields) {
    if (auto* tool = qobject_cast<QToolButton*>(widget); tool != nullptr && tool->defaultAction() != nullptr)
        return; // its action carries the texts
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        // A tab widget takes one field per tab in tab order, and a header takes one per section.
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, fields.Next());
    } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
        for (int i = 0; i < header->count(); ++i)
            SetHeaderText(header, i, fields.Next());
    } else if (auto* group = qobject_cast<QGroupBox*>(widget); IsRadioGroup(group)) {
        ApplyToRadioGroup(group, fields);
    } else if (QTabWidget* tabs = TabOwner(widget)) {
        const int index = tabs->indexOf(widget);
        const QString caption = fields.Next();
        if (!caption.isEmpty())
            tabs->setTabText(index, caption);
        tabs->setTabToolTip(index, fields.Rest());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // For a line edit, the caption field becomes its placeholder.
        edit->setPlaceholderText(fields.Next());
        edit->setToolTip(fields.Rest());
    } else {
        ApplyCaption(widget, fields.Next());
        widget->setToolTip(fields.Rest());
    }
}

// Hints of a label and the control it names complete each other.
void ShareLabelHint(QLabel* label) {
    QWidget* buddy = label->buddy();
    if (buddy == nullptr)
        return;
    if (!label->toolTip().isEmpty() && buddy->toolTip().isEmpty())
        buddy->setToolTip(label->toolTip());
    else if (label->toolTip().isEmpty() && !buddy->toolTip().isEmpty())
        label->setToolTip(buddy->toolTip());
}

void Translate(QObject* component, const QString& owner) {
    const QString name = component->objectName();
    // Unnamed objects and Qt's internal "qt_" children have no entry, but their children are still
    // visited.
    if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_"))) {
        const QString value = GetComponentText(owner, name);
        if (!value.isEmpty()) {
            TQelFieldReader fields(value);
            if (auto* action = qobject_cast<QAction*>(component))
                ApplyToAction(action, fields);
            else if (component->isWidgetType())
                ApplyToWidget(static_cast<QWidget*>(component), fields);
        }
    }
    // An owner's children look up their texts under the owner's own name.
    const QString childOwner = IsOwner(component) ? name : owner;
    const bool radioGroup = IsRadioGroup(component);
    for (QObject* child : component->children()) {
        // A radio group's items take their texts from the group.
        if (radioGroup && qobject_cast<QRadioButton*>(child) != nullptr)
            continue;
        Translate(child, childOwner);
    }
    // Hints are shared only after all children are translated, so labels and buddies already carry
    // their new texts.
    for (QObject* child : component->children())
        if (auto* label = qobject_cast<QLabel*>(child))
            ShareLabelHint(label);
}

} // namespace

void SetTranslationOwner(QWidget* widget) {
    widget->setProperty(OwnerProperty, true);
}

void TranslateComponent(QObject* component) {
    // The owner is found by walking the parents, so translating one frame alone uses the same
    // names as translating its whole window.
    Translate(component, OwnerName(component));
}

void InstallWindowTranslation() {
    // Each language change walks every top-level window, hidden ones included.
    SetRetranslateAllHook([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            TranslateComponent(window);
    });
}
