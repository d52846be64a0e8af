// The column list view: column attributes on a QHeaderView, sorting and expansion through
// ScheduleModel, and the full-list and visible-list operations the schedule table calls.
#include "table/ColumnListView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

#include "table/ScheduleModel.h"

using amortiva::ScheduleModel;

namespace {

// A font whose characters all take the same width, checked on the font actually matched: the
// system's fixed font first, which fontconfig may map to a proportional face, then the installed
// families, the well-known monospaced ones before the rest.
QFont fixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(font).fixedPitch())
        return font;
    QStringList families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                            QStringLiteral("Noto Sans Mono"), QStringLiteral("Courier New")};
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !families.contains(family))
            families.append(family);
    for (const QString& family : families) {
        QFont candidate = font;
        candidate.setFamilies({family});
        candidate.setStyleHint(QFont::Monospace);
        // The family must be installed, since Qt would otherwise substitute another font without
        // notice; the pitch is then checked on the font that was really matched.
        if (QFontDatabase::hasFamily(family) && QFontInfo(candidate).fixedPitch())
            return candidate;
    }
    // With no fixed-pitch font found, the system's choice is used even if proportional; cells stay
    // readable, but their padding no longer lines the digits up.
    return font;
}

// Shared by the delegate's size hint and by ColumnListView::RowHeight, so that heights computed
// for the window agree with the rows the tree lays out.
constexpr int kMinimumRowHeight = 20;

// The space the style keeps on each side of an item's text.
int itemTextMargin(const QStyle* style, const QWidget* widget) {
    // Both squeezePadding and FittingWidth take the margin from here. If they used different
    // figures, a column sized to fit its text could still have characters cut off.
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}
// The limit also keeps each width well inside the range of int when pixels() rounds it.
constexpr float kMaximumWidth = 100000;
// A test against this mask succeeds when either flag is set.
constexpr std::uint32_t kFixedFlags = CLVColumn::kNotMovable | CLVColumn::kLockedAtStart;

// Keeps a row's own text colour when it is selected (only the background shows selection), and
// keeps a padded cell's significant characters in view when the column is narrower than its
// text: surplus padding goes first from the right end, then from the left, before the rest is
// clipped at the cell edge. Every cell of a column has the same fixed format, so the same
// number of spaces goes from each and the column stays aligned.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), kMinimumRowHeight));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // This has to follow the base call, which puts the model's foreground colour for the cell
        // into the Text brush; copying earlier would give selected rows the view's general text
        // colour instead.
        option->palette.setBrush(QPalette::HighlightedText, option->palette.brush(QPalette::Text));
        // Without a cell width there is no edge to squeeze against, so a size request made without
        // a rectangle measures the text with its padding.
        if (option->rect.width() > 0 && (option->features & QStyleOptionViewItem::HasDisplay))
            squeezePadding(*option);
    }

private:
    static void squeezePadding(QStyleOptionViewItem& option) {
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The style draws the text inside this rectangle less a margin on each side.
        const int margin = itemTextMargin(style, widget);
        const int room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() -
            2 * margin;
        QString& text = option.text;
        const int excess = option.fontMetrics.horizontalAdvance(text) - room;
        if (excess <= 0)
            return;
        const int space = std::max(1, option.fontMetrics.horizontalAdvance(QLatin1Char(' ')));
        // The overflow is rounded up to whole spaces. With 17 pixels too many and spaces 8 pixels
        // wide, (17 + 7) / 8 gives 3 spaces; if the text ends in two, both go from the right and
        // the third comes from the left.
        qsizetype surplus = (excess + space - 1) / space;
        qsizetype trailing = 0;
        while (trailing < text.size() && text[text.size() - 1 - trailing] == QLatin1Char(' '))
            ++trailing;
        const qsizetype right = std::min(surplus, trailing);
        text.chop(right);
        surplus -= right;
        qsizetype leading = 0;
        while (leading < text.size() && text[leading] == QLatin1Char(' '))
            ++leading;
        // No more than the leading spaces is removed, so digits are never dropped here; whatever
        // still overflows is left for the style to clip.
        text.remove(0, std::min(surplus, leading));
    }
};

