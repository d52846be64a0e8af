// The loan report printed to PDF and read back: pagination and page ranges, the summary blocks,
// the page frame with its title, date and page numbers, positions in points, and runs that stop
// or cannot start delivering nothing.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPdfWriter>
#include <QtTest/QtTest>

#include <cstdio>
#include <ctime>

#include "PdfReader.h"
#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "print/LoanReport.h"
#include "print/PageSettings.h"
#include "print/PrintDestination.h"
#include "schedule/CellFormat.h"

using namespace amortiva;
using printtest::findWord;
using printtest::pdfPages;
using printtest::PdfWord;
using printtest::pdfWords;

namespace {

// A4 landscape with 10-point margins: the printable area is 822 x 575 points at (10, 10).
constexpr double kMargin = 10, kWidth = 842 - 2 * kMargin, kHeight = 595 - 2 * kMargin;

QPageLayout testLayout() {
    return defaultReportLayout(QPageSize(QPageSize::A4));
}

// Rows whose printed cells tell their index: "Pmt.#" is the index, every other cell "index:cell".
std::vector<AmorTableItem> numberedRows(int count) {
    std::vector<AmorTableItem> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < AmorTableItem::kCells; ++c) {
            if (c == AmorTableItem::kPaymentNumber)
                std::snprintf(rows[i].cells[c], AmorTableItem::kCellSize, "%d", i);
            else
                std::snprintf(rows[i].cells[c], AmorTableItem::kCellSize, "%d:%d", i, c);
        }
    return rows;
}

// A loan of 100 000 made 12/15/2023 with payments from 01/15/2024, solved for its payment and
// amortized as the window does; `choices` are menu choices applied first.
ReportData solvedLoan(const QList<std::uint32_t>& choices, double ratePercent, int payments,
                      double amount = 100000) {
    DocumentState doc(CDate(12, 1, 2023));
    for (std::uint32_t c : choices)
        doc.applyChoice(c);
    doc.enterDate(code::LSen, CDate(12, 15, 2023).JulianDay(), true);
    doc.enterDate(code::PSen, CDate(1, 15, 2024).JulianDay(), true);
    doc.enterNumber(code::NPen, payments);
    doc.enterNumber(code::ARen, ratePercent);
    doc.enterNumber(code::LBen, amount);
    MemoryLatch latch;
    AmortizeResult result = doc.amortize(true, latch);
    return ReportData{doc.loan, std::move(result.rows), QStringLiteral("Loan"), result.summary};
}

ReportData numberedReport(int rows, const QString& title = QStringLiteral("Numbered")) {
    return ReportData{::loan(), numberedRows(rows), title};
}

// Chart figures of a falling balance over `years` years of monthly payments from 2024.
LoanChartData fallingBalance(int years) {
    LoanChartData data;
    const int payments = years * 12;
    for (int k = 0; k < payments; ++k) {
        const double date = CDate(1 + k % 12, 15, 2024 + k / 12).JulianDay();
        data.balance.push_back({date, 100000.0 * (payments - 1 - k) / payments});
        if (k % 12 == 11)
            data.years.push_back({2024 + k / 12, date, 5000.0 - 100 * (k / 12), 3000});
    }
    return data;
}

// The row indices the schedule lines of a page show, in order.
QList<int> rowsOn(const QString& page) {
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\d+):2\\s"),
                                         QRegularExpression::MultilineOption);
    QList<int> rows;
    for (auto it = line.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == m.captured(2))
            rows.append(m.captured(1).toInt());
    }
    return rows;
}

QList<int> span(int first, int last) {
    QList<int> rows;
    for (int i = first; i <= last; ++i)
        rows.append(i);
    return rows;
}

// Stops the run once the job has spooled a number of pages.
class StoppingDestination : public PdfFileDestination {
public:
    StoppingDestination(const QString& path, int pages)
        : PdfFileDestination(path, testLayout(), QStringLiteral("Stopping")), pages_(pages) {}
    void watch(const LoanPrintJob* job) { job_ = job; }
    bool canContinue() const override {
        return job_->pagesSpooled() < pages_ && PdfFileDestination::canContinue();
    }

private:
    int pages_;
    const LoanPrintJob* job_ = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(QList<QList<int>>)

class LoanReportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString pdf_;

    PrintOutcome print(ReportData data, PageRange range = {}) {
        PdfFileDestination destination(pdf_, testLayout(), data.title);
        return printLoanReport(std::move(data), destination, range, QGuiApplication::font());
    }

    // The words of the whole report of `data` printed on pages of `layout`.
    std::vector<PdfWord> printedWords(ReportData data, const QPageLayout& layout) {
        {
            PdfFileDestination destination(pdf_, layout, data.title);
            if (!printLoanReport(std::move(data), destination, {}, QGuiApplication::font())
                     .printed)
                return {};
        }
        return pdfWords(pdf_);
    }

private slots:
    void init() {
        SKIP_WITHOUT_PDFTOTEXT();
        QVERIFY(dir_.isValid());
        pdf_ = dir_.filePath(QStringLiteral("report.pdf"));
        QFile::remove(pdf_);
    }

