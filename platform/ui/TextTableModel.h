#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "platform/Bytes.h"

namespace navoket {

// The rows of a table control: code-page-936 texts, turned into Qt strings
// only when a cell is shown, so that thousands of rows cost no more than the
// few on screen.
class TextTableModel : public QAbstractTableModel {
public:
    explicit TextTableModel(std::vector<Text> headers, QObject* parent = nullptr);

    void setRows(std::vector<std::vector<Text>> rows);
    const std::vector<std::vector<Text>>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<Text> m_headers;
    std::vector<std::vector<Text>> m_rows;
};

}  // namespace navoket
