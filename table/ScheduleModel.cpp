// The item model behind ColumnListView: two levels of rows read straight from the window's
// vector, the sort permutation within each level, and the full and visible list mappings.
#include "table/ScheduleModel.h"

#include <QColor>

#include <algorithm>
#include <string>
#include <string_view>

#include "schedule/CellFormat.h"

#include "engine/StructuredSchedule.h"

namespace amortiva {

namespace {
constexpr std::int32_t kNone = -1;
// Cells 0 to 2 are the year, the payment number and the date; the amounts follow.
constexpr int kFirstAmountCell = 3;
} // namespace

ScheduleModel::ScheduleModel(QObject* parent) : QAbstractItemModel(parent) {}

void ScheduleModel::setRows(std::vector<AmorTableItem>* rows) {
    beginResetModel();
    rows_ = rows && !rows->empty() ? rows : nullptr;
    buildMaps();
    applyOrder();
    endResetModel();
}

void ScheduleModel::appendColumn(const QString& label) {
    const int column = int(labels_.size());
    beginInsertColumns({}, column, column);
    labels_.append(label);
    endInsertColumns();
}

void ScheduleModel::setColours(const QColor& base, const QColor& text) {
    if (base == base_ && text == text_)
        return;
    base_ = base;
    text_ = text;
    foregroundChanged();
}

void ScheduleModel::setDimmed(bool dimmed) {
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    foregroundChanged();
}

void ScheduleModel::foregroundChanged() {
    if (tops_.empty())
        return;
    const QList<int> roles{Qt::ForegroundRole};
    const int last = columnCount() - 1;
    emit dataChanged(index(0, 0), index(int(tops_.size()) - 1, last), roles);
    for (std::size_t p = 0; p < tops_.size(); ++p) {
        const QModelIndex top = index(int(p), 0);
        if (const int n = rowCount(top))
            emit dataChanged(index(0, 0, top), index(n - 1, last, top), roles);
    }
}

void ScheduleModel::setIcons(const QIcon& superItemIcon, const QIcon& itemIcon) {
    superItemIcon_ = superItemIcon;
    itemIcon_ = itemIcon;
    if (tops_.empty() || columnCount() <= kIconColumn)
        return;
    const QList<int> roles{Qt::DecorationRole};
    emit dataChanged(index(0, kIconColumn), index(int(tops_.size()) - 1, kIconColumn), roles);
    for (std::size_t p = 0; p < tops_.size(); ++p) {
        const QModelIndex top = index(int(p), 0);
        if (const int n = rowCount(top))
            emit dataChanged(index(0, kIconColumn, top), index(n - 1, kIconColumn, top), roles);
    }
}

void ScheduleModel::sortRows(SortFunction compare, int column, bool ascending) {
    compare_ = compare;
    sortColumn_ = column;
    ascending_ = ascending;
    if (!rows_)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    std::vector<std::int32_t> fromRows;
    fromRows.reserve(std::size_t(from.size()));
    for (const QModelIndex& i : from)
        fromRows.push_back(i.isValid() ? rowOf(i) : kNone);

    applyOrder();

    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype k = 0; k < from.size(); ++k)
        to.append(fromRows[std::size_t(k)] == kNone
                      ? QModelIndex()
                      : indexOfRow(fromRows[std::size_t(k)], from[k].column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ScheduleModel::buildMaps() {
    tops_.clear();
    children_.clear();
    childBegin_.clear();
    groupRow_.clear();
    const std::size_t n = rows_ ? rows_->size() : 0;
    parentGroup_.assign(n, kNone);
    ownGroup_.assign(n, kNone);
    position_.assign(n, 0);
    fullIndex_.assign(n, 0);
    fullOrder_.clear();

    // A level-1 row belongs to the super item above it; one with no super item above it (or
    // after a plain top-level row) stands at the top level itself.
    std::int32_t group = kNone;
    for (std::size_t r = 0; r < n; ++r) {
        const AmorTableItem& row = (*rows_)[r];
        if (row.level >= 1 && group != kNone) {
            parentGroup_[r] = group;
            children_.push_back(std::int32_t(r));
            continue;
        }
        tops_.push_back(std::int32_t(r));
        if (row.superItem) {
            group = std::int32_t(groupRow_.size());
            groupRow_.push_back(std::int32_t(r));
            childBegin_.push_back(std::int32_t(children_.size()));
            ownGroup_[r] = group;
        } else {
            group = kNone;
        }
    }
    childBegin_.push_back(std::int32_t(children_.size()));
}

void ScheduleModel::applyOrder() {
    const bool keyed = compare_ && sortColumn_ >= 0;
    // Ties keep the vector order, so a sort result depends only on the key, never on the order
    // the rows were in before.
    auto before = [this, keyed](std::int32_t a, std::int32_t b) {
        if (keyed) {
            const int c = compare_((*rows_)[std::size_t(a)], (*rows_)[std::size_t(b)], sortColumn_);
            if (c != 0)
                return ascending_ ? c < 0 : c > 0;
        }
        return a < b;
    };
    std::sort(tops_.begin(), tops_.end(), before);
    for (std::size_t p = 0; p < tops_.size(); ++p)
        position_[std::size_t(tops_[p])] = std::int32_t(p);
    for (std::size_t g = 0; g + 1 < childBegin_.size(); ++g) {
        const auto first = children_.begin() + childBegin_[g];
        const auto last = children_.begin() + childBegin_[g + 1];
        std::sort(first, last, before);
        for (auto it = first; it != last; ++it)
            position_[std::size_t(*it)] = std::int32_t(it - first);
    }
    rebuildFullList();
}

void ScheduleModel::rebuildFullList() {
    fullOrder_.clear();
    fullOrder_.reserve(fullIndex_.size());
    for (const std::int32_t top : tops_) {
        fullOrder_.push_back(top);
        if (const std::int32_t g = ownGroup_[std::size_t(top)]; g != kNone)
            fullOrder_.insert(fullOrder_.end(), children_.begin() + childBegin_[std::size_t(g)],
                              children_.begin() + childBegin_[std::size_t(g) + 1]);
    }
    for (std::size_t f = 0; f < fullOrder_.size(); ++f)
        fullIndex_[std::size_t(fullOrder_[f])] = std::int32_t(f);
    invalidateVisible();
}

AmorTableItem* ScheduleModel::fullAt(std::int32_t fullIndex) const {
    if (fullIndex < 0 || fullIndex >= fullCount())
        return nullptr;
    return &(*rows_)[std::size_t(fullOrder_[std::size_t(fullIndex)])];
}

std::int32_t ScheduleModel::fullIndexOf(const AmorTableItem* item) const {
    if (!rows_ || !item)
        return kNone;
    // Compared as addresses so that an item from elsewhere is simply not found.
    const auto first = reinterpret_cast<std::uintptr_t>(rows_->data());
    const auto at = reinterpret_cast<std::uintptr_t>(item);
    if (at < first || (at - first) % sizeof(AmorTableItem) != 0)
        return kNone;
    const std::size_t row = (at - first) / sizeof(AmorTableItem);
    return row < rows_->size() ? fullIndex_[row] : kNone;
}

std::int32_t ScheduleModel::fullIndexOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return kNone;
    return fullIndex_[std::size_t(rowOf(index))];
}

QModelIndex ScheduleModel::indexOfFull(std::int32_t fullIndex, int column) const {
    if (fullIndex < 0 || fullIndex >= fullCount() || column < 0 || column >= columnCount())
        return {};
    return indexOfRow(fullOrder_[std::size_t(fullIndex)], column);
}

bool ScheduleModel::hasChildRows(std::int32_t fullIndex) const {
    if (fullIndex < 0 || fullIndex >= fullCount())
        return false;
    const std::int32_t g = ownGroup_[std::size_t(fullOrder_[std::size_t(fullIndex)])];
    return g != kNone && childBegin_[std::size_t(g) + 1] > childBegin_[std::size_t(g)];
}

void ScheduleModel::setExpandedFlag(std::int32_t fullIndex, bool expanded) {
    if (AmorTableItem* row = fullAt(fullIndex); row && row->expanded != expanded) {
        row->expanded = expanded;
        invalidateVisible();
    }
}

void ScheduleModel::setAllExpandedFlags(bool expanded) {
    for (const std::int32_t row : groupRow_)
        (*rows_)[std::size_t(row)].expanded = expanded;
    invalidateVisible();
}

void ScheduleModel::computeVisible() const {
    if (visibleValid_)
        return;
    visibleStart_.resize(tops_.size() + 1);
    std::int32_t next = 0;
    for (std::size_t p = 0; p < tops_.size(); ++p) {
        visibleStart_[p] = next++;
        const std::size_t top = std::size_t(tops_[p]);
        if (const std::int32_t g = ownGroup_[top]; g != kNone && (*rows_)[top].expanded)
            next += childBegin_[std::size_t(g) + 1] - childBegin_[std::size_t(g)];
    }
    visibleStart_[tops_.size()] = next;
    visibleValid_ = true;
}

std::int32_t ScheduleModel::visibleCount() const {
    computeVisible();
    return visibleStart_.back();
}

std::int32_t ScheduleModel::fullIndexOfVisible(std::int32_t visibleIndex) const {
    if (visibleIndex < 0 || visibleIndex >= visibleCount())
        return kNone;
    // The top-level row at or before the visible index; a visible child of it lies at the
    // same distance from it in the full list.
    const auto it = std::upper_bound(visibleStart_.begin(), visibleStart_.end() - 1, visibleIndex);
    const std::size_t p = std::size_t(it - visibleStart_.begin()) - 1;
    return fullIndex_[std::size_t(tops_[p])] + (visibleIndex - visibleStart_[p]);
}

std::int32_t ScheduleModel::visibleIndexOfFull(std::int32_t fullIndex) const {
    if (fullIndex < 0 || fullIndex >= fullCount())
        return kNone;
    computeVisible();
    const std::size_t row = std::size_t(fullOrder_[std::size_t(fullIndex)]);
    const std::int32_t g = parentGroup_[row];
    if (g == kNone)
        return visibleStart_[std::size_t(position_[row])];
    const std::size_t top = std::size_t(groupRow_[std::size_t(g)]);
    if (!(*rows_)[top].expanded)
        return kNone;
    return visibleStart_[std::size_t(position_[top])] + 1 + position_[row];
}

std::pair<QModelIndex, QModelIndex> ScheduleModel::childSpan(const QModelIndex& parent) const {
    const int n = rowCount(parent);
    if (n == 0)
        return {};
    return {index(0, 0, parent), index(n - 1, 0, parent)};
}

std::int32_t ScheduleModel::rowOf(const QModelIndex& index) const {
    const quintptr id = index.internalId();
    if (id == 0)
        return tops_[std::size_t(index.row())];
    return children_[std::size_t(childBegin_[id - 1] + index.row())];
}

QModelIndex ScheduleModel::indexOfRow(std::int32_t row, int column) const {
    const std::int32_t g = parentGroup_[std::size_t(row)];
    return createIndex(position_[std::size_t(row)], column, quintptr(g == kNone ? 0 : g + 1));
}

QModelIndex ScheduleModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    const std::int32_t g = ownGroup_[std::size_t(tops_[std::size_t(parent.row())])];
    return createIndex(row, column, quintptr(g + 1));
}

QModelIndex ScheduleModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    const std::size_t g = std::size_t(child.internalId() - 1);
    return createIndex(position_[std::size_t(groupRow_[g])], 0, quintptr(0));
}

