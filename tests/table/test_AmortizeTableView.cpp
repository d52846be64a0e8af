// The schedule table inside a small recording window on the offscreen platform: its columns and
// pop-up menu, column visibility, order and sorting as the user changes them, the latch of
// expanded years, bulk expansion, the rows on the clipboard, and export files read back after
// the real save panel, including exports that fail.
#include "table/AmortizeTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "codes/CommandCodes.h"
#include "engine/StructuredSchedule.h"
#include "schedule/CellFormat.h"
#include "table/ScheduleIcons.h"
#include "table/ScheduleModel.h"

using amortiva::Message;
namespace code = amortiva::code;
using Order = QList<std::int32_t>;
using Indices = QList<std::int32_t>;

namespace {

using C = CLVColumn;

struct ColumnSpec {
    const char* label;
    float width;
    float minWidth;
    std::uint32_t flags;
    const char* itemLabel; // in "Schedule Column"; null for the fixed columns
    std::uint32_t itemCode;
};

constexpr std::uint32_t kMovable = C::kSortable;
const ColumnSpec kColumns[] = {
    {"", 20, 20, C::kExpander | C::kNotMovable | C::kLockedAtStart, nullptr, 0},
    {"", 20, 20, C::kNotMovable | C::kNotResizable | C::kLockedAtStart | C::kMergeWithRight,
     nullptr, 0},
    {"Year", 50, 50, C::kSortable | C::kNotMovable | C::kNotResizable | C::kLockedAtStart, nullptr,
     0},
    {"Pmt.#", 45, 20, kMovable | C::kTruncateWithEllipsis, "Payment Number", code::ASpn},
    {"Date", 60, 20, kMovable, "Date", code::ASda},
    {"Beginning Bal.", 85, 20, kMovable, "Beginning Bal.", code::ASbb},
    {"Payment", 80, 20, kMovable, "Payment", code::ASpp},
    {"Cumul. Pmt.", 85, 20, kMovable, "Cumulative Pmt.", code::AScp},
    {"Accrued Int.", 80, 20, kMovable, "Accrued Interest", code::ASai},
    {"Interest Paid", 80, 20, kMovable, "Interest Paid", code::ASip},
    {"Cumul. Int. Paid", 85, 20, kMovable, "Cumul. Int. Paid", code::ASci},
    {"Principal Paid", 80, 20, kMovable, "Principal Paid", code::ASpr},
    {"Cumul. Pr. Paid", 85, 20, kMovable, "Cumul. Pr. Paid", code::AScu},
    {"Interest Due", 80, 20, kMovable, "Interest Due", code::ASid},
    {"Principal Due", 80, 20, kMovable, "Principal Due", code::ASpd},
    {"Ending Bal.", 80, 20, kMovable, "Ending Balance", code::ASeb},
};
constexpr int kColumnCount = 16;

Order defaultOrder() {
    Order order;
    for (int c = 0; c < kColumnCount; ++c)
        order.append(c);
    return order;
}

// A document window as far as the table sees one: a handler that records what reaches it, and
// another field that can take the focus.
class RecordingWindow : public QWidget, public amortiva::Handler {
public:
    RecordingWindow() : Handler(this) {
        setObjectName("RecordingWindow");
        setWindowTitle("Loan 1[*]");
        auto* layout = new QHBoxLayout(this);
        table = new AmortizeTableView(this);
        other = new QLineEdit(this);
        other->setObjectName("OtherField");
        layout->addWidget(table, 1);
        layout->addWidget(other);
        resize(1500, 600);
    }

    void MessageReceived(Message& message) override { received.append(message.what); }
    // What arrived, once everything queued has been delivered (a message handled may post more).
    int count(std::uint32_t what) {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents();
        return int(received.count(what));
    }