// The header: sections of columns that may not move cannot be dragged, a column that merges
// with the next one shares one header with it, and labels shorten only where a column asks.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(ColumnListView* view) : QHeaderView(Qt::Horizontal, view), view_(view) {
        setObjectName("ColumnListViewHeader");
    }

    // The width of a section that shows `label` whole in this header's font and style, with
    // room for the sort mark when asked.
    int labelWidth(int logical, const QString& label, bool sortMark) const {
        // The style does the measuring, with the header's own option, so its margins and the space
        // it reserves for the sort arrow are part of the result.
        QStyleOptionHeaderV2 option;
        initStyleOption(&option);
        option.section = logical;
        option.text = label;
        option.sortIndicator = sortMark ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // QHeaderView decides at the press whether a drag may move the section.
        const bool movable = sectionsMovable();
        // A press beyond the last section gives no column and is handled in the ordinary way.
        const CLVColumn* column = view_->ColumnAt(logicalIndexAt(event->position().toPoint()));
        if (column && (column->Flags() & kFixedFlags))
            setSectionsMovable(false);
        QHeaderView::mousePressEvent(event);
        // Restoring the setting straight away does not bring back the refused drag, because the
        // press has already been handled; leaving it off would block the next drag of a movable
        // column.
        setSectionsMovable(movable);
    }

    // Two merged sections are painted one at a time, yet each draws the complete joint header,
    // labelled with the right-hand column, and clips it to its own rectangle. Either half can
    // therefore be repainted alone and still match the other.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        QRect area = rect;
        int labelled = logical;
        const int visual = visualIndex(logical);
        // Neighbours are the nearest shown sections in display order, so a merging column whose
        // partner is hidden joins the next shown one, or draws its own label when none follows.
        if (const int next = shownNeighbour(visual, +1); next >= 0 && merges(logical)) {
            area = rect.united(sectionRect(next));
            labelled = next;
        } else if (const int previous = shownNeighbour(visual, -1);
                   previous >= 0 && merges(previous)) {
            area = sectionRect(previous).united(rect);
        }

        QStyleOptionHeaderV2 option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, labelled);
        option.rect = area;
        const CLVColumn* column = view_->ColumnAt(labelled);
        const bool ellipsis = column && (column->Flags() & CLVColumn::kTruncateWithEllipsis);
        option.textElideMode = ellipsis ? Qt::ElideRight : Qt::ElideNone;
        // The label rectangle is requested after option.rect is set, so that a merged header
        // shortens its text to the joint width and not to that of one section.
        if (ellipsis) {
            const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
            option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, label.width());
        }
        painter->save();
        // Intersecting keeps the clip the painter already has; replacing it could let a section
        // draw outside the area being repainted.
        painter->setClipRect(rect, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }

private:
    bool merges(int logical) const {
        const CLVColumn* column = view_->ColumnAt(logical);
        return column && (column->Flags() & CLVColumn::kMergeWithRight);
    }
    // Takes a visual position and a step of +1 or -1, but returns a logical index, or -1 when no
    // shown section lies in that direction.
    int shownNeighbour(int visual, int step) const {
        for (int v = visual + step; v >= 0 && v < count(); v += step)
            if (!isSectionHidden(logicalIndex(v)))
                return logicalIndex(v);
        return -1;
    }
    QRect sectionRect(int logical) const {
        return QRect(sectionViewportPosition(logical), 0, sectionSize(logical), height());
    }

    ColumnListView* view_;
};

// The one place where float widths become pixels. layOutSections compares section sizes with this
// result, so another rounding elsewhere would make it resize sections that are already right.
int pixels(float width) {
    return int(std::lround(width));
}

} // namespace

// --- CLVColumn

CLVColumn::CLVColumn(const QString& label, float width, std::uint32_t flags, float minWidth)
    : label_(label), flags_(flags),
      minWidth_(std::isfinite(minWidth) ? std::clamp(minWidth, 0.0f, kMaximumWidth) : 0.0f) {
    // width_ is declared before minWidth_ and so would be initialised first; setting it here, in
    // the body, ensures the minimum it is clamped to already has its value. A width of 10 with a
    // minimum of 25 becomes 25, and a width that is not finite becomes the minimum.
    width_ = std::isfinite(width) ? std::clamp(width, minWidth_, kMaximumWidth) : minWidth_;
}

// Before the column belongs to a view only the flag changes; AddColumn applies it to the header
// section later.
void CLVColumn::SetShown(bool shown) {
    if (owner_)
        owner_->applyColumnShown(*this, shown);
    else
        shown_ = shown;
}

void CLVColumn::SetWidth(float width) {
    // Clamping does not remove NaN, because its comparisons are all false, and rounding it to
    // pixels would have no meaningful result.
    if (!std::isfinite(width))
        return;
    width = std::clamp(width, minWidth_, kMaximumWidth);
    followsFont_ = false;
    if (owner_)
        owner_->applyColumnWidth(*this, width);
    else
        width_ = width;
}