QModelIndex ScheduleModel::sibling(int row, int column, const QModelIndex& idx) const {
    if (!idx.isValid() || column < 0 || column >= columnCount() || row < 0)
        return {};
    const quintptr id = idx.internalId();
    const std::int32_t count =
        id == 0 ? std::int32_t(tops_.size()) : childBegin_[id] - childBegin_[id - 1];
    if (row >= count)
        return {};
    return createIndex(row, column, id);
}

int ScheduleModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(tops_.size());
    if (parent.column() != 0 || parent.internalId() != 0)
        return 0;
    const std::int32_t g = ownGroup_[std::size_t(tops_[std::size_t(parent.row())])];
    if (g == kNone)
        return 0;
    return childBegin_[std::size_t(g) + 1] - childBegin_[std::size_t(g)];
}

int ScheduleModel::columnCount(const QModelIndex&) const {
    return int(labels_.size());
}

bool ScheduleModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0 && columnCount() > 0;
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const AmorTableItem& row = (*rows_)[std::size_t(rowOf(index))];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (column != kRateColumn &&
            (column < kFirstCellColumn || column >= kFirstCellColumn + AmorTableItem::kCells))
            return {};
        return cellText(row, column);
    }
    case Qt::DecorationRole: {
        if (column != kIconColumn)
            return {};
        const QIcon& icon = row.superItem ? superItemIcon_ : itemIcon_;
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ToolTipRole: {
        const QString tip = toolTip(row);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::ForegroundRole: {
        // A balance that grows reads apart from the others.
        const bool darkGround = base_.lightness() < 128;
        const QColor colour = row.superItem
                                  ? (darkGround ? QColor(138, 160, 255) : QColor(49, 61, 225))
                              : (row.marks & kNegativeAmortization)
                                  ? (darkGround ? QColor(255, 128, 128) : QColor(170, 0, 0))
                                  : text_;
        if (!dimmed_)
            return colour;
        auto towardGround = [](int c, int ground) { return c + (ground - c) * 11 / 20; };
        return QColor(towardGround(colour.red(), base_.red()),
                      towardGround(colour.green(), base_.green()),
                      towardGround(colour.blue(), base_.blue()));
    }
    default:
        return {};
    }
}

