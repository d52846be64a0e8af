// ColumnListView: the multi-column, two-level list the schedule table stands on. A QTreeView
// over ScheduleModel with sortable, movable, resizable and hideable columns, year rows that
// expand and collapse, and the kit's operations on the full list (every row) and the visible
// list (rows not hidden in a collapsed year). Subclasses learn of user actions through hooks.
#pragma once

#include <QIcon>
#include <QString>
#include <QTreeView>

#include <cstdint>
#include <memory>
#include <vector>

#include "schedule/AmorTableItem.h"

namespace amortiva {
class ScheduleModel;
}
class ColumnListView;

// One column: its header label, width and minimum width in pixels, and attribute flags. Once
// added to a view, the width and shown state are the view's, read and set through here.
class CLVColumn {
public:
    enum Flag : std::uint32_t {
        kExpander = 1u << 0,             // holds the expand/collapse control of super items
        kSortable = 1u << 1,             // a click on its header sorts by it
        kNotMovable = 1u << 2,           // the user cannot drag it elsewhere
        kNotResizable = 1u << 3,         // the user cannot change its width
        kLockedAtStart = 1u << 4,        // stays at the start; nothing can move before it
        kMergeWithRight = 1u << 5,       // its header is drawn as one with the next column's
        kTruncateWithEllipsis = 1u << 6, // a label that does not fit ends in "…"
    };

    CLVColumn(const QString& label, float width, std::uint32_t flags = 0, float minWidth = 0);

    const QString& Label() const { return label_; }
    std::uint32_t Flags() const { return flags_; }
    float MinWidth() const { return minWidth_; }
    // Position in the view's addition order; -1 until added.
    std::int32_t Index() const { return index_; }

    bool IsShown() const { return shown_; }
    void SetShown(bool shown);
    // The width the column has when shown, also while it is hidden. The last column shown may
    // be drawn wider, to fill the view.
    float Width() const { return width_; }
    // Clamped to the minimum width; a width that is not a number is ignored. The column keeps
    // this width of its own from then on: it no longer follows the font.
    void SetWidth(float width);
    // A column that follows the font is as wide as its header label (with room for the sort
    // mark when it sorts) and as the text of its cell in the view's widest row
    // (ColumnListView::SetWidestRow), padding aside, and no narrower than its minimum; it is
    // sized again whenever the view's or the header's font or style changes. A column with no
    // label and no cell text keeps its width. Columns start with the width they are made with.
    bool FollowsFont() const { return followsFont_; }
    void SetFollowsFont(bool follow);

private:
    friend class ColumnListView;
    QString label_;
    float width_;
    std::uint32_t flags_;
    float minWidth_;
    bool shown_ = true;
    bool followsFont_ = false;
    ColumnListView* owner_ = nullptr;
    std::int32_t index_ = -1;
};

class ColumnListView : public QTreeView {
    Q_OBJECT
public:
    using SortFunction = int (*)(const AmorTableItem&, const AmorTableItem&, std::int32_t column);

    explicit ColumnListView(QWidget* parent = nullptr);
    ~ColumnListView() override;

    // The font a view starts with: a fixed-pitch one, since the cells are padded to line up
    // digit for digit.
    static QFont StandardFont();

    // --- Columns. Indices are addition order and never change; display positions do.
    bool AddColumn(const CLVColumn& column);
    std::int32_t CountColumns() const { return std::int32_t(columns_.size()); }
    CLVColumn* ColumnAt(std::int32_t index) const;
    // One column index per display position, CountColumns() entries.
    void GetDisplayOrder(std::int32_t order[]) const;
    // Refuses (returns false, changes nothing) an array that is not a permutation of the column
    // indices or that puts a column other than the locked-at-start ones before them.
    bool SetDisplayOrder(const std::int32_t order[]);

