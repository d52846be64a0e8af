// Window > Tile and Cascade with several document windows on a 1600 by 1000 offscreen screen:
// tiled windows do not overlap and together fill the available screen; where the cells would be
// smaller than a window may be, the windows are cascaded instead.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtTest/QtTest>

#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "window/AmortivaWindow.h"

namespace {

const QRect kScreen(0, 0, 1600, 1000);
const QSize kLeast(715, 300);

// Frames that do not overlap, lie inside `area` and together cover it.
void checkTiling(const QList<QRect>& frames, const QRect& area) {
    qint64 covered = 0;
    for (int i = 0; i < frames.size(); ++i) {
        QVERIFY2(area.contains(frames[i]), qPrintable(QString::number(i)));
        covered += qint64(frames[i].width()) * frames[i].height();
        for (int j = i + 1; j < frames.size(); ++j)
            QVERIFY2(!frames[i].intersects(frames[j]),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    QCOMPARE(covered, qint64(area.width()) * area.height());
}

} // namespace

class TilingTest : public QObject {
    Q_OBJECT

    QList<AmortivaWindow*> open(int count) {
        QList<AmortivaWindow*> windows;
        for (int k = 0; k < count; ++k) {
            AmortivaWindow* w = AmortivaApp::instance()->OpenNewDocument();
            (void)QTest::qWaitForWindowExposed(w);
            windows << w;
        }
        return windows;
    }

private slots:
    void cleanup() {
        for (AmortivaWindow* w : AmortivaWindow::OpenWindows())
            w->Quit();
        QCoreApplication::processEvents();
    }

    void framesFillTheAreaWithoutOverlap_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QRect>>("expected");
        // Three windows: two above each other in the first column, the third beside them.
        QTest::newRow("3 on 1600x1000")
            << 3 << kScreen
            << QList<QRect>{{0, 0, 800, 500}, {0, 500, 800, 500}, {800, 0, 800, 1000}};
        QTest::newRow("1 on 1600x1000") << 1 << kScreen << QList<QRect>{kScreen};
        QTest::newRow("2 on 1600x1000")
            << 2 << kScreen << QList<QRect>{{0, 0, 800, 1000}, {800, 0, 800, 1000}};
        QTest::newRow("4 on 1600x1000")
            << 4 << kScreen
            << QList<QRect>{{0, 0, 800, 500}, {0, 500, 800, 500}, {800, 0, 800, 500},
                            {800, 500, 800, 500}};
        // Three columns would be narrower than a window may be: two columns of three and two.
        QTest::newRow("5 on 1600x1000")
            << 5 << kScreen
            << QList<QRect>{{0, 0, 800, 333},   {0, 333, 800, 333}, {0, 666, 800, 334},
                            {800, 0, 800, 500}, {800, 500, 800, 500}};
        // A portrait screen stands the windows in rows; two side by side would be too narrow.
        // Odd sizes leave no pixel out.
        QTest::newRow("3 on portrait")
            << 3 << QRect(10, 20, 1001, 1601)
            << QList<QRect>{{10, 20, 1001, 533}, {10, 553, 1001, 534}, {10, 1087, 1001, 534}};
        QTest::newRow("3 on a wide portrait")
            << 3 << QRect(0, 0, 1500, 1601)
            << QList<QRect>{{0, 0, 750, 800}, {750, 0, 750, 800}, {0, 800, 1500, 801}};
    }
    void framesFillTheAreaWithoutOverlap() {
        QFETCH(int, count);
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, expected);
        const std::vector<QRect> frames = TileFrames(count, area, kLeast);
        const QList<QRect> got(frames.begin(), frames.end());
        QCOMPARE(got, expected);
        checkTiling(got, area);
        for (const QRect& f : got)
            QVERIFY(f.width() >= kLeast.width() && f.height() >= kLeast.height());
    }

    void noFramesWhenTheWindowsCannotBeThatSmall() {
        QVERIFY(TileFrames(8, kScreen, kLeast).empty());
        QVERIFY(TileFrames(2, QRect(0, 0, 700, 700), kLeast).empty());
        QVERIFY(TileFrames(0, kScreen, kLeast).empty());
    }

    // The case of the report: three windows on 1600 by 1000 overlapped and left parts of the
    // screen empty. A hidden window of the application takes no cell.
    void tiledWindowsFillTheScreenWithoutOverlap() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen);
        const QList<AmortivaWindow*> windows = open(3);
        windows[1]->showMaximized();
        QWidget hidden;
        Q_UNUSED(hidden);
        windows[0]->action(amortiva::code::MWti)->trigger();
        QCoreApplication::processEvents();
        QList<QRect> frames;
        for (AmortivaWindow* w : windows) {
            QVERIFY(!w->isMaximized());
            frames << w->frameGeometry();
        }
        checkTiling(frames, QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(frames[2], QRect(800, 0, 800, 1000));
    }

    // Cascade after Tile, or after the user resized a window, gives every window the size a new
    // one opens with again.
    void cascadeAfterTileRestoresTheStandardSize() {
        const QList<AmortivaWindow*> windows = open(3);
        const QSize standard = windows[0]->size();
        windows[0]->action(amortiva::code::MWti)->trigger();
        QCoreApplication::processEvents();
        QVERIFY(windows[2]->size() != standard);
        windows[0]->resize(standard + QSize(40, 30));
        windows[0]->action(amortiva::code::MWca)->trigger();
        QCoreApplication::processEvents();
        for (int k = 0; k < windows.size(); ++k) {
            QCOMPARE(windows[k]->size(), standard);
            QCOMPARE(windows[k]->pos(), QPoint(10 + 20 * k, 30 + 20 * k));
        }
    }

    void windowsTooManyForTheScreenAreCascaded() {
        const QList<AmortivaWindow*> windows = open(8);
        AmortivaApp::instance()->TileWindows();
        QCoreApplication::processEvents();
        for (int k = 0; k < windows.size(); ++k) {
            QCOMPARE(windows[k]->pos(), QPoint(10 + 20 * k, 30 + 20 * k));
            QVERIFY(windows[k]->width() >= 715 && windows[k]->height() >= 300);
        }
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QStandardPaths::setTestModeEnabled(true);
    // The offscreen platform with one screen of the size in question.
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"tiling","x":0,"y":0,"width":1600,"height":1000,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})") < 0)
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TilingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Tiling.moc"