    AmortizeTableView* table;
    QLineEdit* other;
    QList<std::uint32_t> received;

protected:
    bool event(QEvent* event) override { return handleEvent(event) || QWidget::event(event); }
};

// `payments` monthly payments from the 10th of month/year, on a loan made a month earlier.
std::vector<AmorTableItem> monthlyRows(amortiva::Latch& latch, int year, int month, long payments) {
    const CDate first(month, 10, year);
    const CDate made(month == 1 ? 12 : month - 1, 10, month == 1 ? year - 1 : year);
    loan l(made.JulianDay(), first.JulianDay());
    l.setPV(20000, false);
    l.setNomAnRate(0.06, false);
    l.setYears(double(payments) / 12, true);
    amortiva::AmortizeResult result =
        amortiva::amortizeLoan(l, {first.JulianDay(), 0, 0}, true, latch);
    return std::move(result.rows);
}

QAction* findAction(const QMenu* menu, const QString& label) {
    for (QAction* action : menu->actions())
        if (action->text().section('\t', 0, 0) == label)
            return action;
    return nullptr;
}

QString goldenPath(const char* name) {
    return QStringLiteral(AMORTIVA_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QMessageBox* shownAlert() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ExportErrorAlert" && w->isVisible())
            return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

QFileDialog* shownSavePanel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ExportPanel" && w->isVisible())
            return qobject_cast<QFileDialog*>(w);
    return nullptr;
}

// How an export case lays out a line, given the fields of the same row in the default layout.
enum class Layout { Default, DateHidden, LastHidden, EndingFirst };

QByteArray laidOut(const QList<QByteArray>& fields, Layout layout, char separator) {
    QList<QByteArray> out = fields;
    QByteArray line;
    switch (layout) {
    case Layout::Default:
        break;
    case Layout::DateHidden:
        out.removeAt(1);
        break;
    case Layout::LastHidden:
        // The field before the hidden last column keeps its separator.
        out.removeLast();
        return out.join(separator) + separator;
    case Layout::EndingFirst:
        out.move(out.size() - 1, 0);
        break;
    }
    return out.join(separator);
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestAmortizeTableView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newTableHasTheScheduleColumns_data();
    void newTableHasTheScheduleColumns();
    void popUpMenuEntries();
    void popUpItemsGoToTableOrWindow_data();
    void popUpItemsGoToTableOrWindow();
    void rightClickChoosesDateItem();
    void columnItemsToggleTheirColumns_data();
    void columnItemsToggleTheirColumns();
    void visibilityMaskSetsColumnsAndMarks_data();
    void visibilityMaskSetsColumnsAndMarks();
    void columnWidthsRoundTrip();
    void userMovesColumn_data();
    void userMovesColumn();
    void displayOrderRoundTrip();
    void headerClicksSort();
    void theRateColumnStaysLast();
    void theRateColumnShowsRatesAndMarks();
    void tooltipNamesTheInterestCapitalized();
    void beginningBalanceTipNamesCarriedInterest();

    void rowsShowIconsAndColours();
    void iconsComeFromPixelTables();
    void expanderClickUpdatesLatch();
    void expandAndCollapseKeepLatch_data();
    void expandAndCollapseKeepLatch();
    void latchDrivesRebuiltRows();
    void arrange_data();
    void arrange();

    void selectAllMessage();
    void clickBelowLastRowChangesNothing();
    void losingFocusClearsSelection();
    void copyPutsSelectedRowsOnClipboard();
    void copyWithoutSelectionLeavesClipboard();

    void exportWritesEveryRow_data();
    void exportWritesEveryRow();
    void exportThroughSavePanel_data();
    void exportThroughSavePanel();
    void headerFollowsTheColumnsOfTheLines();
    void cancelledSavePanelWritesNothing();
    void failedExportKeepsOldFileAndAlerts_data();
    void failedExportKeepsOldFileAndAlerts();

private:
    QHeaderView* header() const { return table->header(); }
    QPoint sectionPoint(int column, int dx) const;
    void clickHeader(int column);
    void dragSectionTo(int column, int toPosition);
    QPoint rowPoint(std::int32_t fullIndex, int column = 4) const;
    QPoint expanderPoint(std::int32_t fullIndex) const;
    Order displayOrder() const;
    void fill(int year, int month, long payments);
    void chooseFromPopUp(const QStringList& path, QPoint at);
    Message saveRequest(const QString& directory, const QString& name) const;

    std::unique_ptr<RecordingWindow> window;
    AmortizeTableView* table = nullptr;
    std::vector<AmorTableItem> rows;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestAmortizeTableView::init() {
    window = std::make_unique<RecordingWindow>();
    table = window->table;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestAmortizeTableView::cleanup() {
    if (QMessageBox* alert = shownAlert())
        alert->close();
    window.reset();
    rows.clear();
    dir.reset();
}

QPoint TestAmortizeTableView::sectionPoint(int column, int dx) const {
    const int left = header()->sectionViewportPosition(column);
    const int x = dx >= 0 ? left + dx : left + header()->sectionSize(column) + dx;
    return {x, header()->height() / 2};
}

void TestAmortizeTableView::clickHeader(int column) {
    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {},
                      sectionPoint(column, header()->sectionSize(column) / 2));
}

void TestAmortizeTableView::dragSectionTo(int column, int toPosition) {
    QWidget* port = header()->viewport();
    const int target = header()->logicalIndex(toPosition);
    const bool leftwards = toPosition < header()->visualIndex(column);
    const QPoint start = sectionPoint(column, header()->sectionSize(column) / 2);
    const QPoint end = sectionPoint(target, leftwards ? 3 : -3);
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(port, start + (end - start) * step / 4);
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
}

QPoint TestAmortizeTableView::rowPoint(std::int32_t fullIndex, int column) const {
    const auto* model = qobject_cast<const amortiva::ScheduleModel*>(table->model());
    return table->visualRect(model->indexOfFull(fullIndex, column)).center();
}

QPoint TestAmortizeTableView::expanderPoint(std::int32_t fullIndex) const {
    return {table->columnViewportPosition(0) + table->indentation() / 2, rowPoint(fullIndex).y()};
}

Order TestAmortizeTableView::displayOrder() const {
    Order order(kColumnCount);
    table->GetDisplayOrder(order.data());
    return order;
}

void TestAmortizeTableView::fill(int year, int month, long payments) {
    rows = monthlyRows(table->DriverLatch(), year, month, payments);
    table->AddList(&rows);
}

// Right-clicks `at` and, while the pop-up menu runs, chooses the item that `path` leads to
// (submenu titles, then the item's label without its shortcut).
void TestAmortizeTableView::chooseFromPopUp(const QStringList& path, QPoint at) {
    bool opened = false;
    QTimer::singleShot(0, table, [this, &opened, path] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = menu == table->PopUpMenu() && menu->isVisible();
        const QMenu* current = menu;
        QAction* chosen = nullptr;
        for (const QString& label : path) {
            chosen = current ? findAction(current, label) : nullptr;
            current = chosen ? chosen->menu() : nullptr;
        }
        if (chosen && !chosen->menu())
            chosen->trigger();
        menu->close();
    });
    // Through the window system, which turns a secondary press into a context menu request.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                      table->viewport()->mapTo(window.get(), at));
    QCoreApplication::processEvents();
    QVERIFY2(opened, "the right click did not open SchedPopUpMenu");
}

Message TestAmortizeTableView::saveRequest(const QString& directory, const QString& name) const {
    Message save(code::SAVE);
    save.AddRef("directory", directory);
    save.AddString("name", name);
    return save;
}

// --- Columns and menu

void TestAmortizeTableView::newTableHasTheScheduleColumns_data() {
    QTest::addColumn<int>("column");
    for (int c = 0; c < kColumnCount; ++c)
        QTest::addRow("%d %s", c, kColumns[c].label) << c;
}

void TestAmortizeTableView::newTableHasTheScheduleColumns() {
    QFETCH(int, column);
    const ColumnSpec& spec = kColumns[column];
    // The schedule's columns, and the rate after them.
    QCOMPARE(table->CountColumns(), kColumnCount + 1);
    const CLVColumn* c = table->ColumnAt(column);
    QCOMPARE(c->Label(), QString(spec.label));
    // Sized from the font, never narrower than the header and the widest cell need; a document
    // keeps the width as the standard one.
    QVERIFY(c->FollowsFont());
    QCOMPARE(c->Width(), std::max({spec.minWidth, float(table->FittingWidth(column)),
                                   table->FittingWidth(column) > 0 ? 0.0f : spec.width}));
    float stored[kColumnCount];
    table->GetColumnsWidth(stored, kColumnCount);
    QCOMPARE(stored[column], spec.width);
    QCOMPARE(AmortizeTableView::StandardWidth(column), spec.width);
    QCOMPARE(c->MinWidth(), spec.minWidth);
    QCOMPARE(c->Flags(), spec.flags);
    QVERIFY(c->IsShown());
    if (column < kColumnCount - 1)
        QCOMPARE(header()->sectionSize(column), int(c->Width()));
    else
        QVERIFY(header()->sectionSize(column) >= int(c->Width()));
    QCOMPARE(displayOrder(), defaultOrder());
    QCOMPARE(table->GetColVisibility(kColumnCount), 0xFFFF);
    QCOMPARE(table->SortKey(), -1);
    if (spec.itemLabel) {
        const QAction* item = table->ColumnMenu()->actions().at(column - 3);
        QCOMPARE(item->text(), QString(spec.itemLabel));
        QVERIFY(item->isCheckable());
        QVERIFY(item->isChecked());
    }
    QCOMPARE(table->objectName(), QString("AmortizeTableView"));
}

void TestAmortizeTableView::popUpMenuEntries() {
    const QMenu* menu = table->PopUpMenu();
    QCOMPARE(menu->objectName(), QString("SchedPopUpMenu"));
    QStringList top;
    for (const QAction* a : menu->actions())
        top << (a->isSeparator() ? QString("-") : a->text());
    const QString ctrl = QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText);
    QCOMPARE(top,
             (QStringList{"Export", "-", "Expand", "Collapse", "Invert", "-", "Copy\t" + ctrl + "C",
                          "-", "Select All\t" + ctrl + "A", "-", "Schedule Column"}));
    const QStringList expected[] = {
        {"Comma Delimited…", "Tab Delimited…"},
        {"All…\t" + ctrl + "E", "Selection…"},
        {"All…\t" + ctrl + "L", "Selection…"},
        {"All…\t" + ctrl + "I", "Selection…"},
    };
    int k = 0;
    for (const char* title : {"Export", "Expand", "Collapse", "Invert"}) {
        QStringList items;
        for (const QAction* a : findAction(menu, title)->menu()->actions())
            items << a->text();
        QCOMPARE(items, expected[k++]);
    }
    QCOMPARE(table->ColumnMenu()->actions().size(), 13);
    QCOMPARE(findAction(menu, "Schedule Column")->menu(), table->ColumnMenu());
}

void TestAmortizeTableView::popUpItemsGoToTableOrWindow_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<std::uint32_t>("code");
    QTest::addColumn<bool>("toWindow");
    QTest::newRow("Expand All") << QStringList{"Expand", "All…"} << code::STea << true;
    QTest::newRow("Expand Selection") << QStringList{"Expand", "Selection…"} << code::STes << true;
    QTest::newRow("Collapse All") << QStringList{"Collapse", "All…"} << code::STca << true;
    QTest::newRow("Collapse Selection")
        << QStringList{"Collapse", "Selection…"} << code::STcs << true;
    QTest::newRow("Invert All") << QStringList{"Invert", "All…"} << code::STia << true;
    QTest::newRow("Invert Selection") << QStringList{"Invert", "Selection…"} << code::STis << true;
    QTest::newRow("Copy") << QStringList{"Copy"} << code::COPY << true;
    QTest::newRow("Select All") << QStringList{"Select All"} << code::SALL << false;
}

