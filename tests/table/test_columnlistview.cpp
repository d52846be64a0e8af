// The column list view on the offscreen platform, driven with real mouse events where a person
// would act: the schedule's 16 columns and their attributes, display order and locked columns,
// sorting within levels, expansion from the rows, the program and the expander control,
// selection as visible indices, and the full list with collapsed years.
#include "table/ColumnListView.h"
#include "table/ScheduleModel.h"

#include <QAbstractItemModelTester>
#include <QFontInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "schedule/ScheduleDriver.h"

using Order = QList<std::int32_t>;

namespace {

using C = CLVColumn;

struct ColumnSpec {
    const char* label;
    float width;
    float minWidth;
    std::uint32_t flags;
};

// The schedule table's columns, in index order.
constexpr std::uint32_t kMovable = C::kSortable;
// A column's place in this array is its index. What makes a column movable is the absence of
// kNotMovable, so kMovable adds only kSortable. Columns 0 to 2 are locked and hold display
// positions 0 to 2, and from column 2 on a column shows row cell number column - 2.
const ColumnSpec kColumns[] = {
    {"", 20, 20, C::kExpander | C::kNotMovable | C::kLockedAtStart},
    {"", 20, 20, C::kNotMovable | C::kNotResizable | C::kLockedAtStart | C::kMergeWithRight},
    {"Year", 50, 50, C::kSortable | C::kNotMovable | C::kNotResizable | C::kLockedAtStart},
    {"Pmt.#", 45, 20, kMovable | C::kTruncateWithEllipsis},
    {"Date", 60, 20, kMovable},
    {"Beginning Bal.", 85, 20, kMovable},
    {"Payment", 80, 20, kMovable},
    {"Cumul. Pmt.", 85, 20, kMovable},
    {"Accrued Int.", 80, 20, kMovable},
    {"Interest Paid", 80, 20, kMovable},
    {"Cumul. Int. Paid", 85, 20, kMovable},
    {"Principal Paid", 80, 20, kMovable},
    {"Cumul. Pr. Paid", 85, 20, kMovable},
    {"Interest Due", 80, 20, kMovable},
    {"Principal Due", 80, 20, kMovable},
    {"Ending Bal.", 80, 20, kMovable},
};
// Must equal the number of entries in kColumns, because the loops below use it to index that
// array.
constexpr int kColumnCount = 16;

// An Order maps display position to column index, so the untouched order is simply 0, 1, 2 up to
// 15. Tests also use it as the expected result of a refused move.
Order defaultOrder() {
    Order order;
    for (int c = 0; c < kColumnCount; ++c)
        order.append(c);
    return order;
}

// Records what the hooks were told.
class RecordingView : public ColumnListView {
public:
    int sortings = 0;
    // One complete order for each report, so the size tells how often the hook fired and the
    // entries tell what it was given.
    QList<Order> orders;
    QList<std::pair<std::int32_t, float>> widths;
    // The index is a full index, which counts hidden rows too, and the flag is the new state.
    QList<std::pair<std::int32_t, bool>> toggles;

protected:
    void SortingChanged() override { ++sortings; }
    void DisplayOrderChanged(const std::int32_t* order) override {
        // The hook gets a bare pointer with no length, so the CountColumns() entries are copied
        // here and stay readable after the call returns.
        orders.append(Order(order, order + CountColumns()));
    }
    void ColumnWidthChanged(std::int32_t column, float width) override {
        widths.append({column, width});
    }
    void ExpanderToggled(std::int32_t fullIndex, bool expanded) override {
        toggles.append({fullIndex, expanded});
    }
};

// A hand-made row: `id` goes into the last cell so tests can name rows.
struct HandRow {
    bool year;
    int number; // the year of a year row, the payment number of a payment row
    const char* date;
    const char* id;
};

// Builds rows with the padding that sorting relies on. Payment number 9 becomes eight spaces and a
// 9, and 10 becomes seven spaces and 10, so the digits line up and a space meets the 1.
std::vector<AmorTableItem> handRows(std::initializer_list<HandRow> spec) {
    std::vector<AmorTableItem> rows;
    for (const HandRow& r : spec) {
        // Declared inside the loop and zeroed for every row, so cells that are not filled in below
        // stay empty instead of keeping the previous row's text.
        AmorTableItem::CellBuffer texts[AmorTableItem::kCells] = {};
        // The same number goes into both the year cell and the payment number cell, whichever kind
        // of row it is. A payment row therefore has its payment number in the year cell as well.
        std::snprintf(texts[AmorTableItem::kYear], AmorTableItem::kCellSize, "%10d", r.number);
        std::snprintf(texts[AmorTableItem::kPaymentNumber], AmorTableItem::kCellSize,
                      "   %6d      ", r.number);
        std::snprintf(texts[AmorTableItem::kDate], AmorTableItem::kCellSize, "%-15s", r.date);
        std::snprintf(texts[AmorTableItem::kEndingBalance], AmorTableItem::kCellSize, "%s", r.id);
        // The first argument is 0 for a year row and 1 for a payment row, which puts the payments
        // one level below the year that precedes them.
        rows.emplace_back(r.year ? 0 : 1, r.year, true, texts);
    }
    return rows;
}

// Rows A(2020): a1 a2 a3, B(2021): b1 b2, with keys chosen so every sort gives its own order.
std::vector<AmorTableItem> sortRows() {
    // By number, A's payments run a3 (1), a1 (9), a2 (10); by date they run a2 (February), a1
    // (March), a3 (December). B's date starts with 01 and A's with 02, so comparing dates as text
    // would put 2021 before 2020.
    return handRows({{true, 2020, "02/15/2020", "A"},
                     {false, 9, "03/15/2020", "a1"},
                     {false, 10, "02/15/2020", "a2"},
                     {false, 1, "12/15/2020", "a3"},
                     {true, 2021, "01/15/2021", "B"},
                     {false, 11, "01/15/2021", "b1"},
                     {false, 2, "01/10/2021", "b2"}});
}

// A real schedule: 30 monthly payments from March 2020, so year rows sit at full indices
// 0 (2020: 10 payments), 11 (2021: 12) and 24 (2022: 8).
std::vector<AmorTableItem> scheduleRows(long payments = 30) {
    // CDate takes month, day, year: the loan starts on 1 February 2020 and the first payment falls
    // on 1 March.
    const long start = CDate(2, 1, 2020).JulianDay();
    const long first = CDate(3, 1, 2020).JulianDay();
    loan l(start, first);
    l.setPV(20000, false);
    l.setNomAnRate(0.06, false);
    // The term is given in years, so the payment count is divided by 12 as a double: 30 payments
    // are 2.5 years. Integer division would cut that to 2.
    l.setYears(double(payments) / 12, true);
    amortiva::MemoryLatch latch;
    amortiva::AmortizeResult result =
        amortiva::amortizeLoan(l, {std::int32_t(first), 0, 0}, true, latch);
    // The rows are a member of the local result, which a plain return would copy, so the move is
    // spelled out.
    return std::move(result.rows);
}

QString trimmed(const char* cell) {
    return QString::fromLatin1(cell).trimmed();
}

} // namespace