// Turning the setting on resizes the column only if it is already in a view. When set beforehand,
// it is copied by AddColumn and takes effect at the next fit, such as SetWidestRow or a font
// change. Turning it off leaves the current width.
void CLVColumn::SetFollowsFont(bool follow) {
    followsFont_ = follow;
    if (owner_ && follow)
        owner_->fitColumn(*this);
}

// --- ColumnListView

QFont ColumnListView::StandardFont() { return fixedPitchFont(); }

ColumnListView::ColumnListView(QWidget* parent)
    : QTreeView(parent), model_(new ScheduleModel(this)), header_(new ColumnHeader(this)) {
    setObjectName("ColumnListView");
    setHeader(header_);
    setModel(model_);
    setItemDelegate(new RowDelegate(this));

    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    // Only the expander control (and the keyboard) opens a year; a double click selects.
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setTextElideMode(Qt::ElideNone); // what still does not fit clips at the cell edge
    setIconSize(QSize(16, 16));

    followPalette();

    // The cells are padded to line up digit for digit, which only a fixed-pitch font keeps.
    setFont(StandardFont());
    header_->setFont(QApplication::font(header_));

    header_->setStretchLastSection(false);
    header_->setSectionsMovable(true);
    header_->setFirstSectionMovable(false);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setSortIndicatorShown(false);
    header_->setMinimumSectionSize(1);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setTextElideMode(Qt::ElideNone);
    // The header's own font and style size the columns that follow the font, as the view's do.
    header_->installEventFilter(this);

    connect(header_, &QHeaderView::sectionClicked, this,
            [this](int section) { onSectionClicked(section); });
    connect(header_, &QHeaderView::sectionMoved, this,
            [this](int logical, int from, int to) { onSectionMoved(logical, from, to); });
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int logical, int oldSize, int newSize) {
                onSectionResized(logical, oldSize, newSize);
            });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { onUserToggled(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { onUserToggled(index, false); });
}

ColumnListView::~ColumnListView() = default;

// --- Columns

bool ColumnListView::AddColumn(const CLVColumn& column) {
    ProgramChange change(*this);
    const std::int32_t index = CountColumns();
    // The view keeps its own copy, so later changes to the caller's object have no effect; use
    // ColumnAt to reach the live column. It goes into the list before the model and header change,
    // because header painting and signal handlers look columns up there.
    columns_.push_back(std::make_unique<CLVColumn>(column));
    CLVColumn& added = *columns_.back();
    added.owner_ = this;
    added.index_ = index;

    model_->appendColumn(added.label_);
    header_->setSectionResizeMode(index, (added.flags_ & CLVColumn::kNotResizable)
                                             ? QHeaderView::Fixed
                                             : QHeaderView::Interactive);
    header_->resizeSection(index, pixels(added.width_));
    header_->setSectionHidden(index, !added.shown_);
    if (added.flags_ & CLVColumn::kLockedAtStart) {
        int lockedBefore = 0;
        // A locked column is placed after those locked earlier. Adding A, B (locked), C and D
        // (locked) finds one locked column before D, moves D to position 1 and displays B, D, A,
        // C.
        for (std::int32_t c = 0; c < index; ++c)
            lockedBefore += (columns_[std::size_t(c)]->flags_ & CLVColumn::kLockedAtStart) ? 1 : 0;
        header_->moveSection(header_->visualIndex(index), lockedBefore);
    }
    // The indentation is the space the tree gives the expander of a top-level row, so it must
    // equal the column's width. applyColumnWidth and onSectionResized keep the two equal
    // afterwards.
    if (added.flags_ & CLVColumn::kExpander) {
        setTreePosition(index);
        setIndentation(pixels(added.width_));
    }
    // Recorded after the locked column has moved, so the next drag by the user is compared with
    // the order really on display.
    committedOrder_ = displayOrder();
    layOutSections();
    return true;
}

// An index of -1, as QHeaderView returns for a point outside its sections, gives null. The pointer
// stays valid when more columns are added, because each column has its own allocation.
CLVColumn* ColumnListView::ColumnAt(std::int32_t index) const {
    if (index < 0 || index >= CountColumns())
        return nullptr;
    return columns_[std::size_t(index)].get();
}

