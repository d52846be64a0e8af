// amortiva-cli --pdf run as its own process without any Qt platform chosen: the report it writes
// (pages, numbering, title, a document's page setup), the text outputs it leaves as they were,
// and the page ranges it refuses.
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "CliProcess.h"
#include "PdfReader.h"
#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"
#include "print/PageSettings.h"

using namespace amortiva;
using clitest::cli;
using clitest::Run;

namespace {

// A loan document of 34 monthly payments on 100 000 at 7.5 % from 01/15/2024 with the page
// settings `printConfig`.
bool writeLoanDocument(const QString& path, const Message& printConfig) {
    DocumentState state(CDate(12, 1, 2023));
    state.enterDate(code::LSen, CDate(12, 15, 2023).JulianDay(), true);
    state.enterDate(code::PSen, CDate(1, 15, 2024).JulianDay(), true);
    state.enterNumber(code::NPen, 34);
    state.enterNumber(code::ARen, 7.5);
    state.enterNumber(code::LBen, 100000);
    DocumentLayout layout;
    layout.printConfig = printConfig;
    QString error;
    if (!writeDocumentFile(path, documentMessage(state, layout), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

// A loan of 100 000 at 7.5 % with monthly payments from 01/15/2024: payments + one year row per
// calendar year.
QStringList loanOptions(int payments) {
    return {"--amount",     "100000",     "--rate",
            "7.5",          "--payments", QString::number(payments),
            "--loan-start", "12/15/2023", "--payment-start",
            "01/15/2024"};
}

} // namespace

class CliPdfTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void init() {
        SKIP_WITHOUT_PDFTOTEXT();
        QVERIFY(dir_.isValid());
    }

    // The rounding of the figures heads the report, a line across its blocks; exact figures
    // print no such line.
    void reportHeadsWithTheRounding_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("exact") << QStringList{} << QStringList{};
        QTest::newRow("statement")
            << QStringList{"--rounding", "statement"}
            << QStringList{"Payment Rounding:", "nearest 0.01",
                           "Interest Rounding:", "Accrual, Last Pmt.:", "periodic, adjust"};
        QTest::newRow("daily actual, level")
            << QStringList{"--rounding", "daily-actual",   "--round-interest",
                           "down",       "--last-payment", "level"}
            << QStringList{"Payment Rounding:", "down", "daily actual, level"};
    }
    void reportHeadsWithTheRounding() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, shown);
        const QString file = dir_.filePath(QStringLiteral("rounded.pdf"));
        const Run r = cli(loanOptions(34) + options + QStringList{"--pdf", file});
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QVERIFY(!pages.isEmpty());
        for (const QString& text : shown)
            QVERIFY2(pages[0].contains(text), qPrintable(text + "\n" + pages[0]));
        if (shown.isEmpty())
            QVERIFY(!pages[0].contains(QStringLiteral("Rounding")));
    }

    void reportHoldsTheAskedPages_data() {
        QTest::addColumn<int>("payments");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<QList<int>>("numbers"); // the page numbers printed
        // Page 2 holds the charts.
        QTest::newRow("34 payments, 37 rows") << 34 << QStringList{} << QList<int>{1, 2, 3};
        QTest::newRow("one page") << 34 << QStringList{"--pages", "2"} << QList<int>{2};
        QTest::newRow("pages 2 to 3 of 200 rows")
            << 184 << QStringList{"--pages", "2-3"} << QList<int>{2, 3};
    }
    void reportHoldsTheAskedPages() {
        QFETCH(int, payments);
        QFETCH(QStringList, range);
        QFETCH(QList<int>, numbers);
        const QString file = dir_.filePath(QStringLiteral("Mortgage report.pdf"));
        const Run r = cli(loanOptions(payments) + QStringList{"--pdf", file} + range);
        QVERIFY2(r.status == 0, r.err.constData());

        const QStringList pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), numbers.size());
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages[p].contains(QStringLiteral("Page: %1").arg(numbers[p])));
            QVERIFY(pages[p].contains(QLatin1String("Mortgage report")));
            QCOMPARE(pages[p].contains(QLatin1String("Loan Balance:")), numbers[p] == 1);
            QCOMPARE(pages[p].contains(QLatin1String("Balance over time")), numbers[p] == 2);
        }
        // The locale's paper in landscape.
        for (const QSizeF& size : printtest::pdfPageSizes(file))
            QVERIFY(size.width() > size.height());
    }

    // With an analysis the report ends with its page: both sides, the model's figures and the
    // chart of both balances; the page numbers before it stay as they were.
    void analysisEndsTheReport_data() {
        QTest::addColumn<QStringList>("analysis");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("texts"); // on the analysis page
        const QStringList extra{"--analysis", "extra-payment", "--extra", "1000"};
        const QStringList extraTexts{
            "Analysis: Extra Payment", "Interest saved", "Total extra paid",
            "Balance kept and new",    "Keep",           "New"};
        QTest::newRow("extra payment, whole report")
            << extra << QStringList{} << QList<int>{1, 2, 3, 4} << extraTexts;
        QTest::newRow("extra payment, its page alone")
            << extra << QStringList{"--pages", "4"} << QList<int>{4} << extraTexts;
        QTest::newRow("refinancing, the last two pages")
            << QStringList{"--analysis",     "refinance", "--new-rate",      "5",
                           "--new-payments", "34",        "--closing-costs", "500"}
            << QStringList{"--pages", "3-4"} << QList<int>{3, 4}
            << QStringList{"Analysis: Refinancing", "Simple break-even month", "Lifetime saving"};
    }
    void analysisEndsTheReport() {
        QFETCH(QStringList, analysis);
        QFETCH(QStringList, range);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, texts);
        const QString file = dir_.filePath(QStringLiteral("analysis.pdf"));
        const Run r = cli(loanOptions(34) + analysis + QStringList{"--pdf", file} + range);
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), numbers.size());
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages[p].contains(QStringLiteral("Page: %1").arg(numbers[p])));
            for (const QString& text : texts)
                QCOMPARE(pages[p].contains(text), numbers[p] == 4);
        }
        const Run beyond =
            cli(loanOptions(34) + analysis + QStringList{"--pdf", file, "--pages", "5"});
        QCOMPARE(beyond.status, 2);
        QVERIFY2(beyond.err.contains("the report has 4 pages"), beyond.err.constData());
    }

    // A consolidation's page sets the debts kept beside the new loan in its table of figures.
    void aConsolidationEndsTheReportWithItsTable() {
        const QString file = dir_.filePath(QStringLiteral("consolidation.pdf"));
        const Run r = cli({"--rate", "6", "--payments", "34", "--loan-start", "12/15/2023",
                           "--payment-start", "01/15/2024", "--analysis", "consolidate", "--debt",
                           "12000:22.9:350", "--debt", "5000:18:150", "--pdf", file});
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QVERIFY(pages.size() >= 2);
        for (const char* text :
             {"Analysis: Debt Consolidation", "Months to be debt-free", "Total paid",
              "New loan amount", "Cost saved", "17,000.000", "Balance kept and new"})
            QVERIFY2(pages.last().contains(QLatin1String(text)), text);
        QVERIFY(!pages[pages.size() - 2].contains(QStringLiteral("Debt Consolidation")));
    }

    void textOutputStaysAsItWas_data() {
        QTest::addColumn<QStringList>("format");
        QTest::newRow("summary") << QStringList{};
        QTest::newRow("csv") << QStringList{"--format", "csv"};
    }
    void textOutputStaysAsItWas() {
        QFETCH(QStringList, format);
        const Run plain = cli(loanOptions(34) + format);
        const Run printing = cli(loanOptions(34) + format +
                                 QStringList{"--pdf", dir_.filePath(QStringLiteral("r.pdf"))});
        QCOMPARE(plain.status, 0);
        QCOMPARE(printing.status, 0);
        QCOMPARE(printing.out, plain.out);
    }

    void documentBringsItsPageSetupAndName() {
        const QString document = dir_.filePath(QStringLiteral("House.amortiva"));
        QVERIFY(writeLoanDocument(
            document,
            pageSettingsMessage(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                            QMarginsF(20, 20, 20, 20), QPageLayout::Point),
                                QString())));

        const QString file = dir_.filePath(QStringLiteral("house.pdf"));
        const Run r = cli({document, "--pdf", file});
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QVERIFY(!pages.isEmpty());
        QVERIFY(pages[0].contains(QLatin1String("House.amortiva")));
        for (const QSizeF& size : printtest::pdfPageSizes(file)) {
            QVERIFY(qAbs(size.width() - 612) < 1);
            QVERIFY(qAbs(size.height() - 792) < 1);
        }
    }

    // The pages of a document set up in portrait are the portrait report's: its 37 rows fit the
    // first page, so the report has the summary's page and the charts' page, and --pages counts
    // them so.
    void portraitDocumentCountsItsOwnPages() {
        const QString document = dir_.filePath(QStringLiteral("Upright.amortiva"));
        QVERIFY(writeLoanDocument(
            document,
            pageSettingsMessage(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                            QMarginsF(10, 10, 10, 10), QPageLayout::Point),
                                QString())));
        const QString file = dir_.filePath(QStringLiteral("upright.pdf"));
        Run r = cli({document, "--pdf", file});
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QLatin1String("Loan Balance:")));
        QVERIFY(pages[1].contains(QLatin1String("Balance over time")));
        r = cli({document, "--pdf", dir_.filePath(QStringLiteral("none.pdf")), "--pages", "3"});
        QCOMPARE(r.status, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains("the report has 2 pages"), r.err.constData());
    }

    void aPageSetupTooSmallForTheReportIsRefused_data() {
        QTest::addColumn<QRectF>("paper");
        QTest::addColumn<QRectF>("margins");
        QTest::addColumn<QString>("leaves");
        const QRectF thin(QPointF(10, 10), QPointF(10, 10));
        QTest::newRow("card 144 x 144") << QRectF(0, 0, 144, 144) << thin << "124 x 124";
        QTest::newRow("index card, landscape") << QRectF(0, 0, 216, 360) << thin << "340 x 196";
        // Margins that leave too little give way to the default ones, with which the page fits.
        QTest::newRow("margins eat a letter page")
            << QRectF(0, 0, 612, 792) << QRectF(QPointF(300, 10), QPointF(300, 10)) << "";
    }
    void aPageSetupTooSmallForTheReportIsRefused() {
        QFETCH(QRectF, paper);
        QFETCH(QRectF, margins);
        QFETCH(QString, leaves);
        Message settings(kPageSettingsCode);
        settings.AddRect("PaperSize", paper);
        settings.AddInt32("Orientation", 1);
        settings.AddRect("Margins", margins);
        const QString document = dir_.filePath(QStringLiteral("small.amortiva"));
        QVERIFY(writeLoanDocument(document, settings));
        const QString file = dir_.filePath(QStringLiteral("small.pdf"));
        const Run r = cli({document, "--pdf", file});
        if (leaves.isEmpty()) {
            QVERIFY2(r.status == 0, r.err.constData());
            return;
        }
        QCOMPARE(r.status, 2);
        QCOMPARE(QString::fromUtf8(r.err),
                 QString("amortiva-cli: --pdf: the document's page setup is too small for the "
                         "report. The page leaves %1 points inside its margins; the report needs "
                         "at least 252 x 252 points.\n")
                     .arg(leaves));
        QVERIFY(!QFile::exists(file));
    }

    // A document whose page setup leaves the charts out prints without their page; its charts
    // page is where the schedule goes on otherwise.
    void documentsPageSetupCanLeaveTheChartsOut_data() {
        QTest::addColumn<bool>("charts");
        QTest::newRow("charts") << true;
        QTest::newRow("no charts") << false;
    }
    void documentsPageSetupCanLeaveTheChartsOut() {
        QFETCH(bool, charts);
        Message settings =
            pageSettingsMessage(defaultReportLayout(QPageSize(QPageSize::A4)), QString());
        setReportCharts(settings, charts);
        const QString document = dir_.filePath(QStringLiteral("Charts.amortiva"));
        QVERIFY(writeLoanDocument(document, settings));
        const QString file = dir_.filePath(QStringLiteral("charts.pdf"));
        const Run r = cli({document, "--pdf", file, "--pages", "2"});
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QLatin1String("Page: 2")));
        QCOMPARE(pages[0].contains(QLatin1String("Interest and principal per year")), charts);
        // Without the charts, page 2 is the rest of the schedule: its last payment, 34.
        QCOMPARE(pages[0].contains(QRegularExpression(QStringLiteral("^\\s*34\\s"),
                                                      QRegularExpression::MultilineOption)),
                 !charts);
    }

    void unusableRangesAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString pdf = QStringLiteral("--pdf");
        QTest::newRow("backwards")
            << QStringList{pdf, "refused.pdf", "--pages", "3-2"} << "--pages";
        QTest::newRow("page 0") << QStringList{pdf, "refused.pdf", "--pages", "0-2"} << "--pages";
        QTest::newRow("not a number")
            << QStringList{pdf, "refused.pdf", "--pages", "two"} << "--pages";
        QTest::newRow("beyond the report")
            << QStringList{pdf, "refused.pdf", "--pages", "4-5"} << "the report has 3 pages";
        QTest::newRow("without --pdf") << QStringList{"--pages", "1-2"} << "needs --pdf";
    }
    void unusableRangesAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QDir::setCurrent(dir_.path());
        const Run r = cli(loanOptions(34) + args);
        QCOMPARE(r.status, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("refused.pdf"))));
    }

    void reportShowsTheSolvedLoanAmount_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C locale") << QString();
        QTest::newRow("German locale") << QStringLiteral("de_DE.UTF-8");
    }
    void reportShowsTheSolvedLoanAmount() {
        // The loan amount is the unknown: the report's "Loan Balance:" is the amount the
        // schedule starts from, with "." as the decimal point whatever the locale.
        QFETCH(QString, locale);
        const QStringList terms = {"--solve", "amount",     "--rate", "7.5",          "--payment",
                                   "699.22",  "--payments", "360",    "--loan-start", "01/01/2024"};
        const Run summary = cli(terms, locale);
        QCOMPARE(summary.status, 0);
        const QString solved = QString::fromUtf8(summary.out.split('\n').first()).trimmed();
        QCOMPARE(solved, QStringLiteral("100000.785"));
        const QString file = dir_.filePath(QStringLiteral("r.pdf"));
        const Run r = cli(terms + QStringList{"--pdf", file}, locale);
        QVERIFY2(r.status == 0, r.err.constData());
        const QStringList pages = printtest::pdfPages(file);
        QVERIFY(!pages.isEmpty());
        // In the summary block, as the beginning balance of the first year row and payment, and
        // as the amount financed of the "Truth in Lending" line.
        QCOMPARE(pages[0].count(solved), 4);
        QVERIFY2(!pages[0].contains(QLatin1String("100625")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QLatin1String("7.500000")));
        QVERIFY(!pages[0].contains(QLatin1String("-0.000")));
    }

    // With a payment series and an adjustable rate the first page states the series, the range
    // of the payments and of the rates, as the summary does; the plain report has none of it.
    void reportStatesTheSeriesAndTheRanges() {
        const QStringList plans = {"--series",
                                   "interest-only",
                                   "--series-periods",
                                   "60",
                                   "--adjustable",
                                   "--initial-change-period",
                                   "60",
                                   "--change-interval",
                                   "12",
                                   "--max-initial-change",
                                   "2",
                                   "--max-change",
                                   "2",
                                   "--rate-cap",
                                   "5"};
        const Run summary = cli(loanOptions(360) + plans);
        QVERIFY2(summary.status == 0, summary.err.constData());
        QString lowest, highest;
        for (const QByteArray& line : summary.out.split('\n')) {
            if (line.startsWith("Lowest payment:"))
                lowest = QString::fromLatin1(line.mid(19)).trimmed();
            if (line.startsWith("Highest payment:"))
                highest = QString::fromLatin1(line.mid(19)).trimmed();
        }
        QCOMPARE(lowest, QStringLiteral("625.000")); // 100000 x 7.5 % / 12
        QVERIFY(!highest.isEmpty());

        const QString file = dir_.filePath(QStringLiteral("plans.pdf"));
        const Run r = cli(loanOptions(360) + plans + QStringList{"--pdf", file, "--pages", "1"});
        QVERIFY2(r.status == 0, r.err.constData());
        const QString page = printtest::pdfPages(file).value(0);
        for (const QString& text :
             {QStringLiteral("Payment Series:"), QStringLiteral("Interest Only, payments 1 to 60"),
              QStringLiteral("Payments:"), QStringLiteral("%1 to %2").arg(lowest, highest),
              QStringLiteral("Rate Range:"), QStringLiteral("7.500000 to 12.500000")})
            QVERIFY2(page.contains(text), qPrintable(text + " in\n" + page));

        const QString plainFile = dir_.filePath(QStringLiteral("plain.pdf"));
        QCOMPARE(cli(loanOptions(360) + QStringList{"--pdf", plainFile, "--pages", "1"}).status, 0);
        const QString plain = printtest::pdfPages(plainFile).value(0);
        QVERIFY(plain.contains(QLatin1String("Loan Balance:")));
        QVERIFY(!plain.contains(QLatin1String("Payment Series:")));
        QVERIFY(!plain.contains(QLatin1String("Rate Range:")));
    }

    // Qt's own complaint about the runtime folder is no business of the command line's user.
    void saysNothingOfTheRuntimeFolder_data() {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("unset") << QString();
        QTest::newRow("open to everyone") << QStringLiteral("/tmp");
    }
    void saysNothingOfTheRuntimeFolder() {
        QFETCH(QString, runtime);
        const QString file = dir_.filePath(QStringLiteral("quiet.pdf"));
        const QMap<QString, QString> env{{"XDG_CACHE_HOME", dir_.filePath("cache")}};
        const Run r = runtime.isEmpty()
                          ? cli(loanOptions(12) + QStringList{"--pdf", file}, QString(), env,
                                {"XDG_RUNTIME_DIR"})
                          : cli(loanOptions(12) + QStringList{"--pdf", file}, QString(),
                                QMap<QString, QString>{{"XDG_RUNTIME_DIR", runtime},
                                                       {"XDG_CACHE_HOME", dir_.filePath("cache")}});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QVERIFY(QFileInfo(file).size() > 0);
    }

    // A full disk, as a full device shows it: the cause, not that the writing was given up.
    void aFullDiskSaysSo() {
        QString full = dir_.filePath(QStringLiteral("full"));
        if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            full = QStringLiteral("/dev/full");
        const Run r = cli(loanOptions(34) + QStringList{"--pdf", full});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("No space left on device"), r.err.constData());
        QVERIFY2(!r.err.contains("canceled"), r.err.constData());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(full).constData(), &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    void unwritablePdfFails() {
        const Run r = cli(loanOptions(34) + QStringList{"--pdf", dir_.filePath("missing/r.pdf")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("the report was not printed"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(CliPdfTest)
#include "test_CliPdf.moc"