// QtTest runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. init() and cleanup() run around every data row, so no test sees columns,
// sorting or reports left by another.
class TestColumnListView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTheTableColumns_data();
    void startsWithTheTableColumns();
    void usesAFixedPitchFont();
    void hiddenColumnKeepsItsWidth();
    void programWidthClampsToMinimum();
    void userResizesColumn_data();
    void userResizesColumn();
    void userMovesColumn_data();
    void userMovesColumn();
    void setDisplayOrder_data();
    void setDisplayOrder();
    void columnStateSurvivesRefill();

    void headerClicksSort_data();
    void headerClicksSort();
    void sortKeepsPaymentsUnderTheirYear();

    void addListFollowsExpandedFlags();
    void userTogglesYear_data();
    void userTogglesYear();
    void paymentRowBeforeAnyYearStandsAtTop();
    void programExpandAndCollapse();
    void expandAndCollapseAll();

    void mouseSelectionAsVisibleIndices();
    void selectByVisibleIndices();
    void collapsingDropsHiddenSelection();
    void selectAllOnEmptyList();
    void fullListWithCollapsedYear();
    void cellsColoursAndIcons();

private:
    QHeaderView* header() const { return view->header(); }
    // A dx of zero or more counts from the section's left edge, a negative one from just past its
    // right edge.
    QPoint sectionPoint(int column, int dx) const;
    void clickHeader(int column);
    void dragSectionTo(int column, int toPosition);
    // The row must be showing: a payment under a collapsed year has no valid rectangle, and its
    // centre would be a meaningless point. The default column 4 is Date, well away from the
    // expander control.
    QPoint rowPoint(std::int32_t fullIndex, int column = 4) const;
    Order displayOrder() const;
    // Ids (last cell) of the rows as the view's model shows them, parents followed by children.
    QStringList shownIds() const;

    std::unique_ptr<RecordingView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // AddList() gets the address of this vector, and the view hands back pointers to its elements
    // and writes their expanded flags. It must stay alive and must not be resized while the view
    // lists it.
    std::vector<AmorTableItem> rows;
};

// Every test starts from a shown view with all columns but no rows, so a test must fill `rows` and
// call AddList() itself.
void TestColumnListView::init() {
    view = std::make_unique<RecordingView>();
    // The tester listens to the model's signals and checks its consistency throughout the test. In
    // QtTest mode a broken index or parent is reported as a failure of the test that is running.
    tester = std::make_unique<QAbstractItemModelTester>(
        view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const ColumnSpec& c : kColumns)
        QVERIFY(view->AddColumn(CLVColumn(c.label, c.width, c.flags, c.minWidth)));
    view->SetSortFunction(&AmorTableItem::MyCompare);
    // The columns add up to 1095 pixels, so at this width all of them fit without scrolling and
    // the mouse can reach every header section.
    view->resize(1400, 500);
    view->show();
    // Mouse positions are computed from the laid-out header and rows, so the window has to be
    // exposed before a test asks for them.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

// The order matters: the tester watches the view's model and the view points into the rows, so
// each goes before the thing it depends on.
void TestColumnListView::cleanup() {
    tester.reset();
    view.reset();
    rows.clear();
}

QPoint TestColumnListView::sectionPoint(int column, int dx) const {
    const int left = header()->sectionViewportPosition(column);
    // Date starts at 20 + 20 + 50 + 45 = 135 and is 60 wide, so dx = -1 gives x = 194, its last
    // pixel, where a resize drag takes hold.
    const int x = dx >= 0 ? left + dx : left + header()->sectionSize(column) + dx;
    return {x, header()->height() / 2};
}

// Clicks the middle of the section, because a press near an edge would be taken as the start of a
// resize.
void TestColumnListView::clickHeader(int column) {
    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {},
                      sectionPoint(column, header()->sectionSize(column) / 2));
}

