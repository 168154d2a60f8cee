/*
 * Tracks the cell chosen last (its row, its column and its text at the moment of choosing) and
 * emits CellCommitted when a source or target cell (column 0 or 1) is left with another text. That
 * can happen by choosing another cell, by losing focus, by closing the editor or by pressing
 * Enter. Rows are dragged only within this view, with the row number carried in a private MIME
 * format; a drop onto a row emits RowDropped, and the move itself is left to the listener. Column
 * widths are refitted on each resize, and after a left release once a column has been resized by
 * hand.
 */
#include "FileSpecGrid.h"

#include <algorithm>
#include <cmath>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

namespace {

// Only drags that carry this format and come from this same view are accepted, so drops from other
// widgets or programs are refused.
const QString RowMimeType = QStringLiteral("application/x-dnxcopy-spec-row");

// Gives -1 when the format is missing or its bytes are not a number; the bytes "3" give 3.
int RowFromMime(const QMimeData* mime) {
    bool ok = false;
    const int row = mime->data(RowMimeType).toInt(&ok);
    return ok ? row : -1;
}

} // namespace

// Only one cell is selected at a time, which matches the single remembered cell that Commit
// checks.
TFileSpecGrid::TFileSpecGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    verticalHeader()->hide();
    // Each row is one text line high plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Nothing stretches here, because FitGridColumns gives the last column the rest itself.
    horizontalHeader()->setStretchLastSection(false);
    // Remembered as the column FitGridColumns keeps; the fit's own width changes are blocked from
    // reaching this slot.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int) { FResizedColumn = section; });
}

// Only the proportions count, because FitGridColumns scales these to the space left. For 1000 they
// are 870, 850, 80, 90 and 110.
QList<int> TFileSpecGrid::InitialColumnWidths(int w) {
    return {w * 47 / 50 - 70, w * 47 / 50 - 90, w / 50 + 60, w / 50 + 70, w * 4 / 50 + 30};
}

QList<int> TFileSpecGrid::FittedColumnWidths(const QList<int>& widths, int kept, int clientWidth) {
    QList<int> result = widths;
    const int last = int(widths.size()) - 1;
    // A kept column at or past the last one is dropped, since the last column takes the rest
    // anyway.
    if (kept >= last)
        kept = -1;
    // Example: widths {100, 100, 100}, kept 0 and client 403 give remaining 300 and current 200.
    // Column 1 then gets 150, and the last column gets 300 - 150 - 1 = 149.
    const int remaining = clientWidth - 3 - (kept >= 0 ? widths[kept] : 0);
    int current = 0;
    for (int i = 0; i <= last; ++i)
        if (i != kept)
            current += widths[i];
    int shared = 0;
    for (int i = 0; i < last; ++i) {
        if (i == kept)
            continue;
        // When all the widths are zero, each shared column falls back to 8 pixels.
        result[i] = std::max(8, current > 0 ? int(std::lround(double(widths[i]) * remaining / current)) : 8);
        shared += result[i];
    }
    // The minimum of 8 can push the total past the client width in a very narrow view.
    result[last] = std::max(8, remaining - shared - 1);
    return result;
}

// A text of 250 characters gives lines of 100, 100 and 50. An empty text gives an empty hint,
// which viewportEvent takes as no hint.
QString TFileSpecGrid::CellHint(const QString& text) {
    QStringList lines;
    for (qsizetype i = 0; i < text.size(); i += 100)
        lines << text.mid(i, 100);
    return lines.join(u'\n');
}

void TFileSpecGrid::FitGridColumns() {
    if (model() == nullptr)
        return;
    QList<int> widths;
    for (int i = 0; i < model()->columnCount(); ++i)
        widths << columnWidth(i);
    // Columns not yet laid out all have no width, so the proportions start from
    // InitialColumnWidths.
    if (std::all_of(widths.begin(), widths.end(), [](int w) { return w <= 0; }))
        widths = InitialColumnWidths(viewport()->width());
    const QList<int> fitted = FittedColumnWidths(widths, FResizedColumn, viewport()->width());
    const QSignalBlocker block(horizontalHeader());
    for (int i = 0; i < fitted.size(); ++i)
        setColumnWidth(i, fitted[i]);
}

