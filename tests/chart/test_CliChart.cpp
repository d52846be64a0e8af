// amortiva-cli --chart run as its own process without any Qt platform chosen: the SVG with its
// titles, the PNG at the asked size, a document's charts, the refused names, sizes and targets,
// and a chart that cannot be written.
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <sys/stat.h>

#include "CliProcess.h"
#include "chart/LoanCharts.h"

using namespace amortiva;
using clitest::cli;
using clitest::Run;

namespace {

const QStringList kLoan = {"--amount",        "100000",    "--rate",       "7.5",
                           "--payments",      "360",       "--loan-start", "12/15/2023",
                           "--payment-start", "01/15/2024"};

} // namespace

class CliChartTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void svgHoldsTheTitles_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("titles");
        const QStringList common = {charttext::kBalanceTitle, charttext::kYearTitle,
                                    charttext::kDateAxis,     charttext::kBalanceAxis,
                                    charttext::kYearAxis,     charttext::kAmountAxis};
        QTest::newRow("plain") << QStringList{} << common;
        QTest::newRow("with a series and an adjustable rate")
            << QStringList{"--series",     "interest-only",     "--series-periods",
                           "60",           "--adjustable",      "--initial-change-period",
                           "60",           "--change-interval", "12",
                           "--rate-cap",   "5"}
            << common + QStringList{charttext::kPaymentAxis, charttext::kRateAxis};
    }
    void svgHoldsTheTitles() {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, titles);
        const QString file = dir_.filePath(QStringLiteral("loan.svg"));
        const Run r = cli(kLoan + extra + QStringList{"--chart", file});
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QVERIFY(r.out.contains("Points paid:")); // the summary goes on as before
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray svg = f.readAll();
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.contains("<svg"));
        QVERIFY(svg.contains("<title>loan</title>"));
        for (const QString& title : titles)
            QVERIFY2(svg.contains(">" + title.toUtf8() + "<"), qPrintable(title));
        // The years are the date axis's labels.
        QVERIFY(svg.contains(">2024<"));
        QVERIFY(svg.contains(">2051<"));
        QCOMPARE(svg.contains(">" + QByteArray(charttext::kRateAxis) + "<"), extra.size() > 0);
    }

    void pngHasTheAskedSize() {
        const QString file = dir_.filePath(QStringLiteral("loan.PNG"));
        const Run r = cli(kLoan + QStringList{"--chart", file, "--chart-size", "640x480"});
        QVERIFY2(r.status == 0, r.err.constData());
        QImage image;
        QVERIFY(image.load(file, "PNG"));
        QCOMPARE(image.size(), QSize(640, 480));
        // Drawn on white, with more than the background in it.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        int coloured = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                coloured += image.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(coloured > 500);
    }

    void documentsChartsTakeItsName() {
        const QString document = dir_.filePath(QStringLiteral("House.amortiva"));
        QCOMPARE(cli(kLoan + QStringList{"--save", document}).status, 0);
        const QString file = dir_.filePath(QStringLiteral("house-charts.svg"));
        const Run r = cli({document, "--chart", file, "--chart-size", "800X600"});
        QVERIFY2(r.status == 0, r.err.constData());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray svg = f.readAll();
        QVERIFY(svg.contains("<title>House.amortiva</title>"));
        QVERIFY(svg.contains("viewBox=\"0 0 800 600\""));
    }

    // A document's name is only text in the SVG, whatever characters it holds.
    void titleWithMarkupCharactersStaysText() {
        const QString document = dir_.filePath(QStringLiteral("a&<b>\"x.amortiva"));
        QCOMPARE(cli(kLoan + QStringList{"--save", document}).status, 0);
        const QString file = dir_.filePath(QStringLiteral("marked.svg"));
        const Run r = cli({document, "--chart", file});
        QVERIFY2(r.status == 0, r.err.constData());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QString title;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")
                title = xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(title, QStringLiteral("a&<b>\"x.amortiva"));
    }

    void badRequestsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("jpeg") << QStringList{"--chart", "c.jpg"} << "must end in .svg or .png";
        QTest::newRow("no suffix")
            << QStringList{"--chart", "charts"} << "must end in .svg or .png";
        QTest::newRow("suffix alone")
            << QStringList{"--chart", ".svg"} << "must end in .svg or .png";
        QTest::newRow("empty") << QStringList{"--chart", ""} << "the file name is empty";
        QTest::newRow("too small") << QStringList{"--chart", "c.svg", "--chart-size", "100x900"}
                                   << "is no size WxH with W and H from 200 to 4000 pixels";
        QTest::newRow("too large")
            << QStringList{"--chart", "c.svg", "--chart-size", "900x4001"} << "is no size WxH";
        QTest::newRow("no height")
            << QStringList{"--chart", "c.png", "--chart-size", "900x"} << "is no size WxH";
        QTest::newRow("words") << QStringList{"--chart", "c.png", "--chart-size", "big"}
                               << "is no size WxH";
        QTest::newRow("negative") << QStringList{"--chart", "c.png", "--chart-size", "-300x300"}
                                  << "is no size WxH";
        QTest::newRow("size alone")
            << QStringList{"--chart-size", "800x600"} << "--chart-size: needs --chart FILE";
        QTest::newRow("twice") << QStringList{"--chart", "a.svg", "--chart", "b.svg"}
                               << "--chart given twice";
    }
    void badRequestsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = cli(kLoan + args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    void chartOverTheDocumentBeingReadIsRefused() {
        const QString document = dir_.filePath(QStringLiteral("loan.svg"));
        QCOMPARE(cli(kLoan + QStringList{"--save", document}).status, 0);
        QFile f(document);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray stored = f.readAll();
        f.close();
        const Run r = cli({document, "--chart", document});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("is the document being read; writing there would replace it"),
                 r.err.constData());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), stored);
    }

    // An earlier file stays whole when the new one cannot be written; what was written first is
    // named.
    void unwritableChartFailsAndSaysWhatWasWritten() {
        const QString out = dir_.filePath(QStringLiteral("schedule.csv"));
        const QString chart = dir_.filePath(QStringLiteral("missing/c.svg"));
        const Run r = cli(kLoan + QStringList{"--format", "csv", "-o", out, "--chart", chart});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("cannot write " + chart.toUtf8() + ": "), r.err.constData());
        QVERIFY2(r.err.contains("written all the same: the output " + out.toUtf8()),
                 r.err.constData());
        QVERIFY(QFile::exists(out));
    }

    // A FIFO is written through, never replaced by a file.
    void chartIntoAFifoArrivesAndLeavesTheFifo() {
        const QString fifo = dir_.filePath(QStringLiteral("pipe.svg"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString received = dir_.filePath(QStringLiteral("received.svg"));
        QProcess reader;
        reader.setStandardOutputFile(received); // not a pipe of ours, which would fill up
        reader.start(QStringLiteral("cat"), {fifo});
        QVERIFY(reader.waitForStarted());
        const Run r = cli(kLoan + QStringList{"--chart", fifo});
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY(reader.waitForFinished(60000));
        QFile got(received);
        QVERIFY(got.open(QIODevice::ReadOnly));
        const QByteArray svg = got.readAll();
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.trimmed().endsWith("</svg>"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    void chartReplacesAnEarlierFileWhole() {
        const QString file = dir_.filePath(QStringLiteral("again.svg"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500000, 'x'));
        old.close();
        const Run r = cli(kLoan + QStringList{"--chart", file});
        QVERIFY2(r.status == 0, r.err.constData());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray svg = f.readAll();
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.trimmed().endsWith("</svg>"));
        QVERIFY(!svg.contains("xxxx"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir_.path())
                     .entryList({QStringLiteral(".again.svg*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(CliChartTest)
#include "test_CliChart.moc"
