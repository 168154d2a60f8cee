#pragma once

#include <array>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

class TVelmoProject;

// The rows of the "Files in project" grid: the editor's working copy of a project's file specs.
// Rows 0 to n - 1 hold the specs and the last row is an empty entry row for a new spec; the
// header (messages 1800 to 1804) is the view's. Columns: source, target, file count, size text,
// description; source, target and description are editable. Owned by the editor; GUI thread only.
class TFileSpecModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { fcSource = 0, fcTarget, fcFiles, fcSize, fcDescription, fcColumnCount };

    explicit TFileSpecModel(QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    // One row for each file spec of the project, with its totals, and the entry row.
    void LoadFromProject(const TVelmoProject& project);
    // Replaces the project's specs by the rows whose source is not empty.
    void StoreIntoProject(TVelmoProject& project) const;
    // Writes each spec's file count and size into its row and clears them in the other rows.
    void LoadTotals(const TVelmoProject& project);

    // Puts source into the entry row, clears its target and appends a new entry row; returns the
    // new entry row.
    int AddFileSpec(const QString& source);
    // The entry row is only cleared; any other row is taken out.
    bool RemoveFileSpec(int row);
    // Both rows must hold a spec.
    bool SwapFileSpec(int i, int j);
    // Takes row i out and puts it at j; the rows between move one step towards i. The entry row
    // neither moves nor is a target.
    bool MoveFileSpec(int i, int j);

signals:
    // Source or target text changed by an edit in the grid.
    void SpecEdited(int row);

private:
    using TRow = std::array<QString, fcColumnCount>;

    bool InGrid(int row) const { return row >= 0 && row < int(FRows.size()); }
    void RowsChanged(int first, int last);

    std::vector<TRow> FRows;
};