void TestAmortizeTableView::popUpItemsGoToTableOrWindow() {
    QFETCH(QStringList, path);
    QFETCH(std::uint32_t, code);
    QFETCH(bool, toWindow);
    fill(2020, 3, 30);
    table->Select(2, 2);
    chooseFromPopUp(path, rowPoint(5));
    QCOMPARE(window->count(code), toWindow ? 1 : 0);
    QCOMPARE(window->received.size(), toWindow ? 1 : 0);
    // The right click and the menu leave the selection alone (Select All replaces it).
    if (toWindow)
        QCOMPARE(table->CurrentSelection(), (std::vector<std::int32_t>{2}));
    else
        QCOMPARE(table->CurrentSelection().size(), std::size_t(table->CountItems()));
}

void TestAmortizeTableView::rightClickChoosesDateItem() {
    fill(2020, 3, 30);
    chooseFromPopUp({"Schedule Column", "Date"}, rowPoint(3));
    QVERIFY(!table->ColumnAt(4)->IsShown());
    QVERIFY(header()->isSectionHidden(4));
    QVERIFY(!table->ColumnMenu()->actions().at(1)->isChecked());
    QCOMPARE(table->GetColVisibility(kColumnCount), 0xFFEF);
    QCOMPARE(window->count(code::LOmo), 1);

    chooseFromPopUp({"Schedule Column", "Date"}, rowPoint(3));
    QVERIFY(table->ColumnAt(4)->IsShown());
    QVERIFY(table->ColumnMenu()->actions().at(1)->isChecked());
    // Shown again at the width it had.
    QCOMPARE(header()->sectionSize(4), int(table->ColumnAt(4)->Width()));
    QVERIFY(table->ColumnAt(4)->Width() >= float(table->FittingWidth(4)));
    QCOMPARE(window->count(code::LOmo), 2);
}

void TestAmortizeTableView::columnItemsToggleTheirColumns_data() {
    QTest::addColumn<int>("column");
    for (int c = 3; c < kColumnCount; ++c)
        QTest::addRow("%s", kColumns[c].itemLabel) << c;
}

void TestAmortizeTableView::columnItemsToggleTheirColumns() {
    QFETCH(int, column);
    QAction* item = findAction(table->ColumnMenu(), kColumns[column].itemLabel);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(window->count(code::LOmo), 1);
    QVERIFY(!item->isChecked());
    QCOMPARE(table->GetColVisibility(kColumnCount), 0xFFFF & ~(1 << column));
    // The same code posted as a message, as the window's own menu would.
    amortiva::PostMessage(table, Message(kColumns[column].itemCode));
    QCOMPARE(window->count(code::LOmo), 2);
    QVERIFY(item->isChecked());
    QCOMPARE(table->GetColVisibility(kColumnCount), 0xFFFF);
}

