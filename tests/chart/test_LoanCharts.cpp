// The loan charts against the schedule rows they come from: one balance point per payment and one
// bar per year row with the rows' own figures, the payment and the rate of a structured loan, the
// years' dates as ticks, the thinning of long lines, and the window's chart view: its palette,
// its fading for stale results and what the pointer shows.
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>

#include "chart/ChartData.h"
#include "chart/LoanChartView.h"
#include "chart/LoanCharts.h"
#include "schedule/ScheduleDriver.h"

using namespace amortiva;

namespace {

struct Schedule {
    AmortizeResult result;
    std::vector<RowValues> values;
    PaymentPlan payments;
    RatePlan rates;
    LoanChartData data() const {
        return loanChartData(values, result.annualRates, payments, rates);
    }
};

// 100 000 at 6 % made 01/10/2024, first payment one period later, `perYear` payments a year.
Schedule solved(long payments, int perYear, const PaymentPlan& p = {}, const RatePlan& r = {}) {
    const CDate start(1, 10, 2024);
    const CDate first = CDate(start).AddTimePeriod(perYear, 1);
    loan l(start.JulianDay(), first.JulianDay(), 365, loan::kActuarial);
    l.set(100000, 0.06, double(payments) / perYear, 0, loan::kSolveType(loan::kSolvePayment),
          perYear, perYear, 0, 365, loan::kActuarial);
    Schedule s;
    s.payments = p;
    s.rates = r;
    MemoryLatch latch;
    s.result = amortizeLoan(l, {first.JulianDay(), 0, 0, p, r}, true, latch, &s.values);
    return s;
}

PaymentPlan interestOnly(long periods) {
    PaymentPlan p;
    p.series = PaymentPlan::Series::InterestOnly;
    p.numberOfPeriods = periods;
    return p;
}

RatePlan fiveOne() {
    RatePlan r;
    r.adjustable = true;
    r.initialChangePeriod = 60;
    r.changeInterval = 12;
    r.maxInitialChange = r.maxSubsequentChange = 0.02;
    r.rateCapFloor = 0.05;
    return r;
}

template <class T> T* named(QChart* chart, const char* name) {
    for (QAbstractSeries* s : chart->series())
        if (s->objectName() == QLatin1String(name))
            return qobject_cast<T*>(s);
    for (QAbstractAxis* a : chart->axes())
        if (a->objectName() == QLatin1String(name))
            return qobject_cast<T*>(a);
    return nullptr;
}

bool isPaymentRow(const RowValues& v) {
    return !std::isnan(v[AmorTableItem::kPaymentNumber]);
}

} // namespace

class LoanChartsTest : public QObject {
    Q_OBJECT

private slots:
    void seriesHoldTheRowsFigures_data() {
        QTest::addColumn<long>("payments");
        QTest::addColumn<int>("perYear");
        QTest::addColumn<bool>("plan");
        QTest::newRow("monthly 360") << 360L << 12 << false;
        QTest::newRow("one payment") << 1L << 12 << false;
        QTest::newRow("daily 1000") << 1000L << 365 << false;
        QTest::newRow("interest-only with a 5/1 rate") << 360L << 12 << true;
    }
    void seriesHoldTheRowsFigures() {
        QFETCH(long, payments);
        QFETCH(int, perYear);
        QFETCH(bool, plan);
        const Schedule s = plan ? solved(payments, perYear, interestOnly(24), fiveOne())
                                : solved(payments, perYear);
        QCOMPARE(s.result.status, SolveStatus::Solved);
        const LoanChartData data = s.data();
        QCOMPARE(data.showsPlan, plan);

        std::unique_ptr<QChart> balance(makeBalanceChart(data, 0));
        std::unique_ptr<QChart> years(makeYearChart(data));
        auto* line = named<QLineSeries>(balance.get(), "BalanceSeries");
        QVERIFY(line);
        auto* payment = named<QLineSeries>(balance.get(), "PaymentSeries");
        auto* rate = named<QLineSeries>(balance.get(), "RateSeries");
        QCOMPARE(payment != nullptr, plan);
        QCOMPARE(rate != nullptr, plan);
        auto* bars = named<QStackedBarSeries>(years.get(), "YearSeries");
        QVERIFY(bars);
        QCOMPARE(bars->count(), 2);
        const QBarSet* interest = bars->barSets()[0];
        const QBarSet* principal = bars->barSets()[1];
        QCOMPARE(interest->label(), QStringLiteral("Interest"));
        QCOMPARE(principal->label(), QStringLiteral("Principal"));

        qsizetype paymentRow = 0, yearRow = 0;
        for (const RowValues& v : s.values) {
            if (isPaymentRow(v)) {
                QVERIFY(paymentRow < line->count());
                const QPointF p = line->at(paymentRow);
                QCOMPARE(p.x(), v[AmorTableItem::kDate]);
                QCOMPARE(p.y(), v[AmorTableItem::kEndingBalance]);
                if (plan) {
                    QCOMPARE(payment->at(paymentRow).y(), v[AmorTableItem::kPayment]);
                    QCOMPARE(rate->at(paymentRow).y(),
                             s.result.annualRates[std::size_t(paymentRow)] * 100);
                    QCOMPARE(rate->at(paymentRow).x(), v[AmorTableItem::kDate]);
                }
                ++paymentRow;
            } else {
                QVERIFY(yearRow < interest->count());
                QCOMPARE(interest->at(yearRow), v[AmorTableItem::kInterestPaid]);
                QCOMPARE(principal->at(yearRow), v[AmorTableItem::kPrincipalPaid]);
                ++yearRow;
            }
        }
        QCOMPARE(paymentRow, qsizetype(payments));
        QCOMPARE(line->count(), paymentRow);
        QCOMPARE(interest->count(), yearRow);
        QCOMPARE(principal->count(), yearRow);
        if (plan) {
            QCOMPARE(payment->count(), paymentRow);
            QCOMPARE(rate->count(), paymentRow);
            // The rate rises at the first change, the payment after the interest-only years.
            QVERIFY(rate->at(60).y() > rate->at(59).y());
            QVERIFY(payment->at(24).y() > payment->at(23).y());
        }
    }