// Drags a header section by its middle to the display position toPosition. The positions are read
// before the press, since sections may shift while the drag is under way.
void TestColumnListView::dragSectionTo(int column, int toPosition) {
    QWidget* port = header()->viewport();
    const int target = header()->logicalIndex(toPosition);
    const bool leftwards = toPosition < header()->visualIndex(column);
    const QPoint start = sectionPoint(column, header()->sectionSize(column) / 2);
    // The drag has to pass the middle of the target section before the header swaps the two. It
    // therefore ends 3 pixels inside the far edge: the left edge when moving left, the right edge
    // when moving right.
    const QPoint end = sectionPoint(target, leftwards ? 3 : -3);
    // The movement is split into four steps so that the header sees a gradual drag; the fourth
    // step lands exactly on the end point, where the button is released.
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(port, start + (end - start) * step / 4);
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
}

// Goes from full index to model index to rectangle, so a test can name a row by its place in the
// unsorted schedule however many rows above it are hidden.
QPoint TestColumnListView::rowPoint(std::int32_t fullIndex, int column) const {
    const auto* model = qobject_cast<const amortiva::ScheduleModel*>(view->model());
    return view->visualRect(model->indexOfFull(fullIndex, column)).center();
}

Order TestColumnListView::displayOrder() const {
    // GetDisplayOrder() writes through a bare pointer, so the list must already have one entry for
    // every column.
    Order order(view->CountColumns());
    view->GetDisplayOrder(order.data());
    return order;
}

// Walks the model and not the visible rows, so the payments of a collapsed year are listed too.
// Column 15 shows the ending balance cell, where handRows() stores the id.
QStringList TestColumnListView::shownIds() const {
    QStringList ids;
    const QAbstractItemModel* model = view->model();
    for (int p = 0; p < model->rowCount(); ++p) {
        const QModelIndex top = model->index(p, 0);
        ids << model->index(p, 15).data().toString().trimmed();
        for (int c = 0; c < model->rowCount(top); ++c)
            ids << model->index(c, 15, top).data().toString().trimmed();
    }
    return ids;
}

// --- Columns

void TestColumnListView::startsWithTheTableColumns_data() {
    QTest::addColumn<int>("column");
    for (int c = 0; c < kColumnCount; ++c)
        QTest::addRow("%d %s", c, kColumns[c].label) << c;
}

void TestColumnListView::startsWithTheTableColumns() {
    QFETCH(int, column);
    const ColumnSpec& spec = kColumns[column];
    QCOMPARE(view->CountColumns(), kColumnCount);
    const CLVColumn* c = view->ColumnAt(column);
    QVERIFY(c);
    QCOMPARE(c->Index(), column);
    QCOMPARE(c->Label(), QString(spec.label));
    QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), QString(spec.label));
    QVERIFY(c->IsShown());
    QVERIFY(!header()->isSectionHidden(column));
    // This holds for the last column as well: Width() reports the width it was given, 80, even
    // though its section is stretched on screen.
    QCOMPARE(c->Width(), spec.width);
    QVERIFY(!c->FollowsFont());
    // The last column fills what the others leave of the view.
    if (column == kColumnCount - 1) {
        QCOMPARE(header()->sectionSize(column),
                 std::max(int(spec.width),
                          view->viewport()->width() - header()->sectionPosition(column)));
    } else {
        QCOMPARE(header()->sectionSize(column), int(spec.width));
    }
    QCOMPARE(header()->visualIndex(column), column);
    const bool resizable = !(spec.flags & C::kNotResizable);
    // Compares two truth values, so the test fails both when a fixed column can be resized and
    // when a resizable one cannot.
    QCOMPARE(header()->sectionResizeMode(column) == QHeaderView::Interactive, resizable);
    QCOMPARE(view->treePosition(), 0);
}

void TestColumnListView::usesAFixedPitchFont() {
    QVERIFY(QFontInfo(view->font()).fixedPitch());
    // Padded cells of the same width then take the same room.
    const QFontMetrics metrics(view->font());
    // Both strings are 15 characters long but hold different numbers of digits and spaces, which
    // would differ in width in a proportional font.
    QCOMPARE(metrics.horizontalAdvance("      1,000.000"),
             metrics.horizontalAdvance("     99,999.999"));
}

