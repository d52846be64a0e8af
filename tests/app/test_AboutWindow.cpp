// The about window: its frame on the main screen, its picture (a GIF under a .jpg name, decoded
// by its content), closing on a click, one new window per request, an empty window without the
// picture.
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtTest/QtTest>

#include "app/AboutWindow.h"
#include "app/AmortivaApp.h"

using amortiva::AboutWindow;
using amortiva::AboutWindowView;

namespace {

QList<AboutWindow*> aboutWindows() {
    QList<AboutWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<AboutWindow*>(w); about && about->isVisible())
            found.append(about);
    return found;
}

// The window the request opened: the one that was not there before.
AboutWindow* requestAbout() {
    const QList<AboutWindow*> before = aboutWindows();
    AmortivaApp::instance()->AboutRequested();
    for (AboutWindow* w : aboutWindows())
        if (!before.contains(w))
            return w;
    return nullptr;
}

QImage decodedResource() {
    QImageReader reader(QStringLiteral(":/aboutbox.jpg"));
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        AboutWindowView::setPictureResource(QStringLiteral(":/aboutbox.jpg"));
        for (AboutWindow* w : aboutWindows())
            w->close();
        QTRY_VERIFY(aboutWindows().isEmpty());
    }

    void frameForScreen_data() {
        QTest::addColumn<QRectF>("screen");
        QTest::addColumn<QRectF>("frame");
        // The worked example for a main screen frame of (0, 0) to (1023, 767).
        QTest::newRow("1023 x 767")
            << QRectF(0, 0, 1023, 767) << QRectF(QPointF(321.5, 143.62), QPointF(701.5, 408.62));
        // A screen whose frame does not start at the origin keeps the window on it.
        QTest::newRow("offset screen")
            << QRectF(100, 50, 800, 600) << QRectF(QPointF(310, 133.5), QPointF(690, 398.5));
    }
    void frameForScreen() {
        QFETCH(QRectF, screen);
        QFETCH(QRectF, frame);
        const QRectF got = amortiva::aboutWindowFrame(screen);
        QCOMPARE(got.left(), frame.left());
        QCOMPARE(got.top(), frame.top());
        QCOMPARE(got.right(), frame.right());
        QCOMPARE(got.bottom(), frame.bottom());
    }

    void requestOpensWindowOnMainScreen() {
        AboutWindow* w = requestAbout();
        QVERIFY(w);
        const QRectF frame =
            amortiva::aboutWindowFrame(QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(w->pos(), frame.topLeft().toPoint());
        QCOMPARE(w->size(), QSize(380, 265));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->windowTitle(), QStringLiteral("About Amortiva"));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->view()->objectName(), QStringLiteral("AboutView"));
        QCOMPARE(w->view()->geometry(), QRect(0, 0, 380, 265));
    }

    void pictureIsGifUnderJpgName() {
        QFile resource(QStringLiteral(":/aboutbox.jpg"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(resource.read(6), QByteArray("GIF89a"));

        QImageReader reader(QStringLiteral(":/aboutbox.jpg"));
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("gif"));
        const QImage picture = reader.read();
        QCOMPARE(picture.size(), QSize(380, 265));
    }

    void windowShowsPicture() {
        AboutWindow* w = requestAbout();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QImage expected = decodedResource().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(w->view()->picture().convertToFormat(QImage::Format_RGB32), expected);
        QCOMPARE(w->view()->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    }

    void clickCloses_data() {
        QTest::addColumn<QPoint>("point");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("middle") << QPoint(190, 132);
        QTest::newRow("bottom right") << QPoint(379, 264);
    }
    void clickCloses() {
        QFETCH(QPoint, point);
        QPointer<AboutWindow> w = requestAbout();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->view(), Qt::LeftButton, Qt::NoModifier, point);
        QTRY_VERIFY(w.isNull());
    }

    // Escape closes it from the keyboard; other keys leave it open.
    void escapeCloses() {
        QPointer<AboutWindow> w = requestAbout();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY(QApplication::focusWidget() == w.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        QCoreApplication::processEvents();
        QVERIFY(w);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
    }

    void everyRequestOpensANewWindow() {
        QPointer<AboutWindow> first = requestAbout();
        QPointer<AboutWindow> second = requestAbout();
        QVERIFY(first);
        QVERIFY(second);
        QVERIFY(first != second);
        QCOMPARE(aboutWindows().size(), 2);
        QTest::mouseClick(second->view(), Qt::LeftButton);
        QTRY_VERIFY(second.isNull());
        QVERIFY(first);
    }

    void missingPictureGivesEmptyWindow() {
        AboutWindowView::setPictureResource(QStringLiteral(":/no-such-picture.jpg"));
        QPointer<AboutWindow> w = requestAbout();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->view()->picture().isNull());
        QCOMPARE(w->size(), QSize(380, 265));
        QTest::mouseClick(w->view(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QTRY_VERIFY(w.isNull());
    }

    void undecodablePictureGivesEmptyWindow() {
        QTemporaryFile notAPicture;
        QVERIFY(notAPicture.open());
        notAPicture.write("GIF89a but nothing more");
        notAPicture.close();
        AboutWindowView::setPictureResource(notAPicture.fileName());
        AboutWindow* w = requestAbout();
        QVERIFY(w);
        QVERIFY(w->view()->picture().isNull());
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    AboutWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_AboutWindow.moc"