QString ScheduleModel::markLetters(std::uint8_t marks) {
    QString letters;
    if (marks & kPaymentChange)
        letters += QStringLiteral(" P");
    if (marks & kRateChange)
        letters += QStringLiteral(" R");
    if (marks & kNegativeAmortization)
        letters += QStringLiteral(" N");
    return letters;
}

QString ScheduleModel::markText(std::uint8_t marks) {
    QStringList lines;
    if (marks & kPaymentChange)
        lines << QStringLiteral("P: the payment changes.");
    if (marks & kRateChange)
        lines << QStringLiteral("R: the annual rate changes.");
    if (marks & kNegativeAmortization)
        lines << QStringLiteral("N: negative amortization, the payment is below the interest and "
                                "the balance grows.");
    return lines.join(u'\n');
}

QString ScheduleModel::toolTip(const AmorTableItem& row) const {
    QString tip = markText(row.marks);
    if (!showsNonZero(row.capitalized))
        return tip;
    std::string amount = fixedText(row.capitalized, 3);
    if (groupThousands_)
        amount = groupedAmount(amount);
    if (!tip.isEmpty())
        tip += u'\n';
    return tip + QStringLiteral("Interest capitalized: ") + QString::fromStdString(amount) +
           QStringLiteral(", added to the balance.");
}

QString ScheduleModel::cellText(const AmorTableItem& row, int column) const {
    if (column == kRateColumn)
        return QString::fromLatin1(row.rate, qstrnlen(row.rate, sizeof row.rate)) +
               markLetters(row.marks);
    const int cell = column - kFirstCellColumn;
    if (cell < 0 || cell >= AmorTableItem::kCells)
        return {};
    const char* text = row.cell(cell);
    const std::string_view shown(text, qstrnlen(text, AmorTableItem::kCellSize));
    if (groupThousands_ && cell >= kFirstAmountCell) {
        const std::string grouped = groupedAmount(shown);
        return QString::fromLatin1(grouped.data(), qsizetype(grouped.size()));
    }
    return QString::fromLatin1(shown.data(), qsizetype(shown.size()));
}

QVariant ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= labels_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return labels_[section];
    case Qt::ToolTipRole:
        if (section == kFirstCellColumn + AmorTableItem::kBeginningBalance)
            return QStringLiteral("All that is owed before the payment: the principal and any "
                                  "interest carried unpaid (U.S. Rule).");
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ScheduleModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() != 0 || ownGroup_[std::size_t(tops_[std::size_t(index.row())])] == kNone)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace amortiva