void TestColumnListView::hiddenColumnKeepsItsWidth() {
    CLVColumn* date = view->ColumnAt(4);
    date->SetShown(false);
    QVERIFY(!date->IsShown());
    QVERIFY(header()->isSectionHidden(4));
    QCOMPARE(date->Width(), 60.0f);
    // Setting a width on a hidden column only stores it. The section must stay hidden now and
    // appear with the new 70 pixels once it is shown again.
    date->SetWidth(70);
    QVERIFY(header()->isSectionHidden(4));
    date->SetShown(true);
    QVERIFY(!header()->isSectionHidden(4));
    QCOMPARE(header()->sectionSize(4), 70);
    QCOMPARE(date->Width(), 70.0f);
    // Width changes made by the program do not reach ColumnWidthChanged(); that hook is for the
    // user's drags.
    QVERIFY(view->widths.isEmpty());
    QCOMPARE(displayOrder(), defaultOrder());
}

void TestColumnListView::programWidthClampsToMinimum() {
    CLVColumn* number = view->ColumnAt(3);
    // The minimum of column 3 is 20, so a request for 5 ends at 20.
    number->SetWidth(5);
    QCOMPARE(number->Width(), 20.0f);
    QCOMPARE(header()->sectionSize(3), 20);
    // NaN compares false with every number, so an ordinary range check may miss it. The width must
    // remain a usable number.
    number->SetWidth(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(number->Width(), 20.0f);
    number->SetWidth(44.6f);
    // The section size is rounded to the nearest pixel: 44.6 gives 45, where truncation would give
    // 44.
    QCOMPARE(header()->sectionSize(3), 45);
    QVERIFY(view->widths.isEmpty());
}

// The expected widths follow from the starting ones: Date 60 + 30 = 90, Pmt.# 45 - 40 = 5 raised
// to its minimum of 20, and Year stays at 50 with nothing reported.
void TestColumnListView::userResizesColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");
    QTest::newRow("Date wider") << 4 << 30 << 90 << true;
    QTest::newRow("Pmt.# stops at its minimum") << 3 << -40 << 20 << true;
    QTest::newRow("Year is not resizable") << 2 << 30 << 50 << false;
}

void TestColumnListView::userResizesColumn() {
    QFETCH(int, column);
    QFETCH(int, dx);
    QFETCH(int, expected);
    QFETCH(bool, reported);
    QWidget* port = header()->viewport();
    const QPoint edge = sectionPoint(column, -1);
    QTest::mousePress(port, Qt::LeftButton, {}, edge);
    QTest::mouseMove(port, edge + QPoint(dx / 2, 0));
    QTest::mouseMove(port, edge + QPoint(dx, 0));
    QTest::mouseRelease(port, Qt::LeftButton, {}, edge + QPoint(dx, 0));

    QCOMPARE(header()->sectionSize(column), expected);
    QCOMPARE(view->ColumnAt(column)->Width(), float(expected));
    QCOMPARE(!view->widths.isEmpty(), reported);
    // A drag may report several widths on its way, so only the last one is compared with the final
    // size.
    if (reported)
        QCOMPARE(view->widths.last(), std::make_pair(std::int32_t(column), float(expected)));
    // Pressing and releasing on the header to resize must not count as a click that sorts.
    QCOMPARE(view->sortings, 0);
}

// QList::move(from, to) takes one entry out and inserts it at the new position, just as a drag
// does: move(5, 3) gives 0, 1, 2, 5, 3, 4, 6 and so on. The last four rows expect no change, two
// for a locked target and two for an unmovable column.
void TestColumnListView::userMovesColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("toPosition");
    QTest::addColumn<Order>("expected");
    const Order unchanged = defaultOrder();
    Order beginningFirst = unchanged;
    beginningFirst.move(5, 3);
    Order endingFirst = unchanged;
    endingFirst.move(15, 3);
    Order dateLast = unchanged;
    dateLast.move(4, 15);
    QTest::newRow("Beginning Bal. to 3") << 5 << 3 << beginningFirst;
    QTest::newRow("Ending Bal. to 3") << 15 << 3 << endingFirst;
    QTest::newRow("Date to the end") << 4 << 15 << dateLast;
    QTest::newRow("Beginning Bal. before the locked columns") << 5 << 1 << unchanged;
    QTest::newRow("Beginning Bal. onto Year") << 5 << 2 << unchanged;
    QTest::newRow("Year is not movable") << 2 << 6 << unchanged;
    QTest::newRow("icon column is not movable") << 1 << 6 << unchanged;
}

void TestColumnListView::userMovesColumn() {
    QFETCH(int, column);
    QFETCH(int, toPosition);
    QFETCH(Order, expected);
    dragSectionTo(column, toPosition);
    QCOMPARE(displayOrder(), expected);
    if (expected == defaultOrder()) {
        QVERIFY(view->orders.isEmpty());
    } else {
        // One drag gives one report with the final order, however many sections it crossed; Date
        // to the end passes eleven.
        QCOMPARE(view->orders.size(), 1);
        QCOMPARE(view->orders.first(), expected);
    }
    QCOMPARE(view->sortings, 0);
}