    // The date axis marks years at their year rows' dates, labelled with the year.
    void dateTicksAreTheYearRowsDates() {
        const Schedule s = solved(360, 12);
        const LoanChartData data = s.data();
        std::unique_ptr<QChart> balance(makeBalanceChart(data, 0));
        auto* dates = named<QCategoryAxis>(balance.get(), "DateAxis");
        QVERIFY(dates);
        QVERIFY(dates->count() >= 8);
        for (const QString& label : dates->categoriesLabels()) {
            const double at = dates->endValue(label);
            bool found = false;
            for (const RowValues& v : s.values)
                if (!isPaymentRow(v) && v[AmorTableItem::kDate] == at)
                    found = QString::number(int(v[AmorTableItem::kYear])) == label;
            QVERIFY2(found, qPrintable(label));
        }
        QCOMPARE(dates->min(), data.balance.front().x);
        QCOMPARE(dates->max(), data.balance.back().x);
    }

    void yearLabelsKeepApart_data() {
        QTest::addColumn<int>("payments");
        QTest::addColumn<int>("perYear");
        // The last payment a month into a year of its own, right after the year before's.
        QTest::newRow("10 years monthly") << 120 << 12;
        QTest::newRow("5 years monthly") << 60 << 12;
        QTest::newRow("30 years monthly") << 360 << 12;
        QTest::newRow("4 years weekly") << 208 << 52;
    }
    // No two year labels stand nearer than half the labels' usual spacing, so that none runs
    // into the next ("2033" and "2034" a month apart read "20334").
    void yearLabelsKeepApart() {
        QFETCH(int, payments);
        QFETCH(int, perYear);
        const Schedule s = solved(payments, perYear);
        std::unique_ptr<QChart> balance(makeBalanceChart(s.data(), 0));
        auto* dates = named<QCategoryAxis>(balance.get(), "DateAxis");
        QVERIFY(dates);
        std::vector<double> gaps;
        double previous = dates->min();
        for (const QString& label : dates->categoriesLabels()) {
            if (previous > dates->min())
                gaps.push_back(dates->endValue(label) - previous);
            previous = dates->endValue(label);
        }
        QVERIFY(gaps.size() >= 3);
        std::vector<double> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        const double usual = sorted[sorted.size() / 2];
        for (double gap : gaps)
            QVERIFY2(gap >= usual / 2, qPrintable(QStringLiteral("%1 days against %2 usually")
                                                      .arg(gap)
                                                      .arg(usual)));
    }

