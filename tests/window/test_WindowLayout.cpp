// What a document window shows whole, in the fonts it is given: the schedule's headers and
// figures, the Loan tab's labels in every state, the summary, and the size a new window opens
// with, on a 1600 x 1000 desktop screen (offscreen).
#include <QtGui/QFontDatabase>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionHeader>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

#include "../input/InputTestSupport.h"
#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/AnalysisInputBox.h"
#include "input/InputTabView.h"
#include "input/InterestInputBox.h"
#include "input/LoanInputBox.h"
#include "input/MenuField.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"
#include "table/AmortizeTableView.h"
#include "table/ScheduleModel.h"
#include "window/AmortivaWindow.h"
#include "window/LoanStatusBox.h"

using namespace amortiva;
using namespace windowtest;

namespace {

// The fonts a case runs in: the platform's, or larger ones set on the application (labels,
// headers) and on the table (cells) once the window is up.
struct Fonts {
    int points = 0; // 0: the platform's own
};

void applyApplicationFont(const Fonts& fonts) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (fonts.points > 0)
        font = QFont(QStringLiteral("DejaVu Sans"), fonts.points);
    QApplication::setFont(font);
}

void applyTableFont(AmortivaWindow* w, const Fonts& fonts) {
    if (fonts.points > 0)
        w->table()->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), fonts.points));
    settle();
}

// Chooses `item` in a tab's pattern menu as a person does.
void choosePattern(MenuField* field, const QString& item) {
    test::answerNextMenu([item](QMenu* menu) { test::chooseItem(menu, item); });
    QTest::mouseClick(field->MenuButton(), Qt::LeftButton);
    settle();
}

// The width the style leaves for a header label in a section `width` wide, a sort mark shown.
int headerLabelRoom(const QHeaderView* header, int width, const QString& label) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect = QRect(0, 0, width, header->height());
    option.text = label;
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
}

// The width a cell's text takes with the room the style keeps beside it.
int cellTextNeed(const QWidget* view, const QString& text) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

// Fails naming the first schedule column of `w` that cuts its header or one of its cells.
void verifyColumnsShowEverything(AmortivaWindow* w) {
    AmortizeTableView* table = w->table();
    const QHeaderView* header = table->header();
    const QAbstractItemModel* model = table->model();
    for (int c = 2; c < table->CountColumns(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString label = model->headerData(c, Qt::Horizontal).toString();
        const int width = header->sectionSize(c);
        QVERIFY2(headerLabelRoom(header, width, label) >=
                     header->fontMetrics().horizontalAdvance(label),
                 qPrintable(QStringLiteral("header \"%1\" cut at %2 px").arg(label).arg(width)));
        const auto* rows = static_cast<const ScheduleModel*>(model);
        for (std::int32_t f = 0; f < table->FullListCountItems(); ++f) {
            const QString text = rows->cellText(*table->FullListItemAt(f), c).trimmed();
            QVERIFY2(
                cellTextNeed(table, text) <= width,
                qPrintable(
                    QStringLiteral("\"%1\" cut in \"%2\" (%3 px)").arg(text, label).arg(width)));
        }
    }
}

// Fails naming a Loan tab label shown narrower than its text, or a field the window cuts.
void verifyLoanTabReads(AmortivaWindow* w) {
    LoanInputBox* box = w->loanBox();
    for (TextControl* field : box->findChildren<TextControl*>()) {
        const QLabel* label = field->LabelView();
        if (!label->isVisible())
            continue;
        const int need = QFontMetrics(label->font()).horizontalAdvance(label->text());
        QVERIFY2(label->contentsRect().width() >= need,
                 qPrintable(QStringLiteral("\"%1\" in %2 px of %3")
                                .arg(label->text())
                                .arg(label->contentsRect().width())
                                .arg(need)));
        const QRect inWindow(field->mapTo(w, QPoint(0, 0)), field->size());
        QVERIFY2(w->rect().contains(inWindow),
                 qPrintable(QStringLiteral("\"%1\" outside the window").arg(label->text())));
    }
    const QPushButton* calculate = box->calculateButton();
    QVERIFY(calculate->width() >= calculate->sizeHint().width());
    QVERIFY(w->rect().contains(QRect(calculate->mapTo(w, QPoint(0, 0)), calculate->size())));
}

// Fails unless the summary shows every line whole without a scroll bar.
void verifySummaryShowsItsText(AmortivaWindow* w) {
    QPlainTextEdit* summary = w->loanBox()->infoView();
    QVERIFY(!summary->horizontalScrollBar()->isVisible());
    QVERIFY(!summary->verticalScrollBar()->isVisible());
    const QStringList lines = summary->toPlainText().split('\n');
    const QFontMetrics metrics(summary->font());
    const int margin = int(summary->document()->documentMargin());
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) + 2 * margin <= summary->viewport()->width(),
                 qPrintable(line));
    QTextCursor end(summary->document());
    end.movePosition(QTextCursor::End);
    QVERIFY(summary->cursorRect(end).bottom() < summary->viewport()->height());
    QVERIFY(w->rect().contains(QRect(summary->mapTo(w, QPoint(0, 0)), summary->size())));
}

} // namespace