void ColumnListView::GetDisplayOrder(std::int32_t order[]) const {
    for (std::int32_t v = 0; v < CountColumns(); ++v)
        order[v] = header_->logicalIndex(v);
}

bool ColumnListView::SetDisplayOrder(const std::int32_t order[]) {
    const std::size_t n = columns_.size();
    // Reads one entry per column, so the array must hold at least CountColumns() of them.
    std::vector<std::int32_t> wanted(order, order + n);
    std::vector<bool> seen(n, false);
    for (const std::int32_t c : wanted) {
        // With exactly n entries, all in range and none repeated, every column must appear once.
        // For three columns, {0, 2, 2} fails at the last entry. All checks come before the first
        // move, so a refused order leaves the header as it was.
        if (c < 0 || std::size_t(c) >= n || seen[std::size_t(c)])
            return false;
        seen[std::size_t(c)] = true;
    }
    std::size_t locked = 0;
    for (const auto& column : columns_)
        locked += (column->flags_ & CLVColumn::kLockedAtStart) ? 1 : 0;
    // If the first `locked` positions all hold locked columns, none can be left further along.
    // Their order among themselves may change.
    for (std::size_t v = 0; v < locked; ++v)
        if (!(columns_[std::size_t(wanted[v])]->flags_ & CLVColumn::kLockedAtStart))
            return false;

    ProgramChange change(*this);
    // Positions before v are already final, so the wanted column is found at v or to its right and
    // moving it disturbs none of them. Going from 0 1 2 to 2 0 1 takes a single move.
    for (std::size_t v = 0; v < n; ++v) {
        const int from = header_->visualIndex(wanted[v]);
        if (from != int(v))
            header_->moveSection(from, int(v));
    }
    committedOrder_ = displayOrder();
    layOutSections();
    return true;
}

std::vector<std::int32_t> ColumnListView::displayOrder() const {
    std::vector<std::int32_t> order(columns_.size());
    GetDisplayOrder(order.data());
    return order;
}

// Expects a width already clamped, as SetWidth and fitColumn pass it. followsFont_ is left alone
// here, so an automatic fit does not end the column's link to the font.
void ColumnListView::applyColumnWidth(CLVColumn& column, float width) {
    ProgramChange change(*this);
    column.width_ = width;
    // A hidden section keeps the size for when it is shown again.
    header_->resizeSection(column.index_, pixels(width));
    if (column.flags_ & CLVColumn::kExpander)
        setIndentation(pixels(width));
    layOutSections();
}

void ColumnListView::applyColumnShown(CLVColumn& column, bool shown) {
    ProgramChange change(*this);
    column.shown_ = shown;
    header_->setSectionHidden(column.index_, !shown);
    // The section may have been hidden while stretched as the last column, so it gets its recorded
    // width again before the layout decides which column fills the view.
    if (shown)
        header_->resizeSection(column.index_, pixels(column.width_));
    layOutSections();
}

void ColumnListView::SetDimmed(bool dimmed) {
    model_->setDimmed(dimmed);
}

bool ColumnListView::IsDimmed() const {
    return model_->dimmed();
}

void ColumnListView::SetWidestRow(const AmorTableItem& row) {
    widestRow_ = row;
    fitColumnsToFont();
}

int ColumnListView::FittingWidth(std::int32_t index) const {
    const CLVColumn* column = ColumnAt(index);
    if (!column)
        return 0;
    int width = 0;
    // The cast holds because the constructor makes header_ a ColumnHeader. Room for the sort mark
    // is counted even while another column is sorted, so sorting by this one does not cut its
    // label.
    if (!column->label_.isEmpty())
        width = static_cast<const ColumnHeader*>(header_)->labelWidth(
            index, column->label_, column->flags_ & CLVColumn::kSortable);
    // Cells are padded to a fixed width; the padding gives way first when a column is narrower
    // than its text (RowDelegate), so only the text itself needs the room.
    const QString text = model_->cellText(widestRow_, index).trimmed();
    if (!text.isEmpty()) {
        // Fractional metrics are rounded up so the last character is not clipped. An advance of
        // 62.3 with a margin of 3 gives 63 + 1 + 6 = 70 pixels, and a label needing 58 leaves the
        // result at 70.
        const QFontMetricsF metrics(font());
        width = std::max(width, int(std::ceil(metrics.horizontalAdvance(text))) + 1 +
                                    2 * itemTextMargin(style(), this));
    }
    return width;
}

