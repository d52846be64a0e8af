// Page settings as a document keeps them: a layout survives the trip through its message, and
// settings that make no sense (from a damaged or hostile document) give way to the fallback.
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

#include "print/PageSettings.h"

using namespace amortiva;

namespace {

void compareLayouts(const QPageLayout& actual, const QPageLayout& expected) {
    QCOMPARE(actual.pageSize().id(), expected.pageSize().id());
    const QSizeF a = actual.pageSize().size(QPageSize::Point);
    const QSizeF e = expected.pageSize().size(QPageSize::Point);
    QVERIFY(qAbs(a.width() - e.width()) < 0.01 && qAbs(a.height() - e.height()) < 0.01);
    QCOMPARE(actual.orientation(), expected.orientation());
    const QMarginsF am = actual.margins(QPageLayout::Point);
    const QMarginsF em = expected.margins(QPageLayout::Point);
    QVERIFY2(qAbs(am.left() - em.left()) < 0.01 && qAbs(am.top() - em.top()) < 0.01 &&
                 qAbs(am.right() - em.right()) < 0.01 && qAbs(am.bottom() - em.bottom()) < 0.01,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(am.left())
                            .arg(am.top())
                            .arg(am.right())
                            .arg(am.bottom())));
}

QPageLayout layout(const QPageSize& size, QPageLayout::Orientation o, QMarginsF m) {
    return QPageLayout(size, o, m, QPageLayout::Point);
}

const QPageLayout kFallback =
    layout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20));

} // namespace

class PageSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void layoutSurvivesItsMessage_data() {
        QTest::addColumn<QPageLayout>("layout");
        QTest::addColumn<QString>("printer");
        QTest::newRow("A4 landscape, no printer")
            << layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10))
            << QString();
        QTest::newRow("Legal portrait on a printer")
            << layout(QPageSize(QPageSize::Legal), QPageLayout::Portrait, QMarginsF(18, 36, 9, 72))
            << QStringLiteral("Office");
        QTest::newRow("custom paper") << layout(QPageSize(QSizeF(500, 700), QPageSize::Point),
                                                QPageLayout::Landscape, QMarginsF(5, 6, 7, 8))
                                      << QString();
    }
    void layoutSurvivesItsMessage() {
        QFETCH(QPageLayout, layout);
        QFETCH(QString, printer);
        const Message m = pageSettingsMessage(layout, printer);
        QCOMPARE(m.what, kPageSettingsCode);
        compareLayouts(pageLayoutFrom(m, kFallback), layout);
        QCOMPARE(printerNameFrom(m), printer);
        QCOMPARE(m.HasField("Printer"), !printer.isEmpty());
    }

    void unusableSettingsGiveWayToTheFallback_data() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QRectF>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRectF>("margins");
        QTest::addColumn<QPageLayout>("expected");
        const QRectF a4(0, 0, 595.276, 841.89);
        const QRectF fine(QPointF(12, 12), QPointF(12, 12));
        QTest::newRow("paper not a number")
            << QRectF(0, 0, nan, 800) << 0 << fine
            << layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                      QMarginsF(12, 12, 12, 12));
        QTest::newRow("paper a stamp") << QRectF(0, 0, 10, 10) << 1 << fine
                                       << layout(QPageSize(QPageSize::Letter),
                                                 QPageLayout::Landscape, QMarginsF(12, 12, 12, 12));
        QTest::newRow("paper a billboard")
            << QRectF(0, 0, 1e6, 1e6) << 1 << fine
            << layout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                      QMarginsF(12, 12, 12, 12));
        QTest::newRow("orientation unknown")
            << a4 << 7 << fine
            << layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12));
        QTest::newRow("negative margin")
            << a4 << 0 << QRectF(QPointF(-5, 12), QPointF(12, 12))
            << layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20));
        QTest::newRow("margins leave no page")
            << a4 << 1 << QRectF(QPointF(400, 12), QPointF(400, 12))
            << layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20));
        QTest::newRow("margins not numbers")
            << a4 << 0 << QRectF(QPointF(nan, nan), QPointF(nan, nan))
            << layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20));
    }
    void unusableSettingsGiveWayToTheFallback() {
        QFETCH(QRectF, paper);
        QFETCH(int, orientation);
        QFETCH(QRectF, margins);
        QFETCH(QPageLayout, expected);
        Message m(kPageSettingsCode);
        m.AddString("PaperName", QStringLiteral("Odd"));
        m.AddRect("PaperSize", paper);
        m.AddInt32("Orientation", orientation);
        m.AddRect("Margins", margins);
        compareLayouts(pageLayoutFrom(m, kFallback), expected);
    }

    void missingFieldsComeFromTheFallback() {
        compareLayouts(pageLayoutFrom(Message(kPageSettingsCode), kFallback), kFallback);
        Message wrongTypes(kPageSettingsCode);
        wrongTypes.AddInt32("PaperSize", 3);
        wrongTypes.AddString("Orientation", QStringLiteral("landscape"));
        wrongTypes.AddDouble("Margins", 1.0);
        wrongTypes.AddInt32("Printer", 1);
        compareLayouts(pageLayoutFrom(wrongTypes, kFallback), kFallback);
        QCOMPARE(printerNameFrom(wrongTypes), QString());
    }

    void reportNeedsRoomForItsFrame_data() {
        QTest::addColumn<QPageLayout>("page");
        QTest::addColumn<bool>("fills");
        const QMarginsF thin(10, 10, 10, 10);
        QTest::newRow("144 x 144")
            << layout(QPageSize(QSizeF(144, 144), QPageSize::Point), QPageLayout::Portrait, thin)
            << false;
        QTest::newRow("272 x 272")
            << layout(QPageSize(QSizeF(272, 272), QPageSize::Point), QPageLayout::Portrait, thin)
            << true;
        QTest::newRow("271 wide") << layout(QPageSize(QSizeF(271, 600), QPageSize::Point),
                                            QPageLayout::Portrait, thin)
                                  << false;
        QTest::newRow("A6 landscape, short")
            << layout(QPageSize(QPageSize::A6), QPageLayout::Landscape, QMarginsF(10, 30, 10, 30))
            << false;
        QTest::newRow("A6 portrait")
            << layout(QPageSize(QPageSize::A6), QPageLayout::Portrait, thin) << true;
        QTest::newRow("Letter default")
            << defaultReportLayout(QPageSize(QPageSize::Letter)) << true;
    }
    void reportNeedsRoomForItsFrame() {
        QFETCH(QPageLayout, page);
        QFETCH(bool, fills);
        const QString problem = reportPageProblem(page);
        QCOMPARE(problem.isEmpty(), fills);
        if (!fills)
            QVERIFY2(problem.endsWith("the report needs at least 252 x 252 points."),
                     qPrintable(problem));
    }

    void defaultLayoutFitsTheReport_data() {
        QTest::addColumn<QPageSize>("paper");
        QTest::newRow("A4") << QPageSize(QPageSize::A4);
        QTest::newRow("Letter") << QPageSize(QPageSize::Letter);
    }
    void defaultLayoutFitsTheReport() {
        // The report's columns end 752 points right of the printable area's left edge.
        QFETCH(QPageSize, paper);
        const QPageLayout l = defaultReportLayout(paper);
        QCOMPARE(l.orientation(), QPageLayout::Landscape);
        QVERIFY(l.paintRect(QPageLayout::Point).width() >= 752);
    }
};

QTEST_GUILESS_MAIN(PageSettingsTest)
#include "test_PageSettings.moc"