void TestColumnListView::setDisplayOrder_data() {
    QTest::addColumn<Order>("order");
    QTest::addColumn<bool>("accepted");
    Order moved = defaultOrder();
    // After both moves the order is 0, 1, 2, 15, 3, 4, 5, 6, 7, 9, 10, 11, 8, 12, 13, 14. It is a
    // valid permutation with the locked columns still in front.
    moved.move(15, 3);
    moved.move(9, 12);
    Order duplicate = defaultOrder();
    // Column 6 now appears twice and column 7 not at all, though the length and the range are
    // still right.
    duplicate[7] = 6;
    Order outOfRange = defaultOrder();
    outOfRange[15] = 16;
    Order lockedMoved = defaultOrder();
    lockedMoved.move(2, 5);
    QTest::newRow("permutation") << moved << true;
    QTest::newRow("duplicate column") << duplicate << false;
    QTest::newRow("column out of range") << outOfRange << false;
    QTest::newRow("Year away from the start") << lockedMoved << false;
}

void TestColumnListView::setDisplayOrder() {
    QFETCH(Order, order);
    QFETCH(bool, accepted);
    QCOMPARE(view->SetDisplayOrder(order.constData()), accepted);
    // A refused order must leave the display order wholly untouched, with no partial moves.
    // Neither outcome calls DisplayOrderChanged(), because the program made the change.
    QCOMPARE(displayOrder(), accepted ? order : defaultOrder());
    QVERIFY(view->orders.isEmpty());
    // The user's next move starts from the order the program set.
    if (accepted) {
        // In the accepted order position 4 holds column 3 and position 3 holds column 15, so this
        // drags Pmt.# in front of Ending Bal. It would miss if the header and the stored order
        // disagreed.
        dragSectionTo(order[4], 3);
        Order expected = order;
        expected.move(4, 3);
        QCOMPARE(displayOrder(), expected);
        QCOMPARE(view->orders.size(), 1);
    }
}

void TestColumnListView::columnStateSurvivesRefill() {
    rows = scheduleRows();
    view->AddList(&rows);
    Order order = defaultOrder();
    order.move(15, 3);
    QVERIFY(view->SetDisplayOrder(order.constData()));
    view->ColumnAt(4)->SetShown(false);
    view->ColumnAt(6)->SetWidth(120);
    // The first click sorts by payment number ascending, the second turns it to descending.
    clickHeader(3);
    clickHeader(3);

    std::vector<AmorTableItem> next = scheduleRows(14);
    // The list is emptied before `rows` is replaced, because the view still points at the old
    // elements until then.
    view->MakeEmpty();
    QCOMPARE(view->FullListCountItems(), 0);
    rows = std::move(next);
    view->AddList(&rows);

    QCOMPARE(view->FullListCountItems(), std::int32_t(rows.size()));
    QCOMPARE(displayOrder(), order);
    QVERIFY(header()->isSectionHidden(4));
    QCOMPARE(header()->sectionSize(6), 120);
    QVERIFY(view->orders.isEmpty());
    QVERIFY(view->widths.isEmpty());
    // The new rows come sorted by the key the user chose: 2020's payment 10 first.
    QCOMPARE(view->SortKey(), 3);
    QVERIFY(!view->SortAscending());
    QCOMPARE(view->FullListItemAt(1), &rows[10]);
    // Only the two clicks count: AddList() sorts the new rows by the kept key without reporting a
    // sorting change.
    QCOMPARE(view->sortings, 2);
}

// --- Sorting

void TestColumnListView::headerClicksSort_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("sortings");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ascending");
    const QStringList added{"A", "a1", "a2", "a3", "B", "b1", "b2"};
    // Payment numbers are right-aligned in one width, so 9 sorts before 10.
    QTest::newRow("Pmt.#") << QList<int>{3} << QStringList{"A", "a3", "a1", "a2", "B", "b2", "b1"}
                           << 1 << 3 << true;
    QTest::newRow("Pmt.# again reverses")
        << QList<int>{3, 3} << QStringList{"A", "a2", "a1", "a3", "B", "b1", "b2"} << 2 << 3
        << false;
    // Dates compare by day: February 2020 comes before January 2021, which month-first text
    // would put first.
    QTest::newRow("Date") << QList<int>{4} << QStringList{"A", "a2", "a1", "a3", "B", "b2", "b1"}
                          << 1 << 4 << true;
    QTest::newRow("Date, then Pmt.#")
        << QList<int>{4, 3} << QStringList{"A", "a3", "a1", "a2", "B", "b2", "b1"} << 2 << 3
        << true;
    // Only the years change places. Payments keep the order they were added in, even though
    // handRows() puts differing numbers in their year cells.
    QTest::newRow("Year twice") << QList<int>{2, 2}
                                << QStringList{"B", "b1", "b2", "A", "a1", "a2", "a3"} << 2 << 2
                                << false;
    // Column 1 is flagged kMergeWithRight, so a click on it sorts by column 2, and the reported
    // key is 2.
    QTest::newRow("icon header is the Year header")
        << QList<int>{1, 1} << QStringList{"B", "b1", "b2", "A", "a1", "a2", "a3"} << 2 << 2
        << false;
    // A key of -1 means that no sort has been chosen; the direction then stays at its initial
    // ascending.
    QTest::newRow("expander column does not sort") << QList<int>{0} << added << 0 << -1 << true;
}