void ColumnListView::fitColumn(CLVColumn& column) {
    if (!column.followsFont_)
        return;
    const int fitting = FittingWidth(column.index_);
    // Zero means there is neither label nor text to measure, so the present width is kept.
    if (fitting <= 0)
        return;
    const float width = std::clamp(float(fitting), column.minWidth_, kMaximumWidth);
    // Goes to applyColumnWidth and not SetWidth, which would clear followsFont_ and make this the
    // last fit.
    if (width != column.width_)
        applyColumnWidth(column, width);
}

void ColumnListView::fitColumnsToFont() {
    // ProgramChange counts instead of setting a flag, because these calls nest: each column fitted
    // here opens its own in applyColumnWidth and layOutSections, and signals must stay ignored
    // until the outermost one ends.
    ProgramChange change(*this);
    for (const auto& column : columns_)
        fitColumn(*column);
}

void ColumnListView::layOutSections() {
    ProgramChange change(*this);
    int last = -1;
    // Searches from the right in display order, since a move or a hidden column can make a
    // different section the last one shown.
    for (int v = header_->count() - 1; v >= 0 && last < 0; --v)
        if (!header_->isSectionHidden(header_->logicalIndex(v)))
            last = header_->logicalIndex(v);
    int others = 0;
    for (const auto& column : columns_) {
        if (column->index_ == last || !column->shown_)
            continue;
        const int width = pixels(column->width_);
        // A column that used to be last and was stretched is brought back to its own width here.
        // Sections already at the right size are skipped, which avoids needless resize signals.
        if (header_->sectionSize(column->index_) != width)
            header_->resizeSection(column->index_, width);
        others += width;
    }
    if (last < 0)
        return;
    // In a viewport 600 pixels wide with 420 taken by the others, a last column of width 100 is
    // drawn 180 wide. At 450 it stays at 100 and the view scrolls. Only the section changes;
    // width_ remains 100.
    const int width =
        std::max(pixels(columns_[std::size_t(last)]->width_), viewport()->width() - others);
    if (header_->sectionSize(last) != width)
        header_->resizeSection(last, width);
}

int ColumnListView::RowHeight() const {
    // A row is as tall as the taller of its text cells and its icon cell.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const int text =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    // Assigning the features drops the text flag, so the icon is measured by itself. The "0" above
    // is merely a sample, as the height of one line does not depend on which digit is used.
    option.features = QStyleOptionViewItem::HasDecoration;
    option.text.clear();
    option.decorationSize = iconSize();
    const int icon =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    return std::max({kMinimumRowHeight, text, icon});
}

// With a header of 24, ten rows of 20, a frame of 1 and a scroll bar of 14, the result is 24 + 200
// + 2 + 14 = 240. The scroll bar is counted whether or not it is showing, so its appearance does
// not cover a row.
int ColumnListView::HeightForRows(int rows) const {
    return header_->sizeHint().height() + rows * RowHeight() + 2 * frameWidth() +
           horizontalScrollBar()->sizeHint().height();
}

void ColumnListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    layOutSections();
}

void ColumnListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitColumnsToFont();
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

void ColumnListView::followPalette() {
    // The rows lie on the palette's ground in its text colour, light or dark. A selected row is a
    // shade three tenths of the way from the ground to the text (grey on white) and keeps the
    // text colour of its row.
    if (followingPalette_)
        return;
    followingPalette_ = true;
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = colours.color(group, QPalette::Base);
        const QColor text = colours.color(group, QPalette::Text);
        auto towardText = [](int from, int to) {
            return from + int(std::lround((to - from) * 0.3));
        };
        colours.setColor(group, QPalette::Highlight,
                         QColor(towardText(base.red(), text.red()),
                                towardText(base.green(), text.green()),
                                towardText(base.blue(), text.blue())));
        colours.setColor(group, QPalette::HighlightedText, text);
    }
    if (colours != palette())
        setPalette(colours);
    model_->setColours(colours.color(QPalette::Active, QPalette::Base),
                       colours.color(QPalette::Active, QPalette::Text));
    followingPalette_ = false;
}

bool ColumnListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitColumnsToFont();
    return QTreeView::eventFilter(watched, event);
}