// FPrevRow is cleared first so that the Commit inside currentChanged returns at once. Remember
// then runs again, so the text is recorded even when the cell was already current and no
// currentChanged arrived.
void TFileSpecGrid::SelectCell(int row, int column) {
    if (model() == nullptr)
        return;
    FPrevRow = -1;
    setCurrentIndex(model()->index(row, column));
    Remember(currentIndex());
}

// An invalid index clears the memory, and Commit then does nothing until a valid cell is chosen.
void TFileSpecGrid::Remember(const QModelIndex& index) {
    FPrevRow = index.isValid() ? index.row() : -1;
    FPrevCol = index.isValid() ? index.column() : -1;
    FPrevValue = index.isValid() ? index.data(Qt::EditRole).toString() : QString();
}

// The description and total columns never emit. The text is stored after emitting, so a second
// Commit for the same cell (say from closeEditor and then currentChanged) emits nothing.
void TFileSpecGrid::Commit() {
    if (model() == nullptr || FPrevRow < 0 || (FPrevCol != 0 && FPrevCol != 1))
        return;
    const QString text = model()->index(FPrevRow, FPrevCol).data(Qt::EditRole).toString();
    if (text == FPrevValue)
        return;
    FPrevValue = text;
    emit CellCommitted(FPrevRow, FPrevCol);
}

void TFileSpecGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Commit runs before Remember, while the fields still name the cell being left; in the other
    // order the new cell would be compared with itself.
    Commit();
    Remember(current);
}

void TFileSpecGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // While editing, the focus goes to the editor widget, and closeEditor commits then instead.
    if (state() != QAbstractItemView::EditingState)
        Commit();
}

void TFileSpecGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    Commit();
}

void TFileSpecGrid::keyPressEvent(QKeyEvent* event) {
    // Enter outside editing is handled whole here, and the base never sees it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState) {
        Commit();
        if (currentIndex().isValid())
            emit ShowRowSource(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void TFileSpecGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // ShowRowSource goes out before the base, which may then start editing the cell.
    if (index.isValid())
        emit ShowRowSource(index.row());
    QTableView::mouseDoubleClickEvent(event);
}

void TFileSpecGrid::mousePressEvent(QMouseEvent* event) {
    // The base runs first so the press still selects the cell. A drag may start only from a left
    // press on a cell.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    FDragFromRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    FPressPos = event->position().toPoint();
}

void TFileSpecGrid::mouseMoveEvent(QMouseEvent* event) {
    // Within 4 pixels (Manhattan distance) of the press, a move is an ordinary move.
    if (FDragFromRow < 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - FPressPos).manhattanLength() < 4) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(RowMimeType, QByteArray::number(FDragFromRow));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Cleared before exec so that later moves from the same press start no second drag. exec
    // returns after the drop, and the move reaches the listener through RowDropped.
    FDragFromRow = -1;
    drag->exec(Qt::MoveAction);
}

void TFileSpecGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    FDragFromRow = -1;
    // FResizedColumn is never reset here, so after the first resize by hand every left release
    // refits the columns.
    if (event->button() == Qt::LeftButton && FResizedColumn >= 0)
        FitGridColumns();
}

void TFileSpecGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && event->mimeData()->hasFormat(RowMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileSpecGrid::dragMoveEvent(QDragMoveEvent* event) {
    // A drop is accepted only over a cell, never over empty space in the view.
    const bool ontoRow = indexAt(event->position().toPoint()).isValid();
    if (event->source() == this && event->mimeData()->hasFormat(RowMimeType) && ontoRow)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileSpecGrid::dropEvent(QDropEvent* event) {
    const QModelIndex target = indexAt(event->position().toPoint());
    const int from = RowFromMime(event->mimeData());
    if (event->source() != this || !target.isValid() || from < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Dragging row 5 onto row 2 emits RowDropped(5, 2).
    emit RowDropped(from, target.row());
}

bool TFileSpecGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // Only source and target cells get a hint; elsewhere any hint already shown is hidden.
        // Returning true keeps the base from showing a tooltip of its own.
        const bool pathCell = index.isValid() && (index.column() == 0 || index.column() == 1);
        const QString hint = pathCell ? CellHint(index.data().toString()) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TFileSpecGrid::resizeEvent(QResizeEvent* event) {
    // The base runs first so the viewport has its new width before the fit.
    QTableView::resizeEvent(event);
    FitGridColumns();
}