void TestColumnListView::headerClicksSort() {
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, expected);
    QFETCH(int, sortings);
    QFETCH(int, key);
    QFETCH(bool, ascending);
    rows = sortRows();
    view->AddList(&rows);
    for (int column : clicks)
        clickHeader(column);

    QCOMPARE(shownIds(), expected);
    // The same order is checked twice, in the model's tree and in the flat full list, because both
    // must follow the sort.
    QStringList fullList;
    for (std::int32_t f = 0; f < view->FullListCountItems(); ++f)
        fullList << trimmed(view->FullListItemAt(f)->cell(AmorTableItem::kEndingBalance));
    QCOMPARE(fullList, expected);
    QCOMPARE(view->sortings, sortings);
    QCOMPARE(view->SortKey(), key);
    QCOMPARE(view->SortAscending(), ascending);
    QCOMPARE(header()->isSortIndicatorShown(), key >= 0);
    if (key >= 0)
        QCOMPARE(header()->sortIndicatorSection(), key);
    QVERIFY(view->orders.isEmpty());
}

void TestColumnListView::sortKeepsPaymentsUnderTheirYear() {
    rows = scheduleRows();
    view->AddList(&rows);
    clickHeader(3);
    clickHeader(3);
    QVERIFY(!view->SortAscending());

    const QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 3);
    const QStringList years{"2020", "2021", "2022"};
    int total = 0;
    for (int p = 0; p < 3; ++p) {
        const QModelIndex year = model->index(p, 0);
        QCOMPARE(model->index(p, 2).data().toString().trimmed(), years[p]);
        // Larger than any payment number here, so the first payment of each year passes the
        // descending check.
        int previous = 1 << 30;
        for (int c = 0; c < model->rowCount(year); ++c, ++total) {
            const QString date = model->index(c, 4, year).data().toString().trimmed();
            QVERIFY2(date.endsWith(years[p]), qPrintable(date));
            const int number = model->index(c, 3, year).data().toString().trimmed().toInt();
            QVERIFY(number < previous);
            previous = number;
            // A child taken from column 7 must still name the year's column 0 index as its parent,
            // which is how tree models identify parents.
            QCOMPARE(model->parent(model->index(c, 7, year)), year);
        }
    }
    QCOMPARE(total, 30);
    // The full list follows the sorted order: 2020's last payment, 10, comes first.
    QCOMPARE(view->FullListItemAt(1), &rows[10]);
    // The first payment, at index 1 before the sort, is now last of 2020's ten and so sits at 10.
    // The rows themselves were not moved in the vector, only their order in the list.
    QCOMPARE(view->FullListIndexOf(&rows[1]), 10);
}

// --- Expansion

void TestColumnListView::addListFollowsExpandedFlags() {
    rows = scheduleRows();
    // Set before AddList(), which has to take over the flag from the row: 2021 starts closed and
    // its 12 payments are missing from the visible count.
    rows[11].expanded = false;
    view->AddList(&rows);
    const QAbstractItemModel* model = view->model();
    QVERIFY(view->isExpanded(model->index(0, 0)));
    QVERIFY(!view->isExpanded(model->index(1, 0)));
    QVERIFY(view->isExpanded(model->index(2, 0)));
    QCOMPARE(view->CountItems(), 33 - 12);
    QVERIFY(!view->visualRect(model->index(0, 4, model->index(1, 0))).isValid());
    QVERIFY(view->visualRect(model->index(0, 4, model->index(2, 0))).isValid());
    QVERIFY(view->toggles.isEmpty());
}

void TestColumnListView::userTogglesYear_data() {
    QTest::addColumn<bool>("useKeys");
    QTest::newRow("expander click") << false;
    QTest::newRow("arrow keys") << true;
}

void TestColumnListView::userTogglesYear() {
    QFETCH(bool, useKeys);
    rows = scheduleRows();
    view->AddList(&rows);
    const QModelIndex year2021 = view->model()->index(1, 0);
    // Half an indentation into column 0 is the middle of the expander control. The point stays
    // valid for both toggles, since closing 2021 moves only the rows below it.
    const QPoint expander(view->columnViewportPosition(0) + view->indentation() / 2,
                          rowPoint(11).y());
    auto toggle = [&](bool open) {
        if (useKeys) {
            // Arrow keys act on the current row, so 2021 is made current first. That may also
            // select it, which is why the empty selection is checked only for the mouse.
            view->setCurrentIndex(year2021);
            QTest::keyClick(view.get(), open ? Qt::Key_Right : Qt::Key_Left);
        } else {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, expander);
        }
    };

    toggle(false);
    QCOMPARE(view->toggles.size(), 1);
    QCOMPARE(view->toggles.last(), std::make_pair(std::int32_t(11), false));
    QVERIFY(!rows[11].expanded);
    QVERIFY(!view->IsExpanded(11));
    QVERIFY(!view->isExpanded(year2021));
    QCOMPARE(view->CountItems(), 21);
    QCOMPARE(view->VisibleIndexOf(12), -1);
    // Full index 24 less the 12 hidden payments of 2021 gives visible index 12.
    QCOMPARE(view->VisibleIndexOf(24), 12);

    toggle(true);
    QCOMPARE(view->toggles.size(), 2);
    QCOMPARE(view->toggles.last(), std::make_pair(std::int32_t(11), true));
    QVERIFY(rows[11].expanded);
    QVERIFY(view->isExpanded(year2021));
    QCOMPARE(view->CountItems(), 33);

    if (!useKeys) {
        // The click on the control selects nothing, and the same spot on a payment row holds
        // no control.
        QVERIFY(view->CurrentSelection().empty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(expander.x(), rowPoint(12).y()));
        QCOMPARE(view->toggles.size(), 2);
        QCOMPARE(view->CountItems(), 33);
    }
}