void TestAmortizeTableView::visibilityMaskSetsColumnsAndMarks_data() {
    QTest::addColumn<std::int32_t>("mask");
    QTest::newRow("all shown") << std::int32_t(0xFFFF);
    QTest::newRow("Date hidden") << std::int32_t(0xFFEF);
    QTest::newRow("last and Pmt.# hidden") << std::int32_t(0x7FF7);
}

void TestAmortizeTableView::visibilityMaskSetsColumnsAndMarks() {
    QFETCH(std::int32_t, mask);
    table->SetColVisibility(std::int32_t(0x0007), kColumnCount); // every item unmarked first
    table->SetColVisibility(mask, kColumnCount);
    QCOMPARE(table->GetColVisibility(kColumnCount), mask);
    for (int c = 0; c < kColumnCount; ++c) {
        const bool shown = (mask >> c) & 1;
        QCOMPARE(table->ColumnAt(c)->IsShown(), shown);
        QCOMPARE(header()->isSectionHidden(c), !shown);
        if (c >= 3)
            QCOMPARE(table->ColumnMenu()->actions().at(c - 3)->isChecked(), shown);
    }
    QCOMPARE(window->count(code::LOmo), 0);
}

void TestAmortizeTableView::columnWidthsRoundTrip() {
    float widths[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        widths[c] = kColumns[c].width + float(c);
    widths[5] = 3; // below its minimum of 20
    table->SetColumnsWidth(widths, kColumnCount);
    float read[kColumnCount] = {};
    table->GetColumnsWidth(read, kColumnCount);
    for (int c = 0; c < kColumnCount; ++c)
        QCOMPARE(read[c], c == 5 ? 20.0f : widths[c]);
    QCOMPARE(header()->sectionSize(9), int(widths[9]));
    QCOMPARE(window->count(code::LOmo), 0);

    // A width the user drags posts 'LOmo'.
    QWidget* port = header()->viewport();
    const QPoint edge = sectionPoint(4, -1);
    QTest::mousePress(port, Qt::LeftButton, {}, edge);
    QTest::mouseMove(port, edge + QPoint(15, 0));
    QTest::mouseMove(port, edge + QPoint(30, 0));
    QTest::mouseRelease(port, Qt::LeftButton, {}, edge + QPoint(30, 0));
    QCOMPARE(table->ColumnAt(4)->Width(), widths[4] + 30);
    QVERIFY(window->count(code::LOmo) >= 1);
}

void TestAmortizeTableView::userMovesColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("toPosition");
    QTest::addColumn<Order>("expected");
    Order endingFirst = defaultOrder();
    endingFirst.move(15, 3);
    Order dateLast = defaultOrder();
    dateLast.move(4, 15);
    QTest::newRow("Ending Bal. to 3") << 15 << 3 << endingFirst;
    QTest::newRow("Date to the end") << 4 << 15 << dateLast;
    QTest::newRow("Payment before the locked columns") << 6 << 1 << defaultOrder();
    QTest::newRow("Year stays put") << 2 << 8 << defaultOrder();
    QTest::newRow("icon column stays put") << 1 << 8 << defaultOrder();
}

void TestAmortizeTableView::userMovesColumn() {
    QFETCH(int, column);
    QFETCH(int, toPosition);
    QFETCH(Order, expected);
    fill(2020, 3, 30);
    dragSectionTo(column, toPosition);
    QCOMPARE(displayOrder(), expected);
    QCOMPARE(window->count(code::LOmo), expected == defaultOrder() ? 0 : 1);
}

void TestAmortizeTableView::displayOrderRoundTrip() {
    Order order = defaultOrder();
    order.move(15, 3);
    order.move(8, 12);
    QVERIFY(table->SetDisplayOrder(order.constData()));
    QCOMPARE(displayOrder(), order);
    Order yearMoved = defaultOrder();
    yearMoved.move(2, 6);
    QVERIFY(!table->SetDisplayOrder(yearMoved.constData()));
    QCOMPARE(displayOrder(), order);
    QCOMPARE(window->count(code::LOmo), 0);
}

void TestAmortizeTableView::headerClicksSort() {
    // Payments from March 2024 to January 2026: year rows 2024, 2025 and a January-only 2026.
    fill(2024, 3, 23);
    QCOMPARE(table->FullListCountItems(), 26);
    const QAbstractItemModel* model = table->model();

    // Payment numbers are right-aligned in one width, so 10 and 9 keep their numeric order
    // (descending here, where text that was not aligned would put 9 first).
    clickHeader(3);
    clickHeader(3);
    QCOMPARE(window->count(code::LOmo), 2);
    QVERIFY(!table->SortAscending());
    const QModelIndex year2024 = model->index(0, 0);
    QCOMPARE(model->index(0, 2).data().toString().trimmed(), QString("2024"));
    QStringList numbers;
    for (int c = 0; c < model->rowCount(year2024); ++c)
        numbers << model->index(c, 3, year2024).data().toString().trimmed();
    QCOMPARE(numbers, (QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));

    // Dates compare by day, not as month-first text (which would put the 2026 year row, whose
    // date is in January, before 2024 and 2025, whose dates are in December).
    clickHeader(4);
    QCOMPARE(window->count(code::LOmo), 3);
    QVERIFY(table->SortAscending());
    QStringList years;
    for (int p = 0; p < model->rowCount(); ++p)
        years << model->index(p, 2).data().toString().trimmed();
    QCOMPARE(years, (QStringList{"2024", "2025", "2026"}));
    clickHeader(4);
    years.clear();
    for (int p = 0; p < model->rowCount(); ++p)
        years << model->index(p, 2).data().toString().trimmed();
    QCOMPARE(years, (QStringList{"2026", "2025", "2024"}));
    QStringList dates;
    const QModelIndex year2025 = model->index(1, 0);
    for (int c = 0; c < model->rowCount(year2025); c += 4)
        dates << model->index(c, 4, year2025).data().toString().trimmed();
    QCOMPARE(dates, (QStringList{"12/10/2025", "08/10/2025", "04/10/2025"}));
    QCOMPARE(table->SortKey(), 4);
}

