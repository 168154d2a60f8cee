#pragma once

#include <QPoint>
#include <QTableView>

// The view of the file spec grid: commits a source or target edit when another cell is chosen,
// the focus leaves, the editor closes or Enter is pressed; drags a row onto another row; shows
// long source and target cells as hints; fits its columns to its width. GUI thread only.
class TFileSpecGrid : public QTableView {
    Q_OBJECT
public:
    explicit TFileSpecGrid(QWidget* parent = nullptr);

    // The column the user resized last keeps its width; the others share what is left in
    // proportion, at least 8 pixels each, and the last column takes the rest.
    void FitGridColumns();
    // Makes a cell current without committing the cell left, and remembers its text.
    void SelectCell(int row, int column);
    // Widths of the five columns for a client width.
    static QList<int> InitialColumnWidths(int clientWidth);
    static QList<int> FittedColumnWidths(const QList<int>& widths, int kept, int clientWidth);
    // The hint text of a cell: broken into lines of 100 characters.
    static QString CellHint(const QString& text);

signals:
    // The cell chosen last was left with a text other than it had when chosen.
    void CellCommitted(int row, int column);
    // Enter on a row or a double-click.
    void ShowRowSource(int row);
    void RowDropped(int fromRow, int toRow);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Commit();
    void Remember(const QModelIndex& index);

    QString FPrevValue;
    int FPrevCol = -1;
    int FPrevRow = -1;
    int FDragFromRow = -1;
    QPoint FPressPos;
    int FResizedColumn = -1;
};