// A payment with no year row before it has no parent to go under, so it becomes a top-level row
// without children. Collapsing the year at full index 1 then hides p2 and p3 but not p1.
void TestColumnListView::paymentRowBeforeAnyYearStandsAtTop() {
    rows = handRows({{false, 1, "01/01/2020", "p1"},
                     {true, 2020, "12/01/2020", "Y"},
                     {false, 2, "02/01/2020", "p2"},
                     {false, 3, "03/01/2020", "p3"}});
    view->AddList(&rows);
    const QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);
    QCOMPARE(model->rowCount(model->index(1, 0)), 2);
    QCOMPARE(shownIds(), (QStringList{"p1", "Y", "p2", "p3"}));
    view->Collapse(1);
    QCOMPARE(view->CountItems(), 2);
    QCOMPARE(view->ItemAt(0), &rows[0]);
    QCOMPARE(view->ItemAt(1), &rows[1]);
}

void TestColumnListView::programExpandAndCollapse() {
    rows = scheduleRows();
    view->AddList(&rows);
    const QAbstractItemModel* model = view->model();
    // This index is used again after collapsing and expanding, so neither may reset the model or
    // make its indexes invalid.
    const QModelIndex firstPayment = model->index(0, 4, model->index(0, 0));

    view->Collapse(0);
    QVERIFY(!rows[0].expanded);
    QVERIFY(!view->isExpanded(model->index(0, 0)));
    QVERIFY(!view->visualRect(firstPayment).isValid());
    QCOMPARE(view->CountItems(), 23);
    // With 2020's ten payments hidden, the row right after its year row is 2021's, at full index
    // 11.
    QCOMPARE(view->FullListIndexOfVisible(1), 11);

    view->Collapse(5); // a payment row has nothing to collapse
    QCOMPARE(view->CountItems(), 23);

    view->Expand(0);
    QVERIFY(rows[0].expanded);
    QVERIFY(view->visualRect(firstPayment).isValid());
    QCOMPARE(view->indexAt(view->visualRect(firstPayment).center()), firstPayment);
    QCOMPARE(view->CountItems(), 33);
    // Expand() and Collapse() update the flags in the rows but do not call ExpanderToggled(),
    // which is left for the user's own toggles.
    QVERIFY(view->toggles.isEmpty());
}

void TestColumnListView::expandAndCollapseAll() {
    rows = scheduleRows();
    view->AddList(&rows);
    view->CollapseAll();
    QCOMPARE(view->CountItems(), 3);
    for (std::int32_t year : {0, 11, 24})
        QVERIFY(!view->IsExpanded(year));
    QCOMPARE(view->indexAt(rowPoint(11)), view->model()->index(1, 4));

    // One year opened by hand, then all of them.
    view->Expand(11);
    // Three year rows plus the 12 payments of 2021. Starting from this mixed state shows that
    // ExpandAll() copes with a year that is already open.
    QCOMPARE(view->CountItems(), 15);
    view->ExpandAll();
    QCOMPARE(view->CountItems(), 33);
    for (int p = 0; p < 3; ++p)
        QVERIFY(view->isExpanded(view->model()->index(p, 0)));
    QVERIFY(view->toggles.isEmpty());
}

// --- Selection and lists

void TestColumnListView::mouseSelectionAsVisibleIndices() {
    rows = scheduleRows();
    rows[11].expanded = false;
    view->AddList(&rows);
    QWidget* port = view->viewport();
    // A plain click sets the anchor at row 2, and the Shift click extends the selection from there
    // to row 5. Above the closed year, full and visible indices are the same.
    QTest::mouseClick(port, Qt::LeftButton, {}, rowPoint(2));
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, rowPoint(5));
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{2, 3, 4, 5}));
    // Visible index 12 is the 2022 year row, full index 24, past the closed 2021.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, rowPoint(24));
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{2, 3, 4, 5, 12}));
    QCOMPARE(view->ItemAt(12), &rows[24]);
    // A click without a modifier replaces the whole selection, including the separately added row
    // 12.
    QTest::mouseClick(port, Qt::LeftButton, {}, rowPoint(7));
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{7}));
}