Q_DECLARE_METATYPE(Fonts)

class WindowLayoutTest : public QObject {
    Q_OBJECT

private:
    AmortivaWindow* newWindow() {
        AmortivaWindow* w = openNewWindow();
        settle();
        return w;
    }
    // A century of monthly payments on a large loan from 01/22/2027: wide figures, late dates.
    AmortivaWindow* centuryLoan(const Fonts& fonts) {
        AmortivaWindow* w = newWindow();
        applyTableFont(w, fonts);
        LoanInputBox* box = w->loanBox();
        typeDate(box->loanStartDate(), CDate(12, 22, 2026).JulianDay());
        typeDate(box->paymentStartDate(), CDate(1, 22, 2027).JulianDay());
        enter(box->loanBalance(), "2500000");
        enter(box->annualRate(), "9.75");
        enter(box->numberOfPayments(), "1200");
        choose(w, code::MCca);
        return w;
    }
    static void addFonts() {
        QTest::addColumn<Fonts>("fonts");
        QTest::newRow("platform fonts") << Fonts{0};
        QTest::newRow("13 points") << Fonts{13};
    }

private slots:
    // A run given a font set (the general face, then the fixed-pitch one) checks that the
    // platform gives those faces, so that the run tests them.
    void theFontsAreTheOnesAskedFor() {
        const QStringList expected =
            QString::fromLocal8Bit(qgetenv("AMORTIVA_EXPECTED_FONTS")).split(u',');
        if (expected.size() != 2)
            QSKIP("The platform's own fonts");
        QCOMPARE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family(),
                 expected[0]);
        QCOMPARE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(),
                 expected[1]);
    }

    void cleanup() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<AmortivaWindow*>(t))
                w->Quit();
        settle();
        applyApplicationFont(Fonts{0});
    }

    void columnsShowHeadersAndACenturysFigures_data() { addFonts(); }
    void columnsShowHeadersAndACenturysFigures() {
        QFETCH(Fonts, fonts);
        applyApplicationFont(fonts);
        AmortivaWindow* w = centuryLoan(fonts);
        QCOMPARE(w->ScheduleItemCount(), 1200 + 100);
        const AmorTableItem* first = w->table()->FullListItemAt(1);
        QCOMPARE(QString::fromLatin1(first->cell(AmorTableItem::kDate)).trimmed(),
                 QString("01/22/2027"));
        verifyColumnsShowEverything(w);
        // Every width still holds at the smallest window, where the table scrolls instead.
        w->resize(w->minimumSize());
        settle();
        verifyColumnsShowEverything(w);
    }

    // Without a font of the user's, the schedule keeps the table's fixed-pitch font, in which the
    // padded figures line up digit for digit.
    // Under a dark desktop palette the labels on the light grey input area stay dark.
    void labelsReadUnderADarkPalette() {
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        AmortivaWindow* w = newWindow();
        const QLabel* label = w->loanBox()->loanBalance()->LabelView();
        const QColor text = label->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor ground = w->findChild<QWidget*>("BackView")->palette().color(QPalette::Window);
        QApplication::setPalette(before);
        QVERIFY2(qAbs(text.lightness() - ground.lightness()) > 128,
                 qPrintable(text.name() + " on " + ground.name()));
    }

    // The schedule follows the desktop's palette, light or dark: its ground, its figures and its
    // year rows read, a selected row stands out, the expand arrows show, and the row the
    // keyboard is on is framed.
    void theScheduleFollowsThePalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theScheduleFollowsThePalette() {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette colours = before;
            colours.setColor(QPalette::Window, QColor(40, 40, 40));
            colours.setColor(QPalette::WindowText, QColor(230, 230, 230));
            colours.setColor(QPalette::Base, QColor(30, 30, 30));
            colours.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
            colours.setColor(QPalette::Text, QColor(230, 230, 230));
            colours.setColor(QPalette::Button, QColor(50, 50, 50));
            colours.setColor(QPalette::ButtonText, QColor(230, 230, 230));
            colours.setColor(QPalette::Highlight, QColor(42, 130, 218));
            colours.setColor(QPalette::HighlightedText, Qt::white);
            QApplication::setPalette(colours);
        }
        AmortivaWindow* w = newWindow();
        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), "100000");
        enter(box->annualRate(), "7.5");
        enter(box->numberOfPayments(), "24");
        choose(w, code::MCca);
        AmortizeTableView* table = w->table();
        QTRY_VERIFY(table->CountItems() > 2);
        const QAbstractItemModel* model = table->model();
        const QModelIndex year = model->index(0, 0);
        const QModelIndex payment = model->index(0, 0, year);
        const QColor base = table->palette().color(QPalette::Base);
        QCOMPARE(base, QApplication::palette().color(QPalette::Base));
        auto contrast = [&base](const QColor& c) { return qAbs(c.lightness() - base.lightness()); };
        const QColor figures = payment.siblingAtColumn(6).data(Qt::ForegroundRole).value<QColor>();
        const QColor years = year.siblingAtColumn(6).data(Qt::ForegroundRole).value<QColor>();
        QVERIFY2(contrast(figures) > 150, qPrintable(figures.name() + " on " + base.name()));
        QVERIFY2(contrast(years) > 60, qPrintable(years.name() + " on " + base.name()));
        QVERIFY(!year.siblingAtColumn(6).data(Qt::BackgroundRole).isValid() ||
                year.siblingAtColumn(6).data(Qt::BackgroundRole).value<QColor>() == base);
        const QColor selected = table->palette().color(QPalette::Highlight);
        QVERIFY2(contrast(selected) > 30, qPrintable(selected.name() + " on " + base.name()));
        QVERIFY(qAbs(figures.lightness() - selected.lightness()) > 60);

        // The expander of a year row, drawn: pixels that stand apart from the ground.
        const QImage shot = table->viewport()->grab().toImage();
        const QRect row = table->visualRect(year.siblingAtColumn(2));
        const QRect expander = QRect(table->columnViewportPosition(0), row.top(),
                                     table->columnWidth(0), row.height()) &
                               shot.rect();
        QVERIFY(!expander.isEmpty());
        int marked = 0;
        for (int y = expander.top(); y <= expander.bottom(); ++y)
            for (int x = expander.left(); x <= expander.right(); ++x)
                marked += contrast(shot.pixelColor(x, y)) > 100;
        QVERIFY2(marked >= 4, qPrintable(QStringLiteral("%1 pixels of the arrow").arg(marked)));

        // Tab into the table: the keyboard's row is framed in a colour that reads on the ground.
        QWidget* previous = table->previousInFocusChain();
        while (previous && !(previous->focusPolicy() & Qt::TabFocus))
            previous = previous->previousInFocusChain();
        QVERIFY(previous);
        previous->setFocus(Qt::TabFocusReason);
        QTest::keyClick(previous, Qt::Key_Tab);
        QTRY_VERIFY(table->hasFocus());
        QVERIFY(table->currentIndex().isValid());
        const QImage focused = table->viewport()->grab().toImage();
        const QRect current = table->visualRect(table->currentIndex().siblingAtColumn(6));
        int framed = 0;
        for (int x = current.left(); x <= current.right(); ++x)
            framed += contrast(focused.pixelColor(x, current.top())) > 100;
        QApplication::setPalette(before);
        QVERIFY2(framed >= current.width() / 4,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(framed).arg(current.width())));
    }

    void aNewWindowsTableLinesUpItsFigures() {
        AmortivaWindow* w = newWindow();
        const QFont font = w->table()->font();
        QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
        const QFontMetrics metrics(font);
        QCOMPARE(metrics.horizontalAdvance("       1580.170"),
                 metrics.horizontalAdvance("     249773.997"));
    }

    void aNewTableFontResizesTheColumnsTheUserLeftAlone() {
        AmortivaWindow* w = centuryLoan(Fonts{0});
        AmortizeTableView* table = w->table();
        float widths[AmorTableItem::kColumns];
        table->GetColumnsWidth(widths, AmorTableItem::kColumns);
        // The user's own width for "Payment"; the document keeps the others as their standard.
        widths[6] = 140;
        table->SetColumnsWidth(widths, AmorTableItem::kColumns);
        const int dateBefore = table->header()->sectionSize(4);
        applyTableFont(w, Fonts{16});
        QVERIFY(table->header()->sectionSize(4) > dateBefore);
        QCOMPARE(table->ColumnAt(6)->Width(), 140.0f);
        float stored[AmorTableItem::kColumns];
        table->GetColumnsWidth(stored, AmorTableItem::kColumns);
        for (int c = 0; c < AmorTableItem::kColumns; ++c)
            QCOMPARE(stored[c], c == 6 ? 140.0f : AmortizeTableView::StandardWidth(c));
        table->ColumnAt(6)->SetFollowsFont(true);
        verifyColumnsShowEverything(w);
    }

    void theLastColumnFillsTheTable() {
        AmortivaWindow* w = newWindow();
        const QRect area = w->screen()->availableGeometry();
        w->resize(area.width() - 20, w->height());
        settle();
        AmortizeTableView* table = w->table();
        // Fewer columns than the window has room for.
        for (std::uint32_t cumulative : {code::AScp, code::ASci, code::AScu})
            table->SetColVisibility(cumulative);
        settle();
        QHeaderView* header = table->header();
        auto lastShown = [header] {
            for (int v = header->count() - 1; v >= 0; --v)
                if (!header->isSectionHidden(header->logicalIndex(v)))
                    return header->logicalIndex(v);
            return -1;
        };
        auto rightEdge = [header](int logical) {
            return header->sectionViewportPosition(logical) + header->sectionSize(logical);
        };
        const int last = lastShown();
        QCOMPARE(last, table->CountColumns() - 1);
        QCOMPARE(rightEdge(last), table->viewport()->width());
        const float ownWidth = table->ColumnAt(last)->Width();
        QVERIFY(header->sectionSize(last) > int(ownWidth));
        // A window resized by the user changes no document.
        w->SetLoanModified(false);
        w->resize(w->width() - 100, w->height());
        settle();
        QVERIFY(!w->LoanModified());
        QCOMPARE(rightEdge(last), table->viewport()->width());

        // Hidden, the last column gives way to the one before it, and keeps its own width.
        const std::int32_t all = table->GetColVisibility(table->CountColumns());
        table->SetColVisibility(all & ~(1 << last), table->CountColumns());
        settle();
        QCOMPARE(lastShown(), last - 1);
        QCOMPARE(rightEdge(last - 1), table->viewport()->width());
        QCOMPARE(table->ColumnAt(last)->Width(), ownWidth);
        table->SetColVisibility(all, table->CountColumns());
        settle();
        QCOMPARE(header->sectionSize(last - 1), int(table->ColumnAt(last - 1)->Width()));
        QCOMPARE(rightEdge(last), table->viewport()->width());
    }

    void loanTabLabelsFitInEveryState_data() {
        QTest::addColumn<std::uint32_t>("unknown");
        QTest::addColumn<bool>("autoCalculate");
        QTest::addColumn<bool>("refused");
        for (const UnknownChoice& u : unknownChoices()) {
            QTest::addRow("%s", u.label) << u.code << false << false;
            QTest::addRow("%s, Auto Calc", u.label) << u.code << true << false;
            QTest::addRow("%s, entries refused", u.label) << u.code << false << true;
        }
    }
    void loanTabLabelsFitInEveryState() {
        QFETCH(std::uint32_t, unknown);
        QFETCH(bool, autoCalculate);
        QFETCH(bool, refused);
        AmortivaWindow* w = newWindow();
        verifyLoanTabReads(w);
        choose(w, unknown);
        if (autoCalculate)
            choose(w, code::MCau);
        if (refused) {
            // Every entry that is not the unknown refused, each marked as such.
            for (NumberInputControl* field : w->loanBox()->findChildren<NumberInputControl*>())
                if (!field->lineEdit()->isReadOnly())
                    enter(field, "-1");
            for (QMessageBox* alert : w->findChildren<QMessageBox*>())
                alert->close();
        }
        settle();
        verifyLoanTabReads(w);
        verifySummaryShowsItsText(w);
        // Back to the payment: the label that was bold fits as well.
        choose(w, code::SUpa);
        verifyLoanTabReads(w);
        w->state().AutoCalculate = false;
    }

    void summaryShowsItsText_data() {
        QTest::addColumn<Fonts>("fonts");
        QTest::addColumn<bool>("series");
        QTest::addColumn<bool>("adjustable");
        QTest::newRow("platform fonts") << Fonts{0} << false << false;
        QTest::newRow("13 points") << Fonts{13} << false << false;
        // A payment series adds the lines of the plan, the longest of the summary.
        QTest::newRow("interest only") << Fonts{0} << true << false;
        QTest::newRow("interest only, 13 points") << Fonts{13} << true << false;
        // With an adjustable rate as well, the rate range spans two rates.
        QTest::newRow("interest only, adjustable") << Fonts{0} << true << true;
        QTest::newRow("interest only, adjustable, 13 points") << Fonts{13} << true << true;
    }
    void summaryShowsItsText() {
        QFETCH(Fonts, fonts);
        QFETCH(bool, series);
        QFETCH(bool, adjustable);
        applyApplicationFont(fonts);
        AmortivaWindow* w = centuryLoan(fonts);
        if (adjustable) {
            InterestInputBox* interest = w->tabView()->interestBox();
            w->tabView()->setCurrentWidget(interest);
            choosePattern(interest->patternField(), QStringLiteral("Adjustable"));
            enter(interest->initialChangePeriod(), "60");
            enter(interest->subsequentChangeInterval(), "12");
            enter(interest->maxInitialChange(), "2");
            enter(interest->maxSubsequentChange(), "1");
            enter(interest->rateCapFloor(), "5");
            w->tabView()->setCurrentWidget(w->tabView()->analysisBox());
            enter(w->tabView()->analysisBox()->indexChangePerAdjustment(), "0.25");
        }
        if (series) {
            PaymentInputBox* payment = w->tabView()->paymentBox();
            w->tabView()->setCurrentWidget(payment);
            choosePattern(payment->seriesField(), QStringLiteral("Interest Only"));
            enter(payment->numberOfPeriods(), "60");
            w->tabView()->setCurrentWidget(w->loanBox());
            choose(w, code::MCca);
            QVERIFY(w->loanBox()->infoView()->toPlainText().contains(
                "Interest Only, payments 1 to 60"));
        }
        if (adjustable)
            QVERIFY2(!w->loanBox()->infoView()->toPlainText().contains("9.750000 to 9.750000"),
                     qPrintable(w->loanBox()->infoView()->toPlainText()));
        verifySummaryShowsItsText(w);
        // Maximised as well: the tabs keep the room the summary asks for.
        w->showMaximized();
        settle();
        verifySummaryShowsItsText(w);
    }

    void aNewWindowShowsTheTabsTheStripAndFifteenRows_data() { addFonts(); }
    void aNewWindowShowsTheTabsTheStripAndFifteenRows() {
        QFETCH(Fonts, fonts);
        applyApplicationFont(fonts);
        AmortivaWindow* w = newWindow();
        QCOMPARE(w->minimumSize(), QSize(715, 300));
        QVERIFY(w->width() >= 715 && w->height() >= 300);
        QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
        const QRect central = w->centralWidget()->rect();
        for (QWidget* part :
             {static_cast<QWidget*>(w->tabView()), static_cast<QWidget*>(w->statusBox())}) {
            const QRect at(part->mapTo(w->centralWidget(), QPoint(0, 0)), part->size());
            QVERIFY2(central.contains(at), part->metaObject()->className());
            QVERIFY2(part->width() >= part->sizeHint().width() &&
                         part->height() >= part->sizeHint().height(),
                     part->metaObject()->className());
        }
        verifyLoanTabReads(w);

        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), "250000");
        enter(box->annualRate(), "6.5");
        enter(box->numberOfPayments(), "360");
        choose(w, code::MCca);
        AmortizeTableView* table = w->table();
        QVERIFY(table->CountItems() > 15);
        const QRect port = table->viewport()->rect();
        for (int v = 0; v < 15; ++v) {
            const QRect shown = table->visualRect(rowIndex(table, v));
            QVERIFY2(port.contains(shown), qPrintable(QStringLiteral("row %1").arg(v)));
        }
        verifySummaryShowsItsText(w);
    }

private:
    // The model index of visible row `v`, column 2.
    static QModelIndex rowIndex(const AmortizeTableView* table, int v) {
        const QAbstractItemModel* model = table->model();
        int seen = 0;
        for (int top = 0; top < model->rowCount(); ++top) {
            const QModelIndex year = model->index(top, 2);
            if (seen++ == v)
                return year;
            if (!table->isExpanded(model->index(top, 0)))
                continue;
            const QModelIndex parent = model->index(top, 0);
            for (int c = 0; c < model->rowCount(parent); ++c)
                if (seen++ == v)
                    return model->index(c, 2, parent);
        }
        return {};
    }
};

int main(int argc, char** argv) {
    // The default size is meant for a desktop screen, which the offscreen platform is told of.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" AMORTIVA_TEST_DATA_DIR "/screen-1600x1000.json");
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    WindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_WindowLayout.moc"