    // --- Sorting: within each level, children staying under their parent.
    void SetSortFunction(SortFunction compare);
    // Sorts by `column` (-1: the order the rows were added in) without calling SortingChanged.
    void SetSortKey(std::int32_t column, bool ascending = true);
    std::int32_t SortKey() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }

    // --- Rows. The view shows the caller's vector and writes only the rows' `expanded` flags;
    // the vector must stay alive and unchanged in size and order until MakeEmpty or the next
    // AddList. A level-1 row is the child of the level-0 super item before it.
    void MakeEmpty();
    void AddList(std::vector<AmorTableItem>* rows);
    // Icons for column 1: super items and other rows. Null icons draw nothing.
    void SetIcons(const QIcon& superItemIcon, const QIcon& itemIcon);
    // Rows drawn in paler colours, for figures that no longer stand for what they were made from.
    void SetDimmed(bool dimmed);
    bool IsDimmed() const;
    // The row whose cells are the widest each column shows, which sizes the columns that follow
    // the font.
    void SetWidestRow(const AmorTableItem& row);
    // The least width, in pixels, that shows `column`'s header label whole (sort mark included
    // when the column sorts) and the text of its cell in the widest row; 0 for a column with
    // neither.
    int FittingWidth(std::int32_t column) const;

    // --- The full list: every row, collapsed ones included, in the current (sorted) order.
    std::int32_t FullListCountItems() const;
    AmorTableItem* FullListItemAt(std::int32_t fullIndex) const;
    std::int32_t FullListIndexOf(const AmorTableItem* item) const; // -1 when not in the list
    // Set the row's expanded flag and show or hide its children. No hook is called.
    void Expand(std::int32_t fullIndex);
    void Collapse(std::int32_t fullIndex);
    bool IsExpanded(std::int32_t fullIndex) const;
    // Every super item at once, in time linear in the row count.
    void ExpandAll();
    void CollapseAll();

    // The height every row has in the view's font and style.
    int RowHeight() const;
    // The height of the view that shows `rows` rows whole under the header, with room for a
    // horizontal scroll bar.
    int HeightForRows(int rows) const;

    // --- The visible list: rows not inside a collapsed super item, in display order.
    std::int32_t CountItems() const;
    AmorTableItem* ItemAt(std::int32_t visibleIndex) const;
    std::int32_t FullListIndexOfVisible(std::int32_t visibleIndex) const; // -1 out of range
    std::int32_t VisibleIndexOf(std::int32_t fullIndex) const;            // -1 when hidden
    // Selected rows as visible indices, lowest first.
    std::vector<std::int32_t> CurrentSelection() const;
    // Selects visible rows from..to (clamped to the list), replacing the selection unless
    // `extend` is set.
    void Select(std::int32_t from, std::int32_t to, bool extend = false);
    void SelectAll();
    void DeselectAll();

protected:
    // Called after the user (never the program) sorts, moves a column, resizes a column, or
    // opens or closes a super item.
    virtual void SortingChanged() {}
    virtual void DisplayOrderChanged(const std::int32_t* order) { (void)order; }
    virtual void ColumnWidthChanged(std::int32_t column, float width) {
        (void)column;
        (void)width;
    }
    virtual void ExpanderToggled(std::int32_t fullIndex, bool expanded) {
        (void)fullIndex;
        (void)expanded;
    }

    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    // The row the keyboard is on is framed while the table has the focus, however it got it.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CLVColumn;
    // Marks a change the program makes, so the header's and tree's signals it causes are not
    // taken for the user's.
    struct ProgramChange {
        explicit ProgramChange(ColumnListView& v) : view(v) { ++view.programChange_; }
        ~ProgramChange() { --view.programChange_; }
        ColumnListView& view;
    };

    void applyColumnWidth(CLVColumn& column, float width);
    void applyColumnShown(CLVColumn& column, bool shown);
    void fitColumn(CLVColumn& column);
    void fitColumnsToFont();
    // Takes the selection's shade and the rows' colours from the palette's ground and text.
    void followPalette();
    // Gives every shown column its own width, and the last one shown at least the rest of the
    // view's width.
    void layOutSections();
    std::vector<std::int32_t> displayOrder() const;
    bool keepsFixedColumns(const std::vector<std::int32_t>& order) const;
    bool isSortable(int column) const;
    void applySort(int column, bool ascending);
    void showSortIndicator();
    void applyExpansionFromRows();
    void hideSelectionUnder(const QModelIndex& parent);
    void onSectionClicked(int section);
    void onSectionMoved(int logical, int from, int to);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onUserToggled(const QModelIndex& index, bool expanded);

    amortiva::ScheduleModel* model_;
    QHeaderView* header_;
    AmorTableItem widestRow_;
    std::vector<std::unique_ptr<CLVColumn>> columns_;
    std::vector<std::int32_t> committedOrder_; // the order last set or accepted from the user
    SortFunction compare_ = nullptr;
    std::int32_t sortColumn_ = -1;
    bool ascending_ = true;
    int programChange_ = 0;
    bool followingPalette_ = false;
};