void TestColumnListView::selectByVisibleIndices() {
    rows = scheduleRows();
    view->AddList(&rows);
    view->Select(9, 13);
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{9, 10, 11, 12, 13}));
    // The third argument adds to the selection instead of replacing it. The range is cut at the
    // last visible row, so 30 to 40 selects 30, 31 and 32.
    view->Select(30, 40, true);
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{9, 10, 11, 12, 13, 30, 31, 32}));
    view->Select(0, 0);
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{0}));
    QVERIFY(view->selectionModel()->isRowSelected(0, {}));
    view->SelectAll();
    QCOMPARE(view->CurrentSelection().size(), std::size_t(33));
    view->DeselectAll();
    QVERIFY(view->CurrentSelection().empty());
}

void TestColumnListView::collapsingDropsHiddenSelection() {
    rows = scheduleRows();
    view->AddList(&rows);
    // Covers payment 10, the 2021 year row at 11 and the first three payments of 2021.
    view->Select(10, 14);
    view->Collapse(11);
    // Payment 10 and the 2021 row stay; 2021's payments are no longer in the visible list.
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{10, 11}));
    view->Expand(11);
    // Opening the year again does not bring back the selection of its payments; it was dropped,
    // not just hidden.
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{10, 11}));
    view->SelectAll();
    view->CollapseAll();
    // Selected years keep their selection, but their indices are renumbered: full indices 0, 11
    // and 24 become visible 0, 1 and 2.
    QCOMPARE(view->CurrentSelection(), (std::vector<std::int32_t>{0, 1, 2}));
}

// Covers both kinds of empty list: one never filled, and one emptied while all its rows were
// selected, where stale indices could remain.
void TestColumnListView::selectAllOnEmptyList() {
    view->SelectAll();
    QVERIFY(view->CurrentSelection().empty());
    rows = scheduleRows();
    view->AddList(&rows);
    view->SelectAll();
    view->MakeEmpty();
    view->SelectAll();
    QVERIFY(view->CurrentSelection().empty());
    QCOMPARE(view->CountItems(), 0);
    QCOMPARE(view->FullListItemAt(0), nullptr);
}

void TestColumnListView::fullListWithCollapsedYear() {
    rows = scheduleRows();
    view->AddList(&rows);
    view->Collapse(11);
    QCOMPARE(view->FullListCountItems(), 33);
    for (std::int32_t f = 0; f < 33; ++f) {
        QCOMPARE(view->FullListItemAt(f), &rows[std::size_t(f)]);
        QCOMPARE(view->FullListIndexOf(&rows[std::size_t(f)]), f);
    }
    QCOMPARE(view->FullListItemAt(33), nullptr);
    // An item outside the list, to show that the lookup goes by the address of a row and answers
    // -1 for an unknown one.
    const AmorTableItem stranger;
    QCOMPARE(view->FullListIndexOf(&stranger), -1);
    QCOMPARE(view->CountItems(), 21);
    QCOMPARE(view->ItemAt(12), &rows[24]);
    QCOMPARE(view->FullListIndexOfVisible(11), 11);
    QCOMPARE(view->FullListIndexOfVisible(12), 24);
    // Only 21 rows are visible, so 21 is one past the last index and gives -1.
    QCOMPARE(view->FullListIndexOfVisible(21), -1);
    // Row 30 lies after the closed year, so 12 hidden payments are subtracted. Row 15 is one of
    // those payments and has no visible index.
    QCOMPARE(view->VisibleIndexOf(30), 18);
    QCOMPARE(view->VisibleIndexOf(15), -1);
}

void TestColumnListView::cellsColoursAndIcons() {
    rows = scheduleRows();
    view->AddList(&rows);
    const QAbstractItemModel* model = view->model();
    const QModelIndex year = model->index(0, 0);
    const QModelIndex payment = model->index(0, 0, year);
    for (int column = 2; column < kColumnCount; ++column) {
        // Cell text must arrive with its padding intact, so nothing is trimmed here; the
        // fixed-pitch font then keeps the figures aligned.
        QCOMPARE(year.siblingAtColumn(column).data().toString(),
                 QString::fromLatin1(rows[0].cell(column - 2)));
        QCOMPARE(payment.siblingAtColumn(column).data().toString(),
                 QString::fromLatin1(rows[1].cell(column - 2)));
    }
    QVERIFY(!year.siblingAtColumn(0).data().isValid());
    QCOMPARE(year.siblingAtColumn(5).data(Qt::ForegroundRole).value<QColor>(), QColor(49, 61, 225));
    QCOMPARE(payment.siblingAtColumn(5).data(Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::black));
    // Before SetIcons() the icon column gives no decoration at all, not an empty icon.
    QVERIFY(!year.siblingAtColumn(1).data(Qt::DecorationRole).isValid());

    QPixmap folder(16, 16), paper(16, 16);
    // Each icon is one solid colour, so a single pixel from the middle is enough to tell which one
    // a row received.
    folder.fill(Qt::yellow);
    paper.fill(Qt::white);
    view->SetIcons(QIcon(folder), QIcon(paper));
    const QIcon yearIcon = year.siblingAtColumn(1).data(Qt::DecorationRole).value<QIcon>();
    const QIcon paymentIcon = payment.siblingAtColumn(1).data(Qt::DecorationRole).value<QIcon>();
    QCOMPARE(yearIcon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::yellow));
    QCOMPARE(paymentIcon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::white));
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestColumnListView)
#include "test_columnlistview.moc"
