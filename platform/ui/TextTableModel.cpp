/*
 * Serves text rows to a view as a flat, read-only table model. No index has children, so a valid
 * parent gives zero rows and zero columns. The column count is fixed by the headers passed at
 * construction. setRows swaps every row between a begin and end reset, so attached views drop
 * their old indexes and fetch again.
 */
#include "platform/ui/TextTableModel.h"

#include <utility>

#include "platform/ui/UiText.h"

namespace navoket {

TextTableModel::TextTableModel(std::vector<Text> headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void TextTableModel::setRows(std::vector<std::vector<Text>> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    // index.row() is below m_rows.size() because rowCount reports exactly that size.
    const auto& row = m_rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    // A row shorter than the headers shows empty cells in its missing columns.
    return column < row.size() ? toQString(row[column]) : QString();
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers have text; vertical sections and other roles give an empty value.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= m_headers.size()) {
        return {};
    }
    return toQString(m_headers[static_cast<std::size_t>(section)]);
}

}  // namespace navoket