// --- Rows, icons and the latch

void TestAmortizeTableView::rowsShowIconsAndColours() {
    fill(2020, 3, 30);
    const QAbstractItemModel* model = table->model();
    const QModelIndex year = model->index(0, 0);
    const QModelIndex payment = model->index(0, 0, year);
    const QImage yearIcon = year.siblingAtColumn(1)
                                .data(Qt::DecorationRole)
                                .value<QIcon>()
                                .pixmap(16, 16)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage paymentIcon = payment.siblingAtColumn(1)
                                   .data(Qt::DecorationRole)
                                   .value<QIcon>()
                                   .pixmap(16, 16)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(yearIcon, Folder_MICN());
    QCOMPARE(paymentIcon, Paper_MICN());
    QCOMPARE(year.siblingAtColumn(6).data(Qt::ForegroundRole).value<QColor>(), QColor(49, 61, 225));
    QCOMPARE(payment.siblingAtColumn(6).data(Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::black));
    QCOMPARE(table->palette().color(QPalette::Highlight), QColor(178, 178, 178));
}

void TestAmortizeTableView::iconsComeFromPixelTables() {
    struct Icon {
        const QImage& image;
        const amortiva::IconPixels& pixels;
    };
    for (const Icon& icon : {Icon{Folder_MICN(), amortiva::kFolderPixels},
                             Icon{Paper_MICN(), amortiva::kPaperPixels}}) {
        QCOMPARE(icon.image.size(), QSize(16, 16));
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool transparent =
                    icon.pixels[std::size_t(y * 16 + x)] == amortiva::kTransparentPixel;
                QCOMPARE(qAlpha(icon.image.pixel(x, y)) == 0, transparent);
                opaque += transparent ? 0 : 1;
            }
        QVERIFY(opaque > 64);
    }
    QCOMPARE(&Folder_MICN(), &Folder_MICN());
    QVERIFY(Folder_MICN() != Paper_MICN());
}

void TestAmortizeTableView::expanderClickUpdatesLatch() {
    fill(2020, 3, 30); // year rows at 0, 11 and 24
    QCOMPARE(table->Latch().CountNames(), 3);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, expanderPoint(11));
    QVERIFY(!table->IsExpanded(11));
    bool expanded = true;
    QCOMPARE(table->Latch().FindBool("    11", &expanded), amortiva::Status::Ok);
    QVERIFY(!expanded);
    QCOMPARE(window->count(code::LOmo), 1);

    Message saved;
    table->GetLatchArray(saved);
    QCOMPARE(saved.CountNames(), 3);
    for (const auto& [key, value] :
         {std::pair{"     0", true}, {"    11", false}, {"    24", true}}) {
        QCOMPARE(saved.FindBool(key, &expanded), amortiva::Status::Ok);
        QCOMPARE(expanded, value);
    }
    QVERIFY(table->Latch() == saved);

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, expanderPoint(11));
    QVERIFY(table->IsExpanded(11));
    QCOMPARE(table->Latch().FindBool("    11", &expanded), amortiva::Status::Ok);
    QVERIFY(expanded);
    QCOMPARE(window->count(code::LOmo), 2);
}

void TestAmortizeTableView::expandAndCollapseKeepLatch_data() {
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("notify") << true << true;
    QTest::newRow("quiet") << false << true;
    QTest::newRow("key missing") << true << false;
}

void TestAmortizeTableView::expandAndCollapseKeepLatch() {
    QFETCH(bool, notify);
    QFETCH(bool, keyed);
    fill(2020, 3, 30);
    if (!keyed)
        table->SetLatch(Message());
    table->Collapse(11, notify);
    QVERIFY(!table->IsExpanded(11));
    QCOMPARE(table->CountItems(), 21);
    bool expanded = true;
    QCOMPARE(table->Latch().FindBool("    11", &expanded) == amortiva::Status::Ok, keyed);
    QCOMPARE(expanded, !keyed);
    table->Expand(11, notify);
    QVERIFY(table->IsExpanded(11));
    QCOMPARE(table->Latch().HasField("    11"), keyed);
    QCOMPARE(window->count(code::LOmo), notify ? 2 : 0);
}

void TestAmortizeTableView::latchDrivesRebuiltRows() {
    Message latch;
    latch.AddBool("    11", false);
    table->SetLatch(latch);
    fill(2020, 3, 30);
    QVERIFY(table->IsExpanded(0));
    QVERIFY(!table->IsExpanded(11));
    QVERIFY(table->IsExpanded(24));
    QCOMPARE(table->CountItems(), 21);
    // The driver added the keys it lacked, as expanded.
    QCOMPARE(table->Latch().CountNames(), 3);
    bool expanded = false;
    QCOMPARE(table->Latch().FindBool("    24", &expanded), amortiva::Status::Ok);
    QVERIFY(expanded);

    // A rebuild keeps what the user collapsed.
    table->Collapse(24, false);
    table->MakeEmpty();
    fill(2020, 3, 30);
    QVERIFY(!table->IsExpanded(11));
    QVERIFY(!table->IsExpanded(24));
    QCOMPARE(table->Latch().CountNames(), 3);
}

void TestAmortizeTableView::arrange_data() {
    QTest::addColumn<long>("payments");
    QTest::addColumn<Indices>("collapsedBefore");
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<int>("mode");
    QTest::addColumn<Indices>("collapsedAfter");
    // 30 payments from March 2020: year rows 0, 11, 24. 24 payments from January 2020: 0, 13.
    QTest::newRow("expand all") << 30L << Indices{0, 24} << Indices{} << 1 << Indices{};
    QTest::newRow("collapse all") << 30L << Indices{11} << Indices{} << 2 << Indices{0, 11, 24};
    QTest::newRow("invert all, second collapsed")
        << 30L << Indices{11} << Indices{} << 3 << Indices{0, 24};
    // Visible 0 and 13 are both year rows only while row 0 is open: 13 must go first.
    QTest::newRow("collapse selection, last first")
        << 24L << Indices{} << Indices{0, 13} << 5 << Indices{0, 13};
    QTest::newRow("expand selection")
        << 30L << Indices{0, 11, 24} << Indices{1, 2} << 4 << Indices{0};
    QTest::newRow("invert selection, payments skipped")
        << 30L << Indices{11} << Indices{0, 5, 11} << 6 << Indices{0};
}