// Columns that may not move keep their positions; anything dropped before a locked column
// shifts it and so is refused as well.
bool ColumnListView::keepsFixedColumns(const std::vector<std::int32_t>& order) const {
    if (order.size() != committedOrder_.size())
        return false;
    // Compares the two orders position by position. If column 2 may not move and the order was 0 1
    // 2 3, dragging 3 in front of it gives 0 1 3 2, which differs at position 2 and is refused.
    // From 0 2 1 3, exchanging 1 and 3 is accepted, since column 2 stays put.
    for (std::size_t v = 0; v < order.size(); ++v) {
        const bool fixedNow = columns_[std::size_t(order[v])]->flags_ & kFixedFlags;
        const bool fixedBefore = columns_[std::size_t(committedOrder_[v])]->flags_ & kFixedFlags;
        if ((fixedNow || fixedBefore) && order[v] != committedOrder_[v])
            return false;
    }
    return true;
}

void ColumnListView::onSectionMoved(int logical, int from, int to) {
    (void)logical;
    if (programChange_)
        return;
    const std::vector<std::int32_t> order = displayOrder();
    if (!keepsFixedColumns(order)) {
        ProgramChange change(*this);
        // The move is undone by its exact reverse. committedOrder_ was not touched, so it matches
        // the header again, and the guard keeps this second signal from being judged as another
        // drag.
        header_->moveSection(to, from);
        return;
    }
    committedOrder_ = order;
    layOutSections();
    // The array passed is committedOrder_ itself, so an override must copy what it wants to keep
    // beyond the call.
    DisplayOrderChanged(committedOrder_.data());
}

void ColumnListView::onSectionResized(int logical, int oldSize, int newSize) {
    (void)oldSize;
    CLVColumn* column = ColumnAt(logical);
    if (programChange_ || !column || header_->isSectionHidden(logical))
        return;
    // Rounded up so that whole pixels never fall below the minimum: for 40.5 the limit is 41, and
    // a drag to 30 is set back to 41.
    const int minimum = int(std::ceil(column->minWidth_));
    if (newSize < minimum) {
        ProgramChange change(*this);
        header_->resizeSection(logical, minimum);
        newSize = minimum;
    }
    // Dragging on at the minimum can report the same width repeatedly; those repeats end here
    // without calling the hook.
    if (float(newSize) == column->width_)
        return;
    column->width_ = float(newSize);
    // The user's width is the column's own from now on.
    column->followsFont_ = false;
    if (column->flags_ & CLVColumn::kExpander)
        setIndentation(newSize);
    // width_ must be stored before this, because the layout reads it. If the last shown column was
    // dragged narrower than the free space, it is stretched again while keeping the dragged figure
    // as its own width.
    layOutSections();
    ColumnWidthChanged(logical, column->width_);
}

// --- Sorting

void ColumnListView::SetSortFunction(SortFunction compare) {
    // Must be set before SetSortKey, since no column counts as sortable without a comparison
    // function. With a sort column already active, the rows are sorted again by the new function.
    compare_ = compare;
    if (sortColumn_ >= 0)
        applySort(sortColumn_, ascending_);
}

void ColumnListView::SetSortKey(std::int32_t column, bool ascending) {
    applySort(isSortable(column) ? column : -1, ascending);
}

bool ColumnListView::isSortable(int column) const {
    const CLVColumn* c = ColumnAt(column);
    return compare_ && c && (c->flags_ & CLVColumn::kSortable);
}

// The common path for program and user sorting. It calls no hook, so onSectionClicked has to
// report the user's sort itself.
void ColumnListView::applySort(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    model_->sortRows(compare_, column, ascending);
    showSortIndicator();
}

