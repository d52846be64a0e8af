// ScheduleModel: the item model behind ColumnListView. It shows the schedule rows the window
// owns (year rows on top, their payment rows below) straight from the window's vector, and keeps
// the sort order and the parent/child maps as flat index arrays rebuilt in one pass per reset.
#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "schedule/AmorTableItem.h"

namespace amortiva {

class ScheduleModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using SortFunction = int (*)(const AmorTableItem&, const AmorTableItem&, std::int32_t column);

    // Column 1 shows the row's icon; column c >= 2 shows cell c - 2; the column after the cells
    // shows the row's rate and the letters of its marks (markLetters), explained in its tooltip.
    static constexpr int kIconColumn = 1;
    static constexpr int kFirstCellColumn = 2;
    static constexpr int kRateColumn = kFirstCellColumn + AmorTableItem::kCells;

    // The marks of a row as letters, each after a space: "P" the payment changes, "R" the rate
    // changes, "N" negative amortization (the payment is below the interest); "" for none.
    static QString markLetters(std::uint8_t marks);
    // The marks in sentences, one a line; "" for none.
    static QString markText(std::uint8_t marks);
    // A row's tooltip: its marks in sentences and, when some shows, the interest capitalized at
    // the row (a year row: in its year), grouped in thousands as the cells are; "" for neither.
    QString toolTip(const AmorTableItem& row) const;

    explicit ScheduleModel(QObject* parent = nullptr);

    // Replaces the rows (nullptr for none) inside one model reset. The vector must stay alive and
    // unchanged in size and order until the next setRows; the model writes only `expanded`.
    // The current sort key is applied to the new rows.
    void setRows(std::vector<AmorTableItem>* rows);
    std::vector<AmorTableItem>* rows() const { return rows_; }

    // The text `row` shows in `column`: cell c - 2 as stored for c from 2, the rate and its
    // mark letters in kRateColumn; empty for any other.
    QString cellText(const AmorTableItem& row, int column) const;

    // The view's ground and text colours. Payment rows take the text colour; year rows and rows
    // whose balance grows take a blue and a red that read on that ground, light or dark.
    void setColours(const QColor& base, const QColor& text);
    // Text colours halfway to the background, for rows that no longer stand for their inputs.
    void setDimmed(bool dimmed);
    bool dimmed() const { return dimmed_; }

    // Columns are appended; the header label may be empty.
    void appendColumn(const QString& label);
    void setIcons(const QIcon& superItemIcon, const QIcon& itemIcon);
    // Whether the amount cells show thousands separators. Display only: the rows' texts, and so
    // export, clipboard and print, stay as they are. The view repaints to show the change.
    void setGroupThousands(bool group) { groupThousands_ = group; }
    bool groupThousands() const { return groupThousands_; }

    // Orders every level by `column` (ascending or descending), ties in the rows' vector order;
    // column -1 restores the vector order. Persistent indices follow their rows.
    void sortRows(SortFunction compare, int column, bool ascending);

    // The full list: every row, collapsed ones included, in the current order (each top-level
    // row followed by its children).
    std::int32_t fullCount() const { return std::int32_t(fullOrder_.size()); }
    AmorTableItem* fullAt(std::int32_t fullIndex) const;
    std::int32_t fullIndexOf(const AmorTableItem* item) const;
    std::int32_t fullIndexOf(const QModelIndex& index) const;
    QModelIndex indexOfFull(std::int32_t fullIndex, int column = 0) const;

    // True when the row at `fullIndex` has children of its own.
    bool hasChildRows(std::int32_t fullIndex) const;
    // Sets the row's expanded flag; the visible list follows it.
    void setExpandedFlag(std::int32_t fullIndex, bool expanded);
    // Sets the expanded flag of every top-level super item.
    void setAllExpandedFlags(bool expanded);

    // The visible list: top-level rows, and the children of those whose expanded flag is set.
    std::int32_t visibleCount() const;
    std::int32_t fullIndexOfVisible(std::int32_t visibleIndex) const;
    std::int32_t visibleIndexOfFull(std::int32_t fullIndex) const; // -1 when hidden
    // Model indices (column 0) of the children of a top-level row, first and last; invalid
    // pair when it has none.
    std::pair<QModelIndex, QModelIndex> childSpan(const QModelIndex& parent) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Index into *rows_ of the row a model index stands for.
    std::int32_t rowOf(const QModelIndex& index) const;
    QModelIndex indexOfRow(std::int32_t row, int column) const;
    void buildMaps();
    void applyOrder();
    void rebuildFullList();
    void invalidateVisible() { visibleValid_ = false; }
    void computeVisible() const;
    // Tells the view that every row's text colour may have changed.
    void foregroundChanged();

    std::vector<AmorTableItem>* rows_ = nullptr;
    SortFunction compare_ = nullptr;
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool groupThousands_ = false;
    QStringList labels_;
    bool dimmed_ = false;
    QColor base_ = Qt::white;
    QColor text_ = Qt::black;
    QIcon superItemIcon_;
    QIcon itemIcon_;

    // A "group" is a top-level super item and its children, numbered in vector order; internal
    // ids are 0 for top-level indices and group + 1 for children, so parent() is one lookup.
    std::vector<std::int32_t> tops_;        // top-level rows, current order
    std::vector<std::int32_t> children_;    // children, group by group, current order
    std::vector<std::int32_t> childBegin_;  // group -> first slot in children_ (+ end marker)
    std::vector<std::int32_t> groupRow_;    // group -> its top-level row
    std::vector<std::int32_t> parentGroup_; // row -> group of its parent, -1 for top level
    std::vector<std::int32_t> ownGroup_;    // row -> its own group, -1 unless a super top
    std::vector<std::int32_t> position_;    // row -> position under its parent (or among tops)
    std::vector<std::int32_t> fullOrder_;   // full index -> row
    std::vector<std::int32_t> fullIndex_;   // row -> full index
    // Visible index of each top-level row in current order, plus the count at the end; built
    // on demand, invalidated by anything that changes expansion or order.
    mutable std::vector<std::int32_t> visibleStart_;
    mutable bool visibleValid_ = false;
};

} // namespace amortiva