void TestAmortizeTableView::arrange() {
    QFETCH(long, payments);
    QFETCH(Indices, collapsedBefore);
    QFETCH(Indices, selection);
    QFETCH(int, mode);
    QFETCH(Indices, collapsedAfter);
    fill(2020, payments == 30 ? 3 : 1, payments);
    for (std::int32_t row : collapsedBefore)
        table->Collapse(row, false);
    table->DeselectAll();
    for (std::int32_t v : selection)
        table->Select(v, v, true);
    QCOMPARE(table->CurrentSelection().size(), std::size_t(selection.size()));

    QVERIFY(table->Arrange(mode, table->FullListCountItems()));
    Indices collapsed;
    for (std::int32_t f = 0; f < table->FullListCountItems(); ++f)
        if (table->IsSuperItem(f) && !table->IsExpanded(f))
            collapsed << f;
    QCOMPARE(collapsed, collapsedAfter);
    Message latch;
    table->GetLatchArray(latch);
    QVERIFY(table->Latch() == latch);
    QCOMPARE(window->count(code::LOmo), 1);
}

// --- Selection, focus and the clipboard

void TestAmortizeTableView::selectAllMessage() {
    amortiva::PostMessage(table, Message(code::SALL));
    QCoreApplication::sendPostedEvents();
    QVERIFY(table->CurrentSelection().empty());

    fill(2020, 3, 30);
    table->Collapse(11, false);
    amortiva::PostMessage(table, Message(code::SALL));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(table->CurrentSelection().size(), std::size_t(21));
    QVERIFY(window->received.isEmpty());
}

void TestAmortizeTableView::clickBelowLastRowChangesNothing() {
    fill(2024, 1, 12);
    table->Select(2, 2);
    const QPoint below(rowPoint(5).x(),
                       rowPoint(12).y() +
                           3 * table->visualRect(table->model()->index(0, 4)).height());
    QVERIFY(!table->indexAt(below).isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(table->CurrentSelection(), (std::vector<std::int32_t>{2}));
    QCOMPARE(window->count(code::LOmo), 0);
}

void TestAmortizeTableView::losingFocusClearsSelection() {
    fill(2020, 3, 30);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QVERIFY(table->hasFocus());
    QCOMPARE(table->CurrentSelection(), (std::vector<std::int32_t>{3}));
    window->other->setFocus(Qt::TabFocusReason);
    QVERIFY(window->other->hasFocus());
    QVERIFY(table->CurrentSelection().empty());
}

void TestAmortizeTableView::copyPutsSelectedRowsOnClipboard() {
    fill(2024, 1, 12);
    const QList<QByteArray> golden = linesOf(readAll(goldenPath("schedule-2024-comma.txt")));
    QCOMPARE(golden.size(), 13);
    table->Select(5, 5);
    table->Select(2, 2, true);
    table->Copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat("text/plain"));
    const QByteArray expected = laidOut(golden[2].split(','), Layout::Default, '\t') + '\n' +
                                laidOut(golden[5].split(','), Layout::Default, '\t') + '\n';
    QCOMPARE(data->data("text/plain"), expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(expected));
}

// The rate column is no schedule column: it stands after them, cannot be moved, and no order the
// table reports or takes includes it.
void TestAmortizeTableView::theRateColumnStaysLast() {
    const CLVColumn* rate = table->ColumnAt(AmortizeTableView::kRateColumn);
    QVERIFY(rate);
    QCOMPARE(rate->Label(), QString("Rate"));
    QVERIFY(rate->Flags() & CLVColumn::kNotMovable);
    QCOMPARE(header()->visualIndex(AmortizeTableView::kRateColumn), kColumnCount);
    dragSectionTo(AmortizeTableView::kRateColumn, 5);
    QCOMPARE(header()->visualIndex(AmortizeTableView::kRateColumn), kColumnCount);
    dragSectionTo(5, kColumnCount);
    QCOMPARE(header()->visualIndex(AmortizeTableView::kRateColumn), kColumnCount);
    QCOMPARE(displayOrder(), defaultOrder());
    Order order = defaultOrder();
    order.move(15, 3);
    QVERIFY(table->SetDisplayOrder(order.constData()));
    QCOMPARE(displayOrder(), order);
    QCOMPARE(header()->visualIndex(AmortizeTableView::kRateColumn), kColumnCount);
    QCOMPARE(window->count(code::LOmo), 0);
}