void ColumnListView::showSortIndicator() {
    ProgramChange change(*this);
    header_->setSortIndicatorShown(sortColumn_ >= 0);
    header_->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ColumnListView::onSectionClicked(int section) {
    // A click on a header merged into the next one is a click on the next one.
    const CLVColumn* clicked = ColumnAt(section);
    if (clicked && (clicked->flags_ & CLVColumn::kMergeWithRight)) {
        // Follows the same rule as the painting in ColumnHeader: the partner is the next shown
        // section in display order. If there is none, the click counts for the section itself.
        for (int v = header_->visualIndex(section) + 1; v < header_->count(); ++v)
            if (!header_->isSectionHidden(header_->logicalIndex(v))) {
                section = header_->logicalIndex(v);
                break;
            }
    }
    if (!isSortable(section)) {
        // QHeaderView has already moved its indicator to the clicked section; put it back.
        showSortIndicator();
        return;
    }
    // A second click on the sorted column reverses it, while a different column starts ascending:
    // with column 3 ascending, clicking 3 makes it descending and then clicking 5 sorts 5
    // ascending.
    applySort(section, section == sortColumn_ ? !ascending_ : true);
    SortingChanged();
}

// --- Rows

void ColumnListView::MakeEmpty() {
    ProgramChange change(*this);
    model_->setRows(nullptr);
}

// Rows are opened according to their own `expanded` flags. The guard covers that step too, so
// restoring them does not reach ExpanderToggled.
void ColumnListView::AddList(std::vector<AmorTableItem>* rows) {
    ProgramChange change(*this);
    model_->setRows(rows);
    applyExpansionFromRows();
}

void ColumnListView::SetIcons(const QIcon& superItemIcon, const QIcon& itemIcon) {
    model_->setIcons(superItemIcon, itemIcon);
}

// With a full layout pending, QTreeView only records each expansion, so restoring any number
// of them costs one layout instead of one per row.
void ColumnListView::applyExpansionFromRows() {
    scheduleDelayedItemsLayout();
    const int tops = model_->rowCount();
    for (int p = 0; p < tops; ++p) {
        const QModelIndex top = model_->index(p, 0);
        if (model_->rowCount(top) == 0)
            continue;
        const AmorTableItem* row = model_->fullAt(model_->fullIndexOf(top));
        if (row->expanded)
            QTreeView::expand(top);
    }
}

std::int32_t ColumnListView::FullListCountItems() const {
    return model_->fullCount();
}

AmorTableItem* ColumnListView::FullListItemAt(std::int32_t fullIndex) const {
    return model_->fullAt(fullIndex);
}

std::int32_t ColumnListView::FullListIndexOf(const AmorTableItem* item) const {
    return model_->fullIndexOf(item);
}

void ColumnListView::Expand(std::int32_t fullIndex) {
    if (!model_->fullAt(fullIndex))
        return;
    ProgramChange change(*this);
    // Stored before the check for children, so a row without any still remembers its state
    // although the tree has nothing to open.
    model_->setExpandedFlag(fullIndex, true);
    if (!model_->hasChildRows(fullIndex))
        return;
    // Deferring the layout keeps a run of Expand calls (expand every year) linear overall.
    scheduleDelayedItemsLayout();
    QTreeView::expand(model_->indexOfFull(fullIndex));
}

void ColumnListView::Collapse(std::int32_t fullIndex) {
    if (!model_->fullAt(fullIndex))
        return;
    ProgramChange change(*this);
    model_->setExpandedFlag(fullIndex, false);
    if (!model_->hasChildRows(fullIndex))
        return;
    const QModelIndex index = model_->indexOfFull(fullIndex);
    // CurrentSelection reports visible rows only, so children left selected here would be out of
    // the caller's reach and reappear as selected when the year is opened again.
    hideSelectionUnder(index);
    scheduleDelayedItemsLayout();
    QTreeView::collapse(index);
}

bool ColumnListView::IsExpanded(std::int32_t fullIndex) const {
    const AmorTableItem* row = model_->fullAt(fullIndex);
    return row && row->expanded;
}

void ColumnListView::ExpandAll() {
    ProgramChange change(*this);
    model_->setAllExpandedFlags(true);
    QTreeView::expandAll();
}

void ColumnListView::CollapseAll() {
    ProgramChange change(*this);
    model_->setAllExpandedFlags(false);
    if (selectionModel()->hasSelection()) {
        // The rows of all years are gathered and deselected in one step, which changes the
        // selection once instead of once per year. Years without children give an invalid `first`
        // and add nothing.
        QItemSelection hidden;
        for (int p = 0; p < model_->rowCount(); ++p) {
            const auto [first, last] = model_->childSpan(model_->index(p, 0));
            if (first.isValid())
                hidden.select(first, last.siblingAtColumn(model_->columnCount() - 1));
        }
        selectionModel()->select(hidden, QItemSelectionModel::Deselect);
    }
    QTreeView::collapseAll();
}

// Rows inside a closed year are not in the visible list, so they cannot stay selected.
void ColumnListView::hideSelectionUnder(const QModelIndex& parent) {
    const auto [first, last] = model_->childSpan(parent);
    if (first.isValid() && selectionModel()->hasSelection())
        selectionModel()->select(
            QItemSelection(first, last.siblingAtColumn(model_->columnCount() - 1)),
            QItemSelectionModel::Deselect);
}

void ColumnListView::onUserToggled(const QModelIndex& index, bool expanded) {
    if (programChange_)
        return;
    const std::int32_t fullIndex = model_->fullIndexOf(index);
    if (fullIndex < 0)
        return;
    // The flag is written to the caller's row, so passing the same rows to AddList later opens the
    // same years. The hook comes last, when flag and selection already reflect the change.
    model_->setExpandedFlag(fullIndex, expanded);
    if (!expanded)
        hideSelectionUnder(index);
    ExpanderToggled(fullIndex, expanded);
}

void ColumnListView::drawBranches(QPainter* painter, const QRect& rect,
                                  const QModelIndex& index) const {
    // The branch area of a child row is wider than the expander column; keep it inside.
    const int tree = treePosition() >= 0 ? treePosition() : header_->logicalIndex(0);
    const QRect column(columnViewportPosition(tree), rect.top(), columnWidth(tree), rect.height());
    painter->save();
    painter->setClipRect(rect & column, Qt::IntersectClip);
    QTreeView::drawBranches(painter, rect, index);
    painter->restore();
}

void ColumnListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid() || current.row() != index.row() ||
        current.parent() != index.parent())
        return;
    // A dotted frame in the text colour, round the row's cells from the first column on.
    const int left = std::max(0, columnViewportPosition(header_->logicalIndex(0)));
    const QRect row(left, option.rect.top(),
                    std::min(option.rect.right(), viewport()->width() - 1) - left + 1,
                    option.rect.height());
    painter->save();
    QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(row.adjusted(0, 0, -1, -1));
    painter->restore();
}