    // A paid-off balance or a year's principal that is rounding dust below 0 (-2e-12, shown as
    // 0.000) draws no axis down to a negative figure.
    void roundingDustStretchesNoAxisBelowZero() {
        LoanChartData data;
        for (int k = 0; k < 24; ++k)
            data.balance.push_back({2460000.0 + 30 * k, k < 23 ? 60000.0 - 2600 * k : -2.07e-12});
        data.years = {{2025, 2460330.0, 4000, 30000}, {2026, 2460690.0, 1000, -1.4e-14}};
        std::unique_ptr<QChart> balance(makeBalanceChart(data, 0));
        std::unique_ptr<QChart> years(makeYearChart(data));
        auto* balances = named<QValueAxis>(balance.get(), "BalanceAxis");
        auto* amounts = named<QValueAxis>(years.get(), "AmountAxis");
        QVERIFY(balances && amounts);
        QCOMPARE(balances->min(), 0.0);
        QCOMPARE(amounts->min(), 0.0);
        // A balance that really goes below 0 keeps it in view.
        data.balance.back().y = -500;
        std::unique_ptr<QChart> below(makeBalanceChart(data, 0));
        QVERIFY(named<QValueAxis>(below.get(), "BalanceAxis")->min() <= -500);
    }

    void thinningKeepsEachColumnsEndsAndExtremes_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("columns");
        QTest::newRow("zigzag, 10 a column") << 1000 << 100;
        QTest::newRow("zigzag, uneven") << 36500 << 1366;
        QTest::newRow("fewer points than columns") << 50 << 100;
        QTest::newRow("one column") << 300 << 1;
    }
    void thinningKeepsEachColumnsEndsAndExtremes() {
        QFETCH(int, points);
        QFETCH(int, columns);
        std::vector<ChartPoint> line;
        for (int i = 0; i < points; ++i)
            line.push_back({double(i), std::sin(i * 0.7) * 100 + (i % 7) - i * 0.01});
        const std::vector<ChartPoint> kept = thinToColumns(line, columns);
        if (points <= columns) {
            QCOMPARE(kept.size(), line.size());
            return;
        }
        QVERIFY(kept.size() <= std::size_t(columns) * 4);
        QCOMPARE(kept.front().x, line.front().x);
        QCOMPARE(kept.back().x, line.back().x);
        for (std::size_t k = 1; k < kept.size(); ++k)
            QVERIFY(kept[k].x > kept[k - 1].x);
        // Per column: its first, last, lowest and highest point are all kept.
        const double span = line.back().x - line.front().x;
        auto columnOf = [&](double x) {
            return std::min(int((x - line.front().x) / span * columns), columns - 1);
        };
        auto keptHas = [&](const ChartPoint& p) {
            return std::any_of(kept.begin(), kept.end(),
                               [&](const ChartPoint& q) { return q.x == p.x && q.y == p.y; });
        };
        for (int c = 0; c < columns; ++c) {
            std::vector<ChartPoint> in;
            for (const ChartPoint& p : line)
                if (columnOf(p.x) == c)
                    in.push_back(p);
            if (in.empty())
                continue;
            const auto [low, high] = std::minmax_element(
                in.begin(), in.end(),
                [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
            for (const ChartPoint& p : {in.front(), in.back(), *low, *high})
                QVERIFY2(keptHas(p), qPrintable(QStringLiteral("column %1").arg(c)));
        }
    }

    // Bars of a schedule of many years, narrower than a pixel, are still drawn in their colours.
    void barsOfManyYearsStayVisible_data() {
        QTest::addColumn<int>("years");
        QTest::newRow("30 years") << 30;
        QTest::newRow("2000 years") << 2000;
    }
    void barsOfManyYearsStayVisible() {
        QFETCH(int, years);
        LoanChartData data;
        for (int y = 0; y < years; ++y) {
            const double date = CDate(12, 1, 1000 + y).JulianDay();
            data.balance.push_back({date, 100000.0 * (years - y) / years});
            data.years.push_back({1000 + y, date, 5000, 5000});
        }
        QImage image;
        QVERIFY(image.loadFromData(
            loanChartImage(data, QSize(800, 600), ChartImageFormat::Png, QStringLiteral("t")),
            "PNG"));
        const ChartColors colors = ChartColors::paper();
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   120;
        };
        int interest = 0, principal = 0;
        for (int y = image.height() / 2; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                interest += near(c, colors.interest);
                principal += near(c, colors.principal);
            }
        // The bars fill much of the lower chart's plot, half of each colour.
        QVERIFY2(interest > 20000, qPrintable(QString::number(interest)));
        QVERIFY2(principal > 20000, qPrintable(QString::number(principal)));
    }

    void viewFollowsThePalette() {
        LoanChartView view;
        view.resize(800, 600);
        view.setData(solved(120, 12).data());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        view.setPalette(dark);
        QCOMPARE(view.balanceChart()->backgroundBrush().color(), QColor(30, 30, 30));
        QCOMPARE(view.yearChart()->titleBrush().color(), QColor(230, 230, 230));
        QPalette light;
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
        view.setPalette(light);
        QCOMPARE(view.balanceChart()->backgroundBrush().color(), QColor(Qt::white));
        QCOMPARE(view.balanceChart()->titleBrush().color(), QColor(Qt::black));
        // Rebuilt charts keep following it.
        view.setData(solved(24, 12).data());
        QCOMPARE(view.yearChart()->backgroundBrush().color(), QColor(Qt::white));
    }

    void staleResultsFade() {
        LoanChartView view;
        view.resize(800, 600);
        view.setData(solved(120, 12).data());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* line = named<QLineSeries>(view.balanceChart(), "BalanceSeries");
        const QColor fresh = line->pen().color();
        const QColor title = view.yearChart()->titleBrush().color();
        view.setStale(true);
        QVERIFY(view.isStale());
        QVERIFY(line->pen().color() != fresh);
        QVERIFY(view.yearChart()->titleBrush().color() != title);
        // Charts built while stale fade too.
        view.setData(solved(24, 12).data());
        QVERIFY(named<QLineSeries>(view.balanceChart(), "BalanceSeries")->pen().color() != fresh);
        view.setStale(false);
        QCOMPARE(named<QLineSeries>(view.balanceChart(), "BalanceSeries")->pen().color(), fresh);
        QCOMPARE(view.yearChart()->titleBrush().color(), title);
    }

    // The charts are built only once they are shown, from the figures handed over last.
    void hiddenViewBuildsOnShow() {
        LoanChartView view;
        view.setData(solved(120, 12).data());
        view.setData(solved(36, 12).data());
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* line = named<QLineSeries>(view.balanceView()->chart(), "BalanceSeries");
        QVERIFY(line);
        QCOMPARE(line->count(), 36);
    }

    void pointerShowsTheFiguresUnderIt() {
        LoanChartView view;
        view.resize(900, 700);
        const Schedule s = solved(360, 12, interestOnly(24), fiveOne());
        view.setData(s.data());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QChart* chart = view.balanceChart();
        auto* line = named<QLineSeries>(chart, "BalanceSeries");
        QTRY_VERIFY(chart->plotArea().width() > 100);
        // Payment 100 and the 11th year.
        const LoanChartData& data = view.data();
        const QPointF at =
            chart->mapToPosition(QPointF(data.balance[99].x, data.balance[99].y), line);
        const QPoint pos = view.balanceView()->mapFromScene(chart->mapToScene(at));
        const QString text = view.toolTipAt(view.balanceView(), pos);
        QVERIFY2(text.startsWith(QStringLiteral("Payment 100, ")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString("Ending balance: " +
                                                      std::to_string(int(data.balance[99].y)))),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Annual rate: ")), qPrintable(text));
        // Outside the plot: nothing.
        QVERIFY(view.toolTipAt(view.balanceView(), QPoint(1, 1)).isEmpty());

        QChart* bars = view.yearChart();
        auto* series = named<QStackedBarSeries>(bars, "YearSeries");
        const QPointF bar = bars->mapToPosition(QPointF(10, data.years[10].interest / 2), series);
        const QPoint barPos = view.yearView()->mapFromScene(bars->mapToScene(bar));
        const QString barText = view.toolTipAt(view.yearView(), barPos);
        QVERIFY2(barText.startsWith(QString::number(data.years[10].year) + u'\n'),
                 qPrintable(barText));
        QVERIFY2(barText.contains(QStringLiteral("Interest: ")), qPrintable(barText));

        // Moving the pointer there shows it as the tooltip.
        QTest::mouseMove(view.balanceView()->viewport(), pos);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
    }

    // Every text of the charts is locale-free: a comma-decimal locale changes no figure.
    void toolTipFiguresUseThePoint() {
        const LoanChartData data = solved(12, 12).data();
        const QString text = balanceToolTip(data, data.balance[0].x);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("balance: \\d+\\.\\d{3}$"))),
                 qPrintable(text));
        QCOMPARE(yearToolTip(data, -3).section(u'\n', 0, 0), QStringLiteral("2024"));
        QVERIFY(balanceToolTip(LoanChartData{}, 0).isEmpty());
        QVERIFY(yearToolTip(LoanChartData{}, 0).isEmpty());
    }
};

QTEST_MAIN(LoanChartsTest)
#include "test_LoanCharts.moc"