// "Beginning Bal." shows all that is owed, carried interest included; its header says so.
void TestAmortizeTableView::beginningBalanceTipNamesCarriedInterest() {
    const QAbstractItemModel* model = table->model();
    int section = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == "Beginning Bal.")
            section = c;
    QVERIFY(section >= 0);
    QVERIFY(model->headerData(section, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains("interest carried unpaid"));
    QVERIFY(!model->headerData(section + 1, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

// The rate column shows the row's rate and its marks as letters, explained in the tooltip;
// copied lines leave both out.
void TestAmortizeTableView::theRateColumnShowsRatesAndMarks() {
    fill(2024, 1, 12);
    rows[1].marks = amortiva::kPaymentChange | amortiva::kRateChange;
    amortiva::formatFixed(rows[1].rate, sizeof rows[1].rate, 7.5, 11, 6);
    rows[2].marks = amortiva::kNegativeAmortization;
    table->AddList(&rows);
    const auto* model = qobject_cast<const amortiva::ScheduleModel*>(table->model());
    const QModelIndex first = model->indexOfFull(1, AmortizeTableView::kRateColumn);
    QCOMPARE(model->data(first).toString(), QString("   7.500000 P R"));
    QVERIFY(model->data(first, Qt::ToolTipRole).toString().contains("the annual rate changes"));
    const QModelIndex second = model->indexOfFull(2, AmortizeTableView::kRateColumn);
    // The rows come from the driver, which gives each payment the loan's rate.
    QCOMPARE(model->data(second).toString(), QString("   6.000000 N"));
    QCOMPARE(model->data(second, Qt::ForegroundRole).value<QColor>(), QColor(170, 0, 0));
    QVERIFY(!model->data(model->indexOfFull(3, AmortizeTableView::kRateColumn), Qt::ToolTipRole)
                 .isValid());

    const QList<QByteArray> golden = linesOf(readAll(goldenPath("schedule-2024-comma.txt")));
    table->Select(1, 1);
    table->Copy();
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/plain"),
             laidOut(golden[1].split(','), Layout::Default, '\t') + '\n');
}

// A payment below its interest: the tooltip of the row, and of its year row, names the interest
// that joined the balance, grouped in thousands as the cells are when they are.
void TestAmortizeTableView::tooltipNamesTheInterestCapitalized() {
    // 1,200,000 at 6 %: 6,000 of interest a month; the first two payments are 1,000.
    const CDate first(1, 10, 2024);
    loan l(CDate(12, 10, 2023).JulianDay(), first.JulianDay());
    l.setPV(1200000, false);
    l.setNomAnRate(0.06, false);
    l.setYears(1, true);
    amortiva::PaymentPlan plan;
    plan.series = amortiva::PaymentPlan::Series::AmountStep;
    plan.startingAmount = 1000;
    plan.numberOfPeriods = 2;
    amortiva::AmortizeResult result =
        amortiva::amortizeLoan(l, {first.JulianDay(), 0, 0, plan}, true, table->DriverLatch());
    QCOMPARE(int(result.status), int(amortiva::SolveStatus::Solved));
    rows = std::move(result.rows);
    table->AddList(&rows);
    auto* model = qobject_cast<amortiva::ScheduleModel*>(table->model());
    auto tip = [&](std::int32_t fullIndex, int column) {
        return model->data(model->indexOfFull(fullIndex, column), Qt::ToolTipRole).toString();
    };
    // 6,000 - 1,000 joins the balance; then 1,205,000 x 0.5 % - 1,000.
    QCOMPARE(tip(1, AmortizeTableView::kRateColumn),
             QString("N: negative amortization, the payment is below the interest and the balance "
                     "grows.\nInterest capitalized: 5000.000, added to the balance."));
    QVERIFY(tip(2, 5).endsWith("\nInterest capitalized: 5025.000, added to the balance."));
    // The year row: the year's.
    QVERIFY(tip(0, 5).endsWith("Interest capitalized: 10025.000, added to the balance."));
    // The regular payments cover their interest: nothing to tell.
    QVERIFY(!model->data(model->indexOfFull(4, 5), Qt::ToolTipRole).isValid());
    model->setGroupThousands(true);
    QVERIFY(tip(0, 5).endsWith("Interest capitalized: 10,025.000, added to the balance."));
}

void TestAmortizeTableView::copyWithoutSelectionLeavesClipboard() {
    fill(2024, 1, 12);
    QGuiApplication::clipboard()->setText("left alone");
    table->DeselectAll();
    table->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("left alone"));
}

// --- Export

void TestAmortizeTableView::exportWritesEveryRow_data() {
    QTest::addColumn<std::uint32_t>("format");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("firstYearCollapsed");
    QTest::newRow("comma") << code::MFec << Layout::Default << false;
    QTest::newRow("tab") << code::MFet << Layout::Default << false;
    QTest::newRow("Date hidden") << code::MFec << Layout::DateHidden << false;
    QTest::newRow("last column hidden") << code::MFec << Layout::LastHidden << false;
    QTest::newRow("Ending Bal. moved first") << code::MFet << Layout::EndingFirst << false;
    QTest::newRow("collapsed year") << code::MFec << Layout::Default << true;
}

void TestAmortizeTableView::exportWritesEveryRow() {
    QFETCH(std::uint32_t, format);
    QFETCH(Layout, layout);
    QFETCH(bool, firstYearCollapsed);
    fill(2024, 1, 12); // 12 payments, all in 2024
    switch (layout) {
    case Layout::DateHidden:
        table->SetColVisibility(code::ASda);
        break;
    case Layout::LastHidden:
        table->SetColVisibility(0x7FFF, kColumnCount);
        break;
    case Layout::EndingFirst: {
        Order order = defaultOrder();
        order.move(15, 3);
        QVERIFY(table->SetDisplayOrder(order.constData()));
        break;
    }
    case Layout::Default:
        break;
    }
    if (firstYearCollapsed)
        table->Collapse(0, false);

    QVERIFY(table->ExportTable(format, saveRequest(dir->path(), "export.txt")));
    const QByteArray text = readAll(dir->filePath("export.txt"));
    const QByteArray golden = readAll(goldenPath("schedule-2024-comma.txt"));
    const QList<QByteArray> goldenLines = linesOf(golden);
    QCOMPARE(goldenLines.size(), 13);
    if (format == code::MFec && layout == Layout::Default)
        QCOMPARE(text, golden);

    const char separator = format == code::MFec ? ',' : '\t';
    const QList<QByteArray> lines = linesOf(text);
    QCOMPARE(lines.size(), 13);
    QVERIFY(text.endsWith('\n'));
    QVERIFY(!text.contains('\r'));
    QVERIFY(!text.contains(' '));
    for (int i = 0; i < 13; ++i)
        QCOMPARE(lines[i], laidOut(goldenLines[i].split(','), layout, separator));
    // The year row first, without its year or a payment number; payments as bare digits.
    QVERIFY(goldenLines[0].startsWith(",12/10/2024,"));
    QVERIFY(goldenLines[1].startsWith("1,01/10/2024,"));
    QVERIFY(goldenLines[10].startsWith("10,10/10/2024,"));

    char type[64] = {};
    const QByteArray path = QFile::encodeName(dir->filePath("export.txt"));
    const ssize_t length = ::getxattr(path.constData(), "user.mime_type", type, sizeof type);
    if (length >= 0 || errno != ENOTSUP)
        QCOMPARE(QByteArray(type, int(length)), QByteArray("text/plain"));
}

void TestAmortizeTableView::exportThroughSavePanel_data() {
    QTest::addColumn<std::uint32_t>("format");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("header");
    QTest::newRow("comma") << code::MFec << ',' << "csv" << false;
    QTest::newRow("tab") << code::MFet << '\t' << "txt" << false;
    QTest::newRow("comma with titles") << code::MFec << ',' << "csv" << true;
    QTest::newRow("tab with titles") << code::MFet << '\t' << "txt" << true;
}

void TestAmortizeTableView::exportThroughSavePanel() {
    QFETCH(std::uint32_t, format);
    QFETCH(char, separator);
    QFETCH(QString, suffix);
    QFETCH(bool, header);
    fill(2024, 1, 12);
    amortiva::PostMessage(table, Message(format));
    QFileDialog* panel = nullptr;
    QTRY_VERIFY((panel = shownSavePanel()) != nullptr);
    QCOMPARE(table->PendingExportFormat(), format);
    QCOMPARE(panel->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(panel->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(panel->labelText(QFileDialog::Accept), QString("Export"));
    // The panel blocks nothing: the table still answers the mouse.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QCOMPARE(table->CurrentSelection(), (std::vector<std::int32_t>{3}));
    // The name says what the file holds.
    const QString proposed = "Loan 1 schedule." + suffix;
    QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(), proposed);
    QCOMPARE(panel->defaultSuffix(), suffix);
    // A line of column titles is offered, and off unless asked for.
    auto* titles = panel->findChild<QCheckBox*>("ExportHeaderBox");
    QVERIFY(titles);
    QVERIFY(titles->isVisible());
    QVERIFY(!titles->isChecked());
    if (header)
        titles->click();

    panel->setDirectory(dir->path());
    panel->selectFile(proposed);
    static_cast<QDialog*>(panel)->accept(); // as the "Export" button does
    const QString path = dir->filePath(proposed);
    QTRY_VERIFY(QFileInfo::exists(path));
    QVERIFY(!panel->isVisible());
    QByteArray expected = readAll(goldenPath("schedule-2024-comma.txt"));
    if (header)
        expected.prepend("Pmt.#,Date,Beginning Bal.,Payment,Cumul. Pmt.,Accrued Int.,Interest "
                         "Paid,Cumul. Int. Paid,Principal Paid,Cumul. Pr. Paid,Interest "
                         "Due,Principal Due,Ending Bal.\n");
    expected.replace(',', separator);
    QCOMPARE(readAll(path), expected);
}

void TestAmortizeTableView::headerFollowsTheColumnsOfTheLines() {
    fill(2024, 1, 12);
    // "Date" hidden, "Ending Bal." moved to the front and the last column hidden.
    const std::int32_t order[16] = {0, 1, 2, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    QVERIFY(table->SetDisplayOrder(order));
    table->SetColVisibility(0xFFFF & ~(1 << 4) & ~(1 << 14), 16);
    Message request = saveRequest(dir->path(), "titled.csv");
    request.AddBool("header", true);
    QVERIFY(table->ExportTable(code::MFec, request));
    const QList<QByteArray> lines = readAll(dir->filePath("titled.csv")).split('\n');
    QCOMPARE(lines.first(), QByteArray("Ending Bal.,Pmt.#,Beginning Bal.,Payment,Cumul. "
                                       "Pmt.,Accrued Int.,Interest Paid,Cumul. Int. "
                                       "Paid,Principal Paid,Cumul. Pr. Paid,Interest Due,"));
    // Every line has as many fields as the titles.
    for (const QByteArray& line : lines.mid(1, lines.size() - 2))
        QCOMPARE(line.count(','), lines.first().count(','));
}

void TestAmortizeTableView::cancelledSavePanelWritesNothing() {
    fill(2024, 1, 12);
    amortiva::PostMessage(table, Message(code::MFet));
    QFileDialog* panel = nullptr;
    QTRY_VERIFY((panel = shownSavePanel()) != nullptr);
    panel->setDirectory(dir->path());
    panel->selectFile("never written");
    panel->reject();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!panel->isVisible());
    QVERIFY(QDir(dir->path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(table->PendingExportFormat(), code::MFet);
    QVERIFY(window->received.isEmpty());
}

void TestAmortizeTableView::failedExportKeepsOldFileAndAlerts_data() {
    // The reason is the system's own text for the error, in the user's language.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("reason");
    QTest::newRow("missing directory") << "missing" << ENOENT;
    QTest::newRow("directory is a file") << "file" << ENOTDIR;
    QTest::newRow("write fails") << "full" << EFBIG;
    QTest::newRow("directory not writable") << "readonly" << EACCES;
}

void TestAmortizeTableView::failedExportKeepsOldFileAndAlerts() {
    QFETCH(QString, failure);
    QFETCH(int, reason);
    if (failure == "readonly" && ::geteuid() == 0)
        QSKIP("the superuser writes into read-only directories");
    fill(2020, 3, 30);
    const QByteArray old = "an earlier export\n";
    QString directory = dir->path();
    if (failure == "missing") {
        directory = dir->filePath("absent");
    } else if (failure == "file") {
        directory = dir->filePath("plain");
        QFile plain(directory);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const QString path = QDir(directory).filePath("schedule.csv");
    if (failure == "full" || failure == "readonly") {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(old);
    }

    bool exported = true;
    if (failure == "full") {
        // The file system refuses to let any file grow past a few hundred bytes.
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 512;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        exported = table->ExportTable(code::MFec, saveRequest(directory, "schedule.csv"));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    } else if (failure == "readonly") {
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner);
        exported = table->ExportTable(code::MFec, saveRequest(directory, "schedule.csv"));
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        exported = table->ExportTable(code::MFec, saveRequest(directory, "schedule.csv"));
    }
    QVERIFY(!exported);

    if (failure == "full" || failure == "readonly")
        QCOMPARE(readAll(path), old);
    else
        QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
             failure == "missing" ? 0 : 1);

    QMessageBox* alert = nullptr;
    QTRY_VERIFY((alert = shownAlert()) != nullptr);
    QVERIFY(alert->text().contains(QDir::toNativeSeparators(path)));
    QVERIFY2(alert->informativeText().contains(qt_error_string(reason)),
             qPrintable(alert->informativeText()));
    QCOMPARE(window->received.size(), 0);
}

QTEST_MAIN(TestAmortizeTableView)
#include "test_AmortizeTableView.moc"
