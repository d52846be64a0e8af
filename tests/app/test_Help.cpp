// The help command and the help file: "Amortiva Topics" opens the help file beside the program
// or in the installed folder and does nothing without one; the file's links all lead somewhere,
// and it speaks of every menu command and every labelled field of the document window.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "window/AmortivaWindow.h"
#include "window/Help.h"

namespace {

const QString kHelpFile = QStringLiteral("Amortiva Help.html");

// A menu label as it shows: its mnemonic marks gone, a doubled '&' one '&' again.
QString withoutMnemonic(QString label) {
    // The doubled mark is parked as U+FFFF, a noncharacter, before the single marks go. "Save &&
    // &Close" ends as "Save & Close"; removing the marks first would lose all three.
    label.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
    label.remove(QLatin1Char('&'));
    label.replace(QChar(0xFFFF), QLatin1Char('&'));
    return label;
}

QString readText(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads like an empty one, so callers check for existence or for
    // text themselves.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The ids and names a page's links can point at.
QSet<QString> anchorsOf(const QString& html) {
    QSet<QString> anchors;
    // The space before the attribute keeps "data-id" out. The greedy run before it means that a
    // tag with both attributes yields just the last: id="a" name="b" gives "b".
    static const QRegularExpression target(
        QStringLiteral("<[a-zA-Z][^>]*\\s(?:id|name)\\s*=\\s*\"([^\"]*)\""));
    for (const auto& m : target.globalMatch(html))
        anchors.insert(m.captured(1));
    return anchors;
}

QStringList linksOf(const QString& html) {
    QStringList links;
    // Links stay in page order with repeats kept, so the list's size counts every match. The space
    // after "<a" keeps out tags such as "<abbr".
    static const QRegularExpression href(QStringLiteral("<a\\s[^>]*href\\s*=\\s*\"([^\"]*)\""));
    for (const auto& m : href.globalMatch(html))
        links << m.captured(1);
    return links;
}

QString plainText(const QString& html) {
    // Laying the page out drops tags and turns "&amp;" into "&"; simplified() then folds line
    // breaks and runs of spaces, so a label that wraps in the source is still found.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // A failed QVERIFY here leaves only this helper: the failure is recorded, but the calling test
    // runs on. The parent folder is made first because opening a file does not create it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT

    QList<QUrl> opened_;
    QPointer<AmortivaWindow> window_;

    // An opener that records the URL and answers `shown` at once.
    amortiva::help::UrlOpener recordingOpener(bool shown) {
        return [this, shown](const QUrl& url, std::function<void(bool)> done) {
            opened_ << url;
            done(shown);
        };
    }
    QMessageBox* helpAlert() const {
        QMessageBox* alert = window_->findChild<QMessageBox*>("HelpAlert");
        return alert && alert->isVisible() ? alert : nullptr;
    }
    void closeHelpAlerts() {
        for (QMessageBox* alert : window_->findChildren<QMessageBox*>("HelpAlert"))
            alert->close();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        amortiva::help::setUrlOpener(recordingOpener(true));
        window_ = AmortivaApp::instance()->OpenNewDocument();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void init() { opened_.clear(); }
    void cleanup() {
        amortiva::help::setFolders({});
        amortiva::help::setUrlOpener(recordingOpener(true));
        closeHelpAlerts();
    }

    // Beside the program, then where an installed program (from a package, under any prefix)
    // finds the installed help, then the installed help of the build's prefix.
    void defaultFolders() {
        const QDir program(QCoreApplication::applicationDirPath());
        QCOMPARE(amortiva::help::folders(),
                 QStringList({program.filePath(QStringLiteral("help")),
                              QDir::cleanPath(program.filePath(
                                  QStringLiteral("../" AMORTIVA_INSTALLED_DATADIR
                                                 "/amortiva/help"))),
                              QStringLiteral(AMORTIVA_INSTALLED_HELP_DIR)}));
    }

    // Each row lays out a "beside the program" folder and an "installed" folder, and names the
    // one whose help file "Amortiva Topics" should open (empty: nothing opens).
    void topics_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("besideIsLink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the program") << true << false << false << "beside";
        QTest::newRow("beside first") << true << true << false << "beside";
        QTest::newRow("installed only") << false << true << false << "installed";
        QTest::newRow("neither") << false << false << false << "";
        QTest::newRow("link beside, followed") << true << false << true << "target";
    }
    void topics() {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(bool, besideIsLink);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString besideDir = root.filePath(QStringLiteral("program/help"));
        const QString installedDir = root.filePath(QStringLiteral("share/amortiva/help"));
        const QString targetFile = root.filePath(QStringLiteral("elsewhere/guide.html"));
        if (besideIsLink) {
            writeFile(targetFile, "<html></html>");
            QVERIFY(QDir().mkpath(besideDir));
            QVERIFY(QFile::link(targetFile, QDir(besideDir).filePath(kHelpFile)));
        } else if (beside) {
            writeFile(QDir(besideDir).filePath(kHelpFile), "<html></html>");
        }
        if (installed)
            writeFile(QDir(installedDir).filePath(kHelpFile), "<html></html>");
        amortiva::help::setFolders({besideDir, installedDir});

        const int windows = QApplication::topLevelWidgets().size();
        window_->action(amortiva::code::MHto)->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        const QMap<QString, QString> files{
            {"beside", QDir(besideDir).filePath(kHelpFile)},
            {"installed", QDir(installedDir).filePath(kHelpFile)},
            {"target", targetFile},
        };
        if (expected.isEmpty()) {
            // Without a guide the window says so, and where it looked.
            QVERIFY(opened_.isEmpty());
            QMessageBox* alert = helpAlert();
            QVERIFY(alert);
            QVERIFY2(alert->text().contains("\"Amortiva Help.html\" is not installed"),
                     qPrintable(alert->text()));
            for (const QString& folder : {besideDir, installedDir})
                QVERIFY2(alert->text().contains(folder), qPrintable(alert->text()));
            return;
        }
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_.front(),
                 QUrl::fromLocalFile(QFileInfo(files[expected]).canonicalFilePath()));
        // Nothing is shown when the viewer took the guide: the viewer is another program.
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QVERIFY(!window_->findChild<QMessageBox*>("HelpAlert"));
    }

    // A viewer that refuses the guide at once, or answers later that it could not show it (as
    // xdg-open does after its browser fails): the window says where the guide is.
    void noViewerSaysWhereTheGuideIs_data() {
        QTest::addColumn<int>("answerAfterMs");
        QTest::newRow("refused at once") << -1;
        QTest::newRow("failed later") << 50;
    }
    void noViewerSaysWhereTheGuideIs() {
        QFETCH(int, answerAfterMs);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString file = root.filePath(kHelpFile);
        writeFile(file, "<html></html>");
        amortiva::help::setFolders({root.path()});
        if (answerAfterMs < 0)
            amortiva::help::setUrlOpener(recordingOpener(false));
        else
            amortiva::help::setUrlOpener(
                [this, answerAfterMs](const QUrl& url, std::function<void(bool)> done) {
                    opened_ << url;
                    QTimer::singleShot(answerAfterMs, [done] { done(false); });
                });
        window_->action(amortiva::code::MHto)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(opened_.size(), 1);
        if (answerAfterMs >= 0)
            QVERIFY(!helpAlert());
        QTRY_VERIFY(helpAlert());
        QMessageBox* alert = helpAlert();
        QVERIFY2(alert->text().contains("No program could be started to show the guide"),
                 qPrintable(alert->text()));
        QVERIFY2(alert->text().contains(QFileInfo(file).canonicalFilePath()),
                 qPrintable(alert->text()));
    }

    // The desktop's own opener: xdg-open's exit status tells whether a browser showed the guide.
    // A stand-in xdg-open first in the PATH records its argument and exits with the status given.
    void theDesktopOpenerHearsXdgOpensFailure_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("alert");
        QTest::newRow("a browser took it") << 0 << false;
        QTest::newRow("no browser (status 3)") << 3 << true;
        QTest::newRow("the action failed (status 4)") << 4 << true;
    }
    void theDesktopOpenerHearsXdgOpensFailure() {
        QFETCH(int, status);
        QFETCH(bool, alert);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString guide = root.filePath(QStringLiteral("help/") + kHelpFile);
        writeFile(guide, "<html></html>");
        const QString record = root.filePath(QStringLiteral("opened.txt"));
        const QString script = root.filePath(QStringLiteral("bin/xdg-open"));
        writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                              .arg(record)
                              .arg(status)
                              .toUtf8());
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFileInfo(script).path().toLocal8Bit() + ':' + path);
        amortiva::help::setFolders({root.filePath(QStringLiteral("help"))});
        amortiva::help::setUrlOpener(nullptr);
        window_->action(amortiva::code::MHto)->trigger();
        // The stand-in has run and exited once it wrote its record.
        QTRY_VERIFY(QFileInfo(record).size() > 0);
        QCOMPARE(readText(record), QFileInfo(guide).canonicalFilePath());
        if (alert) {
            QTRY_VERIFY(helpAlert());
            QVERIFY(helpAlert()->text().contains(QFileInfo(guide).canonicalFilePath()));
        } else {
            QTest::qWait(200);
            QVERIFY(!helpAlert());
        }
        qputenv("PATH", path);
    }

    void besideTheBuiltProgram() {
        const QString copy = QDir(QStringLiteral(AMORTIVA_PROGRAM_HELP_DIR)).filePath(kHelpFile);
        // Checked before the texts are compared, since a missing copy would read as an empty
        // string and could equal another unreadable file.
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
        QCOMPARE(readText(copy),
                 readText(QDir(QStringLiteral(AMORTIVA_HELP_SOURCE_DIR)).filePath(kHelpFile)));
    }

    void everyLinkLeadsSomewhere() {
        const QDir dir(QStringLiteral(AMORTIVA_HELP_SOURCE_DIR));
        const QString html = readText(dir.filePath(kHelpFile));
        QVERIFY(!html.isEmpty());
        const QSet<QString> anchors = anchorsOf(html);
        const QStringList links = linksOf(html);
        // If the pattern stopped matching, the loop below would have nothing to check and would
        // pass; this lower bound prevents that.
        QVERIFY(links.size() > 20);
        for (const QString& link : links) {
            QVERIFY2(!link.isEmpty(), "empty link");
            if (link.startsWith(QLatin1Char('#'))) {
                QVERIFY2(anchors.contains(link.mid(1)), qPrintable(link));
                continue;
            }
            const QUrl url(link);
            // A link without a scheme is a local file. An "https" link is accepted without being
            // fetched, and others such as "http" or "mailto" fail.
            QVERIFY2(url.scheme().isEmpty() || url.scheme() == QLatin1String("https"),
                     qPrintable(link));
            if (!url.scheme().isEmpty())
                continue;
            // path() leaves the fragment out: for "more.html#rates" the file more.html must exist
            // and then hold the anchor "rates".
            const QString file = dir.filePath(url.path());
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(link));
            if (url.hasFragment())
                QVERIFY2(anchorsOf(readText(file)).contains(url.fragment()), qPrintable(link));
        }
    }

    void anchorsAreUnique() {
        const QString html =
            readText(QDir(QStringLiteral(AMORTIVA_HELP_SOURCE_DIR)).filePath(kHelpFile));
        static const QRegularExpression id(QStringLiteral("\\sid\\s*=\\s*\"([^\"]*)\""));
        QStringList ids;
        for (const auto& m : id.globalMatch(html))
            ids << m.captured(1);
        QVERIFY(!ids.isEmpty());
        // A repeated id shrinks the set but not the list: a, b, a gives 2 against 3. Names are not
        // counted, so an element may carry the same value as id and name.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    }

    // Every command of the menu bar, and every labelled field and button of the six tabs, is
    // named in the guide under the label the window shows.
    void guideNamesEveryCommandAndField() {
        const QString text =
            plainText(readText(QDir(QStringLiteral(AMORTIVA_HELP_SOURCE_DIR)).filePath(kHelpFile)));
        QStringList labels;
        QList<QMenu*> menus;
        for (QAction* a : window_->menuBar()->actions())
            if (a->menu())
                menus << a->menu();
        // The list serves as a queue: submenus join its end and are read in their turn. A
        // submenu's label comes from its title then, so the loop over actions does not add it.
        while (!menus.isEmpty()) {
            QMenu* m = menus.takeFirst();
            labels << withoutMnemonic(m->title());
            for (QAction* a : m->actions()) {
                // The lists of windows and of recent documents name documents, not commands.
                if (a->objectName() == "WindowListItem" || a->objectName() == "RecentItem")
                    continue;
                if (a->menu())
                    menus << a->menu();
                else if (!a->isSeparator())
                    labels << withoutMnemonic(a->text());
            }
        }
        auto* tabs = window_->findChild<QTabWidget*>();
        QVERIFY(tabs);
        for (int k = 0; k < tabs->count(); ++k) {
            // Texts of tabs, fields and buttons go in unaltered, so the guide must print a field's
            // label with its colon. Labels without a colon are passed over.
            labels << tabs->tabText(k);
            for (QLabel* l : tabs->widget(k)->findChildren<QLabel*>())
                if (l->text().endsWith(QLatin1Char(':')))
                    labels << l->text();
            for (QPushButton* b : tabs->widget(k)->findChildren<QPushButton*>())
                if (!b->text().isEmpty())
                    labels << b->text();
        }
        // Guards against a walk that finds too little, which would leave the search below with
        // almost nothing to prove. That search is case-sensitive.
        QVERIFY(labels.size() > 60);
        for (const QString& label : labels)
            QVERIFY2(text.contains(label), qPrintable(label));
    }
};

int main(int argc, char** argv) {
    // Widgets need the application object, so it is built before the test and outlives it.
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    HelpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Help.moc"