    void pagesHoldTheirRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Per printed page: its number, first row, last row.
        QTest::addColumn<QList<QList<int>>>("pages");
        QTest::newRow("36 rows on one page") << 36 << 1 << 0 << QList<QList<int>>{{1, 0, 35}};
        QTest::newRow("37 rows on two")
            << 37 << 1 << 0 << QList<QList<int>>{{1, 0, 35}, {2, 36, 36}};
        QTest::newRow("three pages numbered from 1")
            << 100 << 1 << 0 << QList<QList<int>>{{1, 0, 35}, {2, 36, 70}, {3, 71, 99}};
        QTest::newRow("pages 2 to 3 of 200 rows")
            << 200 << 2 << 3 << QList<QList<int>>{{2, 36, 70}, {3, 71, 105}};
        QTest::newRow("from page 5 to the end")
            << 200 << 5 << 0 << QList<QList<int>>{{5, 141, 175}, {6, 176, 199}};
        QTest::newRow("a last page beyond the schedule")
            << 50 << 1 << 9 << QList<QList<int>>{{1, 0, 35}, {2, 36, 49}};
        QTest::newRow("first page 0 counts as 1") << 20 << 0 << 1 << QList<QList<int>>{{1, 0, 19}};
    }
    void pagesHoldTheirRows() {
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<QList<int>>, pages);
        const PrintOutcome outcome = print(numberedReport(rows), PageRange{first, last});
        QVERIFY2(outcome.printed, qPrintable(outcome.error));

        const QStringList text = pdfPages(pdf_);
        QCOMPARE(text.size(), pages.size());
        for (int p = 0; p < pages.size(); ++p) {
            const int number = pages[p][0];
            QCOMPARE(rowsOn(text[p]), span(pages[p][1], pages[p][2]));
            QVERIFY2(text[p].contains(QStringLiteral("Page: %1").arg(number)), qPrintable(text[p]));
            QCOMPARE(text[p].contains(QLatin1String("Loan Balance:")), number == 1);
            QVERIFY(text[p].contains(QRegularExpression(QStringLiteral(
                "Pmt#\\s+Date\\s+Beg. Balance\\s+Payment\\s+Accrued Int.\\s+Interest "
                "Paid\\s+Principal Paid\\s+Interest Due\\s+Principal Due\\s+Ending "
                "Bal."))));
        }
    }

    // With charts, page 2 holds them and the schedule's later pages follow from page 3, each
    // with the rows it holds without charts.
    void chartsTakeThePageAfterTheSummary_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Per printed page: its number, first row, last row; no rows for the charts' page.
        QTest::addColumn<QList<QList<int>>>("pages");
        QTest::newRow("36 rows") << 36 << 1 << 0 << QList<QList<int>>{{1, 0, 35}, {2}};
        QTest::newRow("100 rows") << 100 << 1 << 0
                                  << QList<QList<int>>{{1, 0, 35}, {2}, {3, 36, 70}, {4, 71, 99}};
        QTest::newRow("the summary page alone") << 100 << 1 << 1 << QList<QList<int>>{{1, 0, 35}};
        QTest::newRow("the charts alone") << 100 << 2 << 2 << QList<QList<int>>{{2}};
        QTest::newRow("charts and the next")
            << 100 << 2 << 3 << QList<QList<int>>{{2}, {3, 36, 70}};
        QTest::newRow("from page 3 to the end")
            << 100 << 3 << 0 << QList<QList<int>>{{3, 36, 70}, {4, 71, 99}};
        QTest::newRow("the last page") << 200 << 7 << 7 << QList<QList<int>>{{7, 176, 199}};
    }
    void chartsTakeThePageAfterTheSummary() {
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<QList<int>>, pages);
        ReportData data = numberedReport(rows);
        data.charts = fallingBalance(10);
        QCOMPARE(LoanReport::pageCount(rows, true), LoanReport::pageCount(rows) + 1);
        const PrintOutcome outcome = print(std::move(data), PageRange{first, last});
        QVERIFY2(outcome.printed, qPrintable(outcome.error));

        const QStringList text = pdfPages(pdf_);
        QCOMPARE(text.size(), pages.size());
        for (int p = 0; p < pages.size(); ++p) {
            const int number = pages[p][0];
            QVERIFY2(text[p].contains(QStringLiteral("Page: %1").arg(number)), qPrintable(text[p]));
            const bool charts = pages[p].size() == 1;
            QCOMPARE(rowsOn(text[p]), charts ? QList<int>() : span(pages[p][1], pages[p][2]));
            for (const char* title : {"Balance over time", "Interest and principal per year"})
                QCOMPARE(text[p].contains(QLatin1String(title)), charts);
            if (charts)
                for (const char* axis : {"Date", "Balance", "Year", "Amount", "2024", "2033"})
                    QVERIFY2(text[p].contains(QLatin1String(axis)), axis);
        }
    }

    // The charts are drawn as lines and text, not as a picture.
    void chartsAreVectorDrawn() {
        const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        if (pdfimages.isEmpty())
            QSKIP("pdfimages (poppler-utils) is not installed");
        ReportData data = numberedReport(40);
        data.charts = fallingBalance(30);
        const PrintOutcome outcome = print(std::move(data), PageRange{2, 2});
        QVERIFY2(outcome.printed, qPrintable(outcome.error));
        QProcess p;
        p.start(pdfimages, {QStringLiteral("-list"), pdf_});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Only the two heading lines of the list: no image on the page.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').size(), 2);
        QVERIFY(QFileInfo(pdf_).size() > 5000);
    }

    // A report without rows, or charts without figures, has no charts' page.
    void noChartsPageWithoutASchedule() {
        ReportData data = numberedReport(0);
        data.charts = fallingBalance(3);
        QCOMPARE(LoanReport::pageCount(0, true), 1);
        PrintOutcome outcome = print(std::move(data));
        QVERIFY2(outcome.printed, qPrintable(outcome.error));
        QCOMPARE(pdfPages(pdf_).size(), 1);
        ReportData empty = numberedReport(40);
        empty.charts = LoanChartData{};
        outcome = print(std::move(empty));
        QVERIFY2(outcome.printed, qPrintable(outcome.error));
        QCOMPARE(pdfPages(pdf_).size(), 2);
    }

    void thirtyRowsPrintOnePageWithTheSummary() {
        // 27 monthly payments from January: 27 payment rows under 3 year rows.
        ReportData data = solvedLoan({}, 7.5, 27);
        QCOMPARE(data.rows.size(), std::size_t(30));
        const PrintOutcome outcome = print(std::move(data));
        QVERIFY2(outcome.printed, qPrintable(outcome.error));

        const QStringList text = pdfPages(pdf_);
        QCOMPARE(text.size(), 1);
        for (const char* label :
             {"Loan Balance:", "Number of Payments:", "Amortization Method:", "Loan Start Date:",
              "Payment Start Date:", "Loan End Date:", "Payment Frequency:", "Compound Frequency:",
              "Nominal Annual Rate:", "Effective Annual Rate:", "Periodic Rate:", "Daily Rate:"})
            QVERIFY2(text[0].contains(QLatin1String(label)), label);
        QVERIFY(
            text[0].contains(QRegularExpression(QStringLiteral("Loan Balance:\\s+100000.000"))));
        QVERIFY(
            text[0].contains(QRegularExpression(QStringLiteral("Number of Payments:\\s+27\\b"))));
        QVERIFY(
            text[0].contains(QRegularExpression(QStringLiteral("Loan Start Date:\\s+12/15/2023"))));
        QVERIFY(text[0].contains(
            QRegularExpression(QStringLiteral("Payment Start Date:\\s+01/15/2024"))));
        QVERIFY(
            text[0].contains(QRegularExpression(QStringLiteral("Loan End Date:\\s+03/15/2026"))));

        // Payment rows carry their number, year rows their year, each above its payments.
        static const QRegularExpression scheduleLine(
            QStringLiteral("^\\s*(\\d+)\\s+\\d\\d/\\d\\d/\\d{4}(\\s+-?\\d+\\.\\d{3}){8}\\s*$"),
            QRegularExpression::MultilineOption);
        QList<int> numbers;
        for (auto it = scheduleLine.globalMatch(text[0]); it.hasNext();)
            numbers.append(it.next().captured(1).toInt());
        QCOMPARE(numbers, QList<int>{2024} + span(1, 12) + QList<int>{2025} + span(13, 24) +
                              QList<int>{2026} + span(25, 27));
    }

    // The first page gives the payment and the totals, the same figures the summary shows.
    void summaryGivesThePaymentAndTheTotals_data() {
        QTest::addColumn<QList<std::uint32_t>>("choices");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("payments");
        QTest::newRow("actuarial") << QList<std::uint32_t>{} << 7.5 << 24;
        QTest::newRow("rule of 78, quarterly")
            << QList<std::uint32_t>{code::SM78, code::PAqu} << 11.25 << 40;
        QTest::newRow("U.S. rule, no interest") << QList<std::uint32_t>{code::SMsi} << 0.0 << 12;
    }
    void summaryGivesThePaymentAndTheTotals() {
        QFETCH(QList<std::uint32_t>, choices);
        QFETCH(double, rate);
        QFETCH(int, payments);
        ReportData data = solvedLoan(choices, rate, payments);
        // The figures as the Loan tab shows them: the solved payment and the summary's lines.
        const QString payment = QString::fromStdString(
                                    solvedValueText(*solvedValue(data.loan)))
                                    .trimmed();
        const QString summary =
            QString::fromStdString(summaryText(*data.summary, CDate(1, 1, 2024)));
        auto summaryValue = [&](const char* label) {
            const QRegularExpression line(QStringLiteral("^%1:\\s+(\\S+)").arg(label),
                                          QRegularExpression::MultilineOption);
            return line.match(summary).captured(1);
        };
        const QString totalPayments = summaryValue("Total payments");
        const QString totalInterest = summaryValue("Total interest");
        QVERIFY2(!totalPayments.isEmpty() && !totalInterest.isEmpty(), qPrintable(summary));

        QVERIFY(print(std::move(data)).printed);
        const QString page = pdfPages(pdf_).value(0);
        for (const auto& [label, value] :
             {std::pair{QStringLiteral("Periodic Payment:"), payment},
              std::pair{QStringLiteral("Total Payments:"), totalPayments},
              std::pair{QStringLiteral("Total Interest:"), totalInterest}})
            QVERIFY2(page.contains(QRegularExpression(label + QStringLiteral("\\s+") +
                                                      QRegularExpression::escape(value) +
                                                      QStringLiteral("\\s"))),
                     qPrintable(label + " " + value + "\n" + page));
    }

    // Without the summary's figures the totals' lines stand with their labels alone.
    void totalsUnknownAreLeftBlank() {
        ::loan l;
        l.PerPayment = 250;
        SummaryFigures failed;
        failed.scheduleKnown = false;
        failed.totalPayments = 1234;
        for (const std::optional<SummaryFigures>& summary :
             {std::optional<SummaryFigures>(), std::optional<SummaryFigures>(failed)}) {
            LoanReport report(l, {}, QGuiApplication::font(), summary);
            QVERIFY(report.view(2).text.endsWith(QLatin1String("\nTotal Payments:")));
            QVERIFY(report.view(3).text.endsWith(u'\n'));
            QVERIFY(report.view(5).text.endsWith(u'\n'));
            QVERIFY(report.view(1).text.endsWith(QLatin1String("\n250.000        ")));
        }
    }

    // Interest the payments did not cover and that joined the balance: a line under the loan's
    // terms with the total, after a payment series' line when there is one; none without it.
    void summaryNamesTheInterestCapitalized_data() {
        QTest::addColumn<int>("series");     // PaymentPlan::Series
        QTest::addColumn<double>("payment"); // 0: solved
        QTest::addColumn<QString>("total");  // "" for no line
        // 500 a month against 750 of interest and more: an ending balance of 103,126.897.
        QTest::newRow("payment below the interest") << 0 << 500.0 << "3126.897";
        // Three payments of every twelve skipped.
        QTest::newRow("skipped payments") << int(PaymentPlan::Series::SkipPayment) << 0.0 << "?";
        QTest::newRow("payments that cover it") << 0 << 0.0 << "";
    }
    void summaryNamesTheInterestCapitalized() {
        QFETCH(int, series);
        QFETCH(double, payment);
        QFETCH(QString, total);
        ::loan l(CDate(12, 15, 2023).JulianDay(), CDate(1, 15, 2024).JulianDay());
        const loan::kSolveType unknown = payment > 0 ? loan::kSolveFV : loan::kSolvePayment;
        l.set(100000, 0.09, payment > 0 ? 1 : 30, payment, unknown, 12, 12, 0, 365, 0);
        PaymentPlan plan;
        plan.series = PaymentPlan::Series(series);
        plan.makeCount = 9;
        plan.skipCount = 3;
        MemoryLatch latch;
        AmortizeResult result =
            amortizeLoan(l, {CDate(1, 15, 2024).JulianDay(), 0, 0, plan}, true, latch);
        QCOMPARE(int(result.status), int(SolveStatus::Solved));
        if (total == "?") {
            QVERIFY(result.summary.interestCapitalized > 1);
            total = QString::fromStdString(fixedText(result.summary.interestCapitalized, 3));
        }
        const PrintOutcome outcome = print(ReportData{result.loan, std::move(result.rows),
                                                      QStringLiteral("Loan"), result.summary});
        QVERIFY2(outcome.printed, qPrintable(outcome.error));
        const QString page = pdfPages(pdf_).value(0);
        if (total.isEmpty()) {
            QVERIFY2(!page.contains(QLatin1String("Capitalized")), qPrintable(page));
            return;
        }
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("Interest Capitalized:\\s+") +
                                                  QRegularExpression::escape(total) +
                                                  QStringLiteral("\\b"))),
                 qPrintable(page));
        QCOMPARE(page.contains(QLatin1String("Payment Series:")), series != 0);
    }

    // The boxed "Truth in Lending" line under the blocks: the summary's disclosure, "Irregular"
    // with a payment series; none without a summary.
    void truthInLendingLineGivesTheDisclosure_data() {
        QTest::addColumn<int>("series"); // PaymentPlan::Series
        QTest::newRow("plain") << int(PaymentPlan::Series::Regular);
        QTest::newRow("interest only") << int(PaymentPlan::Series::InterestOnly);
    }
    void truthInLendingLineGivesTheDisclosure() {
        QFETCH(int, series);
        ::loan l(CDate(12, 15, 2023).JulianDay(), CDate(1, 15, 2024).JulianDay());
        l.set(100000, 0.075, 30, 0, loan::kSolvePayment, 12, 12, 0, 365, 0);
        PaymentPlan plan;
        plan.series = PaymentPlan::Series(series);
        plan.numberOfPeriods = 60;
        ScheduleInputs in(CDate(1, 15, 2024).JulianDay(), 1.5, 0, plan);
        in.otherCharges = 800;
        MemoryLatch latch;
        AmortizeResult result = amortizeLoan(l, in, true, latch);
        QCOMPARE(int(result.status), int(SolveStatus::Solved));
        QVERIFY(result.summary.disclosure);
        const Disclosure d = *result.summary.disclosure;
        QVERIFY(print(ReportData{result.loan, std::move(result.rows), QStringLiteral("Loan"),
                                 result.summary})
                    .printed);
        const QString page = pdfPages(pdf_).value(0);
        const QString expected =
            QStringLiteral("Truth in Lending\\s+Annual Percentage Rate:\\s+%1\\s+Finance Charge:\\s+"
                           "%2\\s+Amount Financed:\\s+%3\\s+Total of Payments:\\s+%4")
                .arg(QRegularExpression::escape(QString::fromStdString(aprText(d))),
                     QString::fromStdString(fixedText(d.financeCharge, 3)),
                     QString::fromStdString(fixedText(d.amountFinanced, 3)),
                     QString::fromStdString(fixedText(d.totalOfPayments, 3)));
        QVERIFY2(page.contains(QRegularExpression(expected)), qPrintable(page));
        QCOMPARE(page.contains(QLatin1String("Irregular")), series != 0);
        QCOMPARE(fixedText(d.amountFinanced, 3), std::string("97700.000"));

        // Between the blocks and the headings, which stand where a report without it has them.
        const auto words = pdfWords(pdf_);
        const PdfWord* truth = findWord(words, 1, QStringLiteral("Truth"));
        const PdfWord* payment = findWord(words, 1, QStringLiteral("Payment:"));
        const PdfWord* heading = findWord(words, 1, QStringLiteral("Pmt#"));
        QVERIFY(truth && payment && heading);
        QVERIFY(truth->yMin > payment->yMax);
        QVERIFY(truth->yMax < heading->yMin);
        if (series == 0) {
            QVERIFY(print(numberedReport(40)).printed);
            const auto plain = pdfWords(pdf_);
            const PdfWord* plainHeading = findWord(plain, 1, QStringLiteral("Pmt#"));
            QVERIFY(plainHeading);
            QVERIFY(qAbs(plainHeading->yMin - heading->yMin) < 0.01);
            QVERIFY(!pdfPages(pdf_).value(0).contains(QLatin1String("Truth in Lending")));
        }
    }

    void summaryNamesTheLoansSettings_data() {
        QTest::addColumn<QList<std::uint32_t>>("choices");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("continuous compounding")
            << QList<std::uint32_t>{code::COco} << "Compound Frequency:\\s+Continuous\\b";
        QTest::newRow("daily payments")
            << QList<std::uint32_t>{code::PAda} << "Payment Frequency:\\s+Daily\\b";
        QTest::newRow("every four weeks")
            << QList<std::uint32_t>{code::PAfo} << "Payment Frequency:\\s+Every Four Weeks\\b";
        QTest::newRow("rule of 78")
            << QList<std::uint32_t>{code::SM78} << "Amortization Method:\\s+Rule of 78\\b";
        QTest::newRow("U.S. rule")
            << QList<std::uint32_t>{code::SMsi} << "Amortization Method:\\s+U\\.S\\. Rule\\b";
        QTest::newRow("7.5 % in six decimals")
            << QList<std::uint32_t>{} << "Nominal Annual Rate:\\s+7\\.500000\\b";
        QTest::newRow("periodic rate in percent")
            << QList<std::uint32_t>{} << "Periodic Rate:\\s+0\\.625000\\b";
    }
    void summaryNamesTheLoansSettings() {
        QFETCH(QList<std::uint32_t>, choices);
        QFETCH(QString, pattern);
        const PrintOutcome outcome = print(solvedLoan(choices, 7.5, 24));
        QVERIFY2(outcome.printed, qPrintable(outcome.error));
        const QStringList text = pdfPages(pdf_);
        QVERIFY(!text.isEmpty());
        QVERIFY2(text[0].contains(QRegularExpression(pattern)), qPrintable(text[0]));
    }

    void figuresThatShowAsZeroCarryNoSign() {
        ::loan l;
        l.PV = -0.0;
        l.NomAnRate = 0;
        l.EffAnRate = -1e-12;
        l.PerRate = -0.0;
        l.DailyRate = -4e-10;
        LoanReport report(l, {}, QGuiApplication::font());
        QVERIFY(report.view(1).text.startsWith(QLatin1String("0.000          \n")));
        QCOMPARE(report.view(5).text, QString("0.000000       \n0.000000       \n"
                                              "0.000000       \n0.000000       \n"));
    }

    void contentSitsInsideTheFrameAtItsPoints() {
        QVERIFY(print(numberedReport(37)).printed);
        const auto words = pdfWords(pdf_);
        const double left = kMargin + 7, top = kMargin + 25; // the content area's corner

        // Right-aligned views end at their right edge: the labels at 120, "Pmt#" at 40.
        const PdfWord* balance = findWord(words, 1, QStringLiteral("Balance:"));
        QVERIFY(balance);
        QVERIFY2(qAbs(balance->xMax - (left + 120)) < 1.5,
                 qPrintable(QString::number(balance->xMax)));
        const PdfWord* head1 = findWord(words, 1, QStringLiteral("Pmt#"));
        const PdfWord* head2 = findWord(words, 2, QStringLiteral("Pmt#"));
        QVERIFY(head1 && head2);
        QVERIFY(qAbs(head1->xMax - (left + 40)) < 1.5);
        QVERIFY(qAbs(head2->xMax - head1->xMax) < 0.01);

        // Headings at 72 under the summary on the first page, at the top of later ones; the
        // bodies 19 and 17 points below them.
        QVERIFY2(head2->yMin >= top && head2->yMin < top + 4,
                 qPrintable(QString::number(head2->yMin)));
        QVERIFY(qAbs(head1->yMin - head2->yMin - 72) < 0.01);
        const PdfWord* row0 = findWord(words, 1, QStringLiteral("0:2"));
        const PdfWord* row36 = findWord(words, 2, QStringLiteral("36:2"));
        QVERIFY(row0 && row36);
        QVERIFY(qAbs(row0->yMin - head1->yMin - 19) < 0.01);
        QVERIFY(qAbs(row36->yMin - head2->yMin - 17) < 0.01);

        // The bottom band: the date from 10 points in, the page number ending 10 points short
        // of the right edge, both on the baseline 6 points above the bottom.
        for (int page : {1, 2}) {
            const PdfWord* label = findWord(words, page, QStringLiteral("Page:"));
            QVERIFY(label);
            const PdfWord* number = label + 1;
            QCOMPARE(number->text, QString::number(page));
            QVERIFY(qAbs(number->xMax - (kMargin + kWidth - 10)) < 1.5);
            QVERIFY(number->yMax > kMargin + kHeight - 20 && number->yMax < kMargin + kHeight);
        }
        double dateLeft = 1e9;
        for (const PdfWord& w : words)
            if (w.page == 1 && w.yMin > kMargin + kHeight - 20)
                dateLeft = std::min(dateLeft, w.xMin);
        QVERIFY(qAbs(dateLeft - (kMargin + 10)) < 1.5);
    }

    // A page narrower than the report takes it laid out to its width at the same type size:
    // everything stays inside the content area, the last column ends where the area ends, and
    // the words are as tall as on the report's own landscape page.
    void reportFitsThePageWidth_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::addColumn<bool>("reflowed");
        QTest::newRow("A4 portrait") << QPageSize::A4 << QPageLayout::Portrait << true;
        QTest::newRow("Letter portrait") << QPageSize::Letter << QPageLayout::Portrait << true;
        QTest::newRow("A5 landscape") << QPageSize::A5 << QPageLayout::Landscape << true;
        QTest::newRow("A4 landscape") << QPageSize::A4 << QPageLayout::Landscape << false;
    }
    void reportFitsThePageWidth() {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        QFETCH(bool, reflowed);
        const QPageLayout layout(QPageSize(paper), orientation, QMarginsF(20, 20, 20, 20),
                                 QPageLayout::Point);
        const auto words = printedWords(solvedLoan({}, 7.5, 24), layout);
        const auto reference = printedWords(solvedLoan({}, 7.5, 24), testLayout());
        const double pageWidth = layout.fullRect(QPageLayout::Point).width();
        const double contentLeft = 20 + 7, contentRight = pageWidth - 20 - 7;
        // Everything inside the content area.
        for (const PdfWord& w : words)
            if (w.yMin > 20 + 25 && w.yMax < layout.fullRect(QPageLayout::Point).height() - 45)
                QVERIFY2(w.xMin >= contentLeft - 1 && w.xMax <= contentRight + 1,
                         qPrintable(w.text + " " + QString::number(w.xMax)));
        // "Ending Bal." ends at the report's right edge, or at the narrower area's.
        const PdfWord* bal = nullptr;
        for (std::size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i].page == 1 && words[i].text == "Ending" && words[i + 1].text == "Bal.")
                bal = &words[i + 1];
        QVERIFY(bal);
        const double right = reflowed ? contentRight : contentLeft + 745;
        QVERIFY2(qAbs(bal->xMax - right) < 2, qPrintable(QString::number(bal->xMax)));
        // The rates and the totals are all there.
        const QString text = pdfPages(pdf_).join(u'\n');
        for (const char* shown : {"Daily Rate:", "7.500000", "Total Interest:", "Periodic Payment:"})
            QVERIFY2(text.contains(QLatin1String(shown)), shown);
        // Not shrunk: headings, labels and figures as tall as on the landscape page.
        for (const char* word : {"Pmt#", "Balance:", "100000.000", "01/15/2024"}) {
            const PdfWord* here = findWord(words, 1, QLatin1String(word));
            const PdfWord* there = findWord(reference, 1, QLatin1String(word));
            QVERIFY2(here && there, word);
            QVERIFY2(qAbs((here->yMax - here->yMin) - (there->yMax - there->yMin)) < 0.05, word);
        }
    }

    // A portrait page holds more rows than a landscape one, on the first page and on the later
    // ones, and every row is printed once, in order, over fewer pages.
    void portraitPagesHoldMoreRows_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::newRow("A4") << QPageSize::A4;
        QTest::newRow("Letter") << QPageSize::Letter;
        QTest::newRow("Legal") << QPageSize::Legal;
    }
    void portraitPagesHoldMoreRows() {
        QFETCH(QPageSize::PageSizeId, paper);
        auto rowsPerPage = [&](QPageLayout::Orientation orientation) {
            const QPageLayout layout(QPageSize(paper), orientation, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Point);
            {
                PdfFileDestination destination(pdf_, layout, QStringLiteral("Rows"));
                const PrintOutcome outcome = printLoanReport(numberedReport(300), destination, {},
                                                             QGuiApplication::font());
                if (!outcome.printed)
                    return QList<QList<int>>();
            }
            QList<QList<int>> pages;
            for (const QString& page : pdfPages(pdf_))
                pages.append(rowsOn(page));
            return pages;
        };
        const QList<QList<int>> landscape = rowsPerPage(QPageLayout::Landscape);
        const QList<QList<int>> portrait = rowsPerPage(QPageLayout::Portrait);
        QVERIFY(landscape.size() >= 3 && portrait.size() >= 3);
        QCOMPARE(landscape[0].size(), 36);
        QCOMPARE(landscape[1].size(), 35);
        QVERIFY2(portrait[0].size() > landscape[0].size(),
                 qPrintable(QString::number(portrait[0].size())));
        QVERIFY2(portrait[1].size() > landscape[1].size(),
                 qPrintable(QString::number(portrait[1].size())));
        QVERIFY(portrait.size() < landscape.size());
        QList<int> all;
        for (const QList<int>& page : portrait)
            all += page;
        QCOMPARE(all, span(0, 299));
        // The report's page count is the one printed.
        const QPageLayout upright(QPageSize(paper), QPageLayout::Portrait,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Point);
        QCOMPARE(ReportLayout::forArea(LoanPrintJob::contentArea(upright).size()).pageCount(300),
                 portrait.size());
    }

    // A page as wide as the report but shorter than its rows need (wide margins, a low paper)
    // holds fewer of them: no row reaches into the bottom band, and none is lost.
    void shortPagesKeepTheRowsOffTheBand() {
        const QPageLayout low(QPageSize(QSizeF(842, 420), QPageSize::Point), QPageLayout::Portrait,
                              QMarginsF(10, 10, 10, 10), QPageLayout::Point);
        const auto words = printedWords(numberedReport(120), low);
        const double bandTop = 420 - 10 - 20;
        // The rows' cells ("row:cell") from the third column on, clear of the band's date.
        static const QRegularExpression cell(QStringLiteral("^\\d+:\\d+$"));
        int rowWords = 0;
        for (const PdfWord& w : words)
            if (cell.match(w.text).hasMatch() && w.xMin > kMargin + 7 + 105) {
                ++rowWords;
                QVERIFY2(w.yMax <= bandTop, qPrintable(w.text + " at " + QString::number(w.yMax)));
            }
        QVERIFY(rowWords >= 120);
        QList<int> all;
        for (const QString& page : pdfPages(pdf_))
            all += rowsOn(page);
        QCOMPARE(all, span(0, 119));
    }

    // The largest amounts an entry takes are wider than a column in the report's font: the
    // column's text is set smaller rather than cut at the column's left edge.
    void largeAmountsStayInsideTheirColumns() {
        SKIP_WITHOUT_PDFTOTEXT();
        QVERIFY(print(solvedLoan({}, 7.5, 24, 999999999999.0)).printed);
        const auto words = pdfWords(pdf_);
        int checked = 0;
        for (const QString& heading : {QStringLiteral("Balance"), QStringLiteral("Bal.")}) {
            const PdfWord* title = findWord(words, 1, heading);
            QVERIFY(title);
            const double right = title->xMax, left = right - 75;
            for (const PdfWord& w : words)
                if (w.page == 1 && w.yMin > title->yMax && qAbs(w.xMax - right) < 1.5 &&
                    w.text.contains(u'.')) {
                    QVERIFY2(w.xMin >= left - 0.5,
                             qPrintable(w.text + " starts at " + QString::number(w.xMin) +
                                        ", its column at " + QString::number(left)));
                    ++checked;
                }
        }
        QVERIFY(checked > 20);
        QVERIFY(pdfPages(pdf_).join(u'\n').contains("999999999999.000"));
    }

    void titleIsCentredAndShortenedToFit_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << QStringLiteral("Mortgage 2024.amortiva") << false;
        QString longTitle;
        for (int k = 0; longTitle.size() < 400; ++k)
            longTitle += QStringLiteral("Segment%1 ").arg(k);
        QTest::newRow("long") << longTitle.trimmed() << true;
    }
    void titleIsCentredAndShortenedToFit() {
        QFETCH(QString, title);
        QFETCH(bool, shortened);
        QVERIFY(print(numberedReport(40, title)).printed);
        const auto words = pdfWords(pdf_);
        for (int page : {1, 2}) {
            QStringList parts;
            double xMin = 1e9, xMax = 0;
            for (const PdfWord& w : words)
                if (w.page == page && w.yMax < kMargin + 20) {
                    parts << w.text;
                    xMin = std::min(xMin, w.xMin);
                    xMax = std::max(xMax, w.xMax);
                }
            const QString printed = parts.join(QLatin1Char(' '));
            QVERIFY2(title.startsWith(printed), qPrintable(printed));
            QCOMPARE(printed.size() < title.size(), shortened);
            QVERIFY(xMax - xMin <= kWidth - 20);
            if (shortened)
                QVERIFY(xMax - xMin > kWidth - 20 - 12); // no more than a character short
            QVERIFY2(qAbs((xMin + xMax) / 2 - (kMargin + kWidth / 2)) < 2,
                     qPrintable(QString::number((xMin + xMax) / 2)));
        }
    }

    // The bottom band's date is the locale's short date and time of the run.
    void dateLineShowsWhenTheRunStarted() {
        const std::time_t before = std::time(nullptr);
        QVERIFY(print(numberedReport(40)).printed);
        const std::time_t after = std::time(nullptr);
        QStringList expected;
        for (std::time_t t = before; t <= after; ++t)
            expected << QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::ShortFormat)
                            .simplified();
        static const QRegularExpression bottom(
            QStringLiteral("^\\s*(\\S.*\\S)\\s+Page: (\\d+)\\s*$"),
            QRegularExpression::MultilineOption);
        const QStringList text = pdfPages(pdf_);
        QCOMPARE(text.size(), 2);
        for (int p = 0; p < text.size(); ++p) {
            const QRegularExpressionMatch m = bottom.match(text[p]);
            QVERIFY2(m.hasMatch(), qPrintable(text[p]));
            QVERIFY2(expected.contains(m.captured(1).simplified()), qPrintable(m.captured(1)));
            QCOMPARE(m.captured(2).toInt(), p + 1);
        }
    }

    void dateFollowsTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // 12/24/2024 13:05 UTC (the tests run in UTC).
        QTest::newRow("United States") << "en_US" << "12/24/24 1:05 PM";
        QTest::newRow("Germany") << "de_DE" << "24.12.24 13:05";
        QTest::newRow("United Kingdom") << "en_GB" << "24/12/2024 13:05";
    }
    void dateFollowsTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const LoanPrintJob::BorderView border(QRectF(0, 0, 800, 500), QStringLiteral("x"),
                                              std::time_t(1735045500));
        QLocale::setDefault(before);
        // Some locales set the time's "PM" off with a narrow space.
        QCOMPARE(border.dateText().simplified().replace(QChar(0x202F), u' '), text);
    }

    void stoppedRunDeliversNothing_data() {
        QTest::addColumn<int>("stopAfterPages");
        QTest::newRow("before the first page") << 0;
        QTest::newRow("after the first page") << 1;
        QTest::newRow("after the second page") << 2;
    }
    void stoppedRunDeliversNothing() {
        QFETCH(int, stopAfterPages);
        {
            QFile old(pdf_);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier report");
        }
        LoanReport report(::loan(), numberedRows(120), QGuiApplication::font());
        int status = 0;
        {
            StoppingDestination destination(pdf_, stopAfterPages);
            LoanPrintJob job(QStringLiteral("Stopping"), destination);
            destination.watch(&job);
            status = report.Print(job, PageRange{});
        }
        QCOMPARE(status, -1);
        QFile old(pdf_);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an earlier report"));
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{"report.pdf"});
    }

    void runsThatCannotStartSayWhy_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "missing/report.pdf" << 1 << "Cannot write";
        QTest::newRow("page beyond the report") << "report.pdf" << 3 << "The report has 2 pages";
    }
    void runsThatCannotStartSayWhy() {
        QFETCH(QString, path);
        QFETCH(int, first);
        QFETCH(QString, reason);
        PdfFileDestination destination(dir_.filePath(path), testLayout(), QStringLiteral("x"));
        const PrintOutcome outcome = printLoanReport(numberedReport(40), destination,
                                                     PageRange{first, 0}, QGuiApplication::font());
        QVERIFY(!outcome.printed);
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QVERIFY(!QFile::exists(dir_.filePath(path)));
    }
};

QTEST_MAIN(LoanReportTest)
#include "test_LoanReport.moc"
