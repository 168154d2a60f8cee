/*
 * Keeps the grid rows as arrays of five strings, always ending in one entry row. The constructor
 * starts with it, LoadFromProject appends it, and filling it by an edit or by AddFileSpec appends
 * a fresh one. Rows go to the project through StoreIntoProject and come back through
 * LoadFromProject, while LoadTotals only refreshes the count and size columns. Swaps and moves
 * report the changed span with dataChanged rather than with row-move signals.
 */
#include "FileSpecModel.h"

#include <algorithm>

#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

TFileSpecModel::TFileSpecModel(QObject* parent) : QAbstractTableModel(parent), FRows(1) {}

int TFileSpecModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FRows.size());
}

int TFileSpecModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fcColumnCount;
}

QVariant TFileSpecModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Section 2 reads message 1802.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fcColumnCount)
        return GetMesg(1800 + section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant TFileSpecModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !InGrid(index.row()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && (index.column() == fcFiles || index.column() == fcSize))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TFileSpecModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !InGrid(index.row()))
        return false;
    const QString text = value.toString();
    // An unchanged text changes nothing and emits nothing, so committing the same value starts no
    // plan.
    if (text == Cell(index.row(), index.column()))
        return true;
    SetCell(index.row(), index.column(), text);
    // Text typed into the entry row makes it a spec: a new entry row keeps "&New" and "&Add"
    // from writing over it.
    if (index.row() == int(FRows.size()) - 1 && !text.isEmpty()) {
        beginInsertRows({}, index.row() + 1, index.row() + 1);
        FRows.emplace_back();
        endInsertRows();
    }
    // Edits to the description do not emit.
    if (index.column() == fcSource || index.column() == fcTarget)
        emit SpecEdited(index.row());
    return true;
}

Qt::ItemFlags TFileSpecModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The file count and size columns stay read-only, because LoadTotals writes them.
    if (index.column() == fcSource || index.column() == fcTarget || index.column() == fcDescription)
        f |= Qt::ItemIsEditable;
    return f;
}

QString TFileSpecModel::Cell(int row, int column) const {
    if (!InGrid(row) || column < 0 || column >= fcColumnCount)
        return {};
    return FRows[size_t(row)][size_t(column)];
}

void TFileSpecModel::SetCell(int row, int column, const QString& text) {
    if (!InGrid(row) || column < 0 || column >= fcColumnCount)
        return;
    FRows[size_t(row)][size_t(column)] = text;
    emit dataChanged(index(row, column), index(row, column));
}

void TFileSpecModel::LoadFromProject(const TVelmoProject& project) {
    beginResetModel();
    FRows.clear();
    for (const auto& spec : project.FFileSpecList)
        FRows.push_back({spec->GetSourceSpec(), spec->GetTargetSpec(), QString::number(spec->FileCount),
                         SizeText(spec->TotalSize), spec->Description});
    FRows.emplace_back();
    endResetModel();
}

// The entry row and any other row with an empty source are left out, along with their target and
// description.
void TFileSpecModel::StoreIntoProject(TVelmoProject& project) const {
    project.ClearFileSpecList();
    for (const TRow& row : FRows)
        if (!row[fcSource].isEmpty())
            project.AddFileSpec(row[fcSource], row[fcTarget], row[fcDescription]);
}

void TFileSpecModel::LoadTotals(const TVelmoProject& project) {
    const int specs = int(project.FFileSpecList.size());
    // Row i takes the totals of spec i. With 3 specs and 4 rows, row 3 (the entry row) is cleared.
    for (int row = 0; row < int(FRows.size()); ++row) {
        const bool hasSpec = row < specs;
        FRows[size_t(row)][fcFiles] =
            hasSpec ? QString::number(project.FFileSpecList[size_t(row)]->FileCount) : QString();
        FRows[size_t(row)][fcSize] =
            hasSpec ? SizeText(project.FFileSpecList[size_t(row)]->TotalSize) : QString();
    }
    if (!FRows.empty())
        emit dataChanged(index(0, fcFiles), index(int(FRows.size()) - 1, fcSize));
}

int TFileSpecModel::AddFileSpec(const QString& source) {
    const int entry = int(FRows.size()) - 1;
    // The description and totals of the entry row are left as they were.
    FRows.back()[fcSource] = source;
    FRows.back()[fcTarget].clear();
    emit dataChanged(index(entry, 0), index(entry, fcColumnCount - 1));
    beginInsertRows({}, entry + 1, entry + 1);
    FRows.emplace_back();
    endInsertRows();
    // With two specs (rows 0 and 1, entry row 2), row 2 is filled and 3 is returned.
    return entry + 1;
}

bool TFileSpecModel::RemoveFileSpec(int row) {
    if (!InGrid(row))
        return false;
    // The entry row is only emptied, so the grid still ends in one.
    if (row == int(FRows.size()) - 1) {
        FRows.back() = TRow{};
        RowsChanged(row, row);
        return true;
    }
    beginRemoveRows({}, row, row);
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
    return true;
}

bool TFileSpecModel::SwapFileSpec(int i, int j) {
    // The entry row has an empty source, so it never swaps. An index outside the grid, such as Up
    // on row 0 gives, fails too.
    if (!InGrid(i) || !InGrid(j) || Cell(i, fcSource).isEmpty() || Cell(j, fcSource).isEmpty())
        return false;
    std::swap(FRows[size_t(i)], FRows[size_t(j)]);
    RowsChanged(std::min(i, j), std::max(i, j));
    return true;
}

bool TFileSpecModel::MoveFileSpec(int i, int j) {
    // The entry row stays last, so that nothing is ever added over a spec.
    const int entry = int(FRows.size()) - 1;
    if (!InGrid(i) || !InGrid(j) || i == j || i == entry || j == entry)
        return false;
    // Rows A B C D with entry row E, i 1 and j 3, give A C D B E; moving back from 3 to 1 gives A
    // D B C E.
    if (i < j)
        std::rotate(FRows.begin() + i, FRows.begin() + i + 1, FRows.begin() + j + 1);
    else
        std::rotate(FRows.begin() + j, FRows.begin() + i, FRows.begin() + i + 1);
    RowsChanged(std::min(i, j), std::max(i, j));
    return true;
}

void TFileSpecModel::RowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, fcColumnCount - 1));
}