void ColumnListView::focusInEvent(QFocusEvent* event) {
    // Tab into the table puts the keyboard on its first row, which the frame then shows.
    if (!currentIndex().isValid() && model_->rowCount() > 0)
        selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    QTreeView::focusInEvent(event);
}

// --- The visible list

std::int32_t ColumnListView::CountItems() const {
    return model_->visibleCount();
}

AmorTableItem* ColumnListView::ItemAt(std::int32_t visibleIndex) const {
    return model_->fullAt(model_->fullIndexOfVisible(visibleIndex));
}

std::int32_t ColumnListView::FullListIndexOfVisible(std::int32_t visibleIndex) const {
    return model_->fullIndexOfVisible(visibleIndex);
}

std::int32_t ColumnListView::VisibleIndexOf(std::int32_t fullIndex) const {
    return model_->visibleIndexOfFull(fullIndex);
}

std::vector<std::int32_t> ColumnListView::CurrentSelection() const {
    std::vector<std::int32_t> selected;
    // Read the ranges directly: selectedRows() tests every row against every range.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Row numbers in a range count from its parent, so the parent is needed to turn them into
        // full-list and then visible indices.
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const std::int32_t full = model_->fullIndexOf(model_->index(row, 0, parent));
            if (const std::int32_t visible = model_->visibleIndexOfFull(full); visible >= 0)
                selected.push_back(visible);
        }
    }
    std::sort(selected.begin(), selected.end());
    // A row can lie in several ranges, for instance when they cover different columns, and would
    // then be listed twice: 4, 2, 4 is returned as 2, 4.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    return selected;
}

void ColumnListView::Select(std::int32_t from, std::int32_t to, bool extend) {
    const QItemSelectionModel::SelectionFlags mode =
        (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
        QItemSelectionModel::Rows;
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    // In an empty list this makes `to` -1, so the loop does not run; the empty selection then
    // clears the old one unless `extend` is set.
    to = std::min(to, CountItems() - 1);
    const int lastColumn = model_->columnCount() - 1;
    QItemSelection selection;
    // One range per top-level row and one per run of visible children.
    for (std::int32_t v = from; v <= to && lastColumn >= 0;) {
        const QModelIndex first = model_->indexOfFull(model_->fullIndexOfVisible(v));
        const QModelIndex parent = first.parent();
        int lastRow = first.row();
        // Visible children of one parent are consecutive, so they fit in one range. With an open
        // first year of 12 months, selecting 3 to 15 starts at child row 2, takes rows 2 to 11 at
        // once and continues at 13, the next top-level row.
        if (parent.isValid())
            lastRow = std::min(model_->rowCount(parent) - 1, first.row() + (to - v));
        selection.select(first, model_->index(lastRow, lastColumn, parent));
        v += lastRow - first.row() + 1;
    }
    if (selection.isEmpty() && extend)
        return;
    selectionModel()->select(selection, mode);
}

void ColumnListView::SelectAll() {
    // An empty list passes 0 and -1, which Select swaps and clamps to an empty range, so nothing
    // is selected.
    Select(0, CountItems() - 1);
}

void ColumnListView::DeselectAll() {
    selectionModel()->clearSelection();
}
