// Loan documents: saving and reopening with real files, damaged files, failed saves, and closing
// changed windows through the save prompt.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <sys/xattr.h>

#include <cmath>
#include <sstream>

#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "app/LoanFileFilter.h"
#include "cli/CliApp.h"
#include "codes/CommandCodes.h"
#include "document/LoanDocumentFile.h"
#include "input/ContactInputBox.h"
#include "input/DateInputControl.h"
#include "input/InputCodes.h"
#include "input/InputTabView.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/TextControl.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleDriver.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"

using namespace amortiva;
using namespace windowtest;

namespace {

Message saveRequest(const QString& dir, const QString& name) {
    Message m(code::SAVE);
    m.AddRef("directory", dir);
    m.AddString("name", name);
    return m;
}

QMessageBox* prompt(AmortivaWindow* w) {
    return w->findChild<QMessageBox*>("SavePrompt");
}

void answer(QMessageBox* box, const QString& button) {
    QVERIFY(box);
    for (QAbstractButton* b : box->buttons())
        if (b->text() == button) {
            b->click();
            settle();
            return;
        }
    QFAIL("no such button");
}

QFileDialog* savePanel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w);
            d && d->objectName() == "SavePanel" && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class LoanDocumentTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    AmortivaWindow* open(const QString& path = QString()) {
        AmortivaWindow* w = AmortivaApp::instance()->OpenNewDocument(path);
        settle();
        return w;
    }
    AmortivaWindow* mortgage() {
        AmortivaWindow* w = open();
        enter(w->loanBox()->loanBalance(), "100000");
        enter(w->loanBox()->annualRate(), "7.5");
        enter(w->loanBox()->numberOfPayments(), "24");
        typeDate(w->loanBox()->loanStartDate(), CDate(2, 10, 2024).JulianDay());
        typeDate(w->loanBox()->paymentStartDate(), CDate(3, 10, 2024).JulianDay());
        return w;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A loan with an odd first period, prepaid days, points and other prepaid finance charges,
    // daily compounding on a 360-day basis, solved for `unknown` with `method`; every entry but
    // the unknown typed in.
    AmortivaWindow* oddLoan(std::uint32_t unknown, std::uint32_t method) {
        AmortivaWindow* w = open();
        choose(w, method);
        choose(w, code::D360);
        choose(w, code::COda);
        choose(w, unknown);
        LoanInputBox* box = w->loanBox();
        typeDate(box->loanStartDate(), CDate(3, 10, 2021).JulianDay());
        typeDate(box->paymentStartDate(), CDate(4, 25, 2021).JulianDay());
        enter(box->prepaidDays(), "5");
        enter(box->pointsPaid(), "1.5");
        enter(box->otherCharges(), "750.25");
        const struct {
            NumberInputControl* field;
            const char* text;
        } entries[] = {{box->loanBalance(), "20000"},
                       {box->annualRate(), "12"},
                       {box->periodicPayment(), unknown == code::SUeb ? "400" : "450"},
                       {box->numberOfPayments(), "60"}};
        for (const auto& e : entries)
            if (!e.field->lineEdit()->isReadOnly())
                enter(e.field, e.text);
        return w;
    }

    // What the window shows of its loan: the Loan tab's entries, the summary and every row.
    static QStringList shown(AmortivaWindow* w) {
        LoanInputBox* box = w->loanBox();
        QStringList all;
        // Typed and restored entries differ only in how many zeros they show.
        for (TextControl* field : std::initializer_list<TextControl*>{
                 box->loanBalance(), box->annualRate(), box->periodicPayment(),
                 box->numberOfPayments(), box->endingBalance(), box->pointsPaid(),
                 box->prepaidDays(), box->otherCharges()})
            all << QString::number(field->Text().trimmed().toDouble(), 'f', 3);
        all << box->loanStartDate()->Text() << box->paymentStartDate()->Text();
        all << QString::fromStdString(box->InfoText());
        for (const AmorTableItem& row : w->ScheduleRows()) {
            QStringList cells;
            for (int c = 0; c < AmorTableItem::kCells; ++c)
                cells << QString::fromLatin1(row.cell(c));
            all << cells.join(u'|');
        }
        return all;
    }
    void writeBytes(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void cleanup() {
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<AmortivaWindow*>(t))
                w->Quit();
            else if (qobject_cast<QMessageBox*>(t) || qobject_cast<QFileDialog*>(t))
                t->close();
        }
        settle();
    }

    void savedDocumentReopensAsItWas() {
        AmortivaWindow* w = mortgage();
        choose(w, code::SMsi);
        choose(w, code::COqu);
        choose(w, code::SUar);
        enter(w->loanBox()->periodicPayment(), "4600");
        choose(w, code::MCca);
        QCOMPARE(w->ScheduleRows().size(), std::size_t(24 + 3));
        w->table()->Collapse(0, true);
        w->table()->SetColVisibility(0xFFFF & ~(1 << 4), 16);
        std::int32_t order[16] = {0, 1, 2, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        QVERIFY(w->table()->SetDisplayOrder(order));
        w->tabView()->setCurrentIndex(4);
        char text[] = "Ünïcode Bank";
        w->tabView()->lenderBox()->GetTabInfo(code::LCom, text, false);
        // A frame that lies wholly on the screen, which keeps it as it is.
        w->resize(720, 480);
        w->move(40, 90);
        const QRect frame = w->frameGeometry();
        const double rate = w->state().loan.NomAnRate;
        settle();

        w->MessageReceived(*std::make_unique<Message>(saveRequest(dir_.path(), "loan.amortiva")));
        settle();
        QVERIFY(!w->LoanModified());
        QCOMPARE(w->DocumentTitle(), QString("loan.amortiva"));
        QVERIFY(QFile::exists(path("loan.amortiva")));
        Message read(0);
        QVERIFY(readDocumentFile(path("loan.amortiva"), read, nullptr));
        QCOMPARE(read.what, code::MFsv);

        AmortivaWindow* r = open(path("loan.amortiva"));
        QCOMPARE(r->DocumentTitle(), QString("loan.amortiva"));
        QCOMPARE(r->FileRef(), path("loan.amortiva"));
        QVERIFY(!r->LoanModified());
        QVERIFY(!r->action(code::MFsv)->isEnabled());
        QCOMPARE(r->state().loan.NomAnRate, rate);
        QCOMPARE(r->state().loan.PerPayment, 4600.0);
        QCOMPARE(r->state().loan.SFlag & ~1, 46);
        QCOMPARE(r->state().loan.ComputeMethod, 1);
        QCOMPARE(r->state().loan.CompoundPerYear, 4);
        QCOMPARE(r->state().loan.TotalPayPeriods, 24);
        QVERIFY(r->action(code::SMsi)->isChecked());
        QVERIFY(r->action(code::COqu)->isChecked());
        // Computed as it opens: the rate solved, to six decimals, and the schedule.
        QTRY_COMPARE(r->loanBox()->annualRate()->Text().trimmed(),
                     QString::fromStdString(fixedText(rate * 100, 6)));
        QVERIFY(r->loanBox()->annualRate()->lineEdit()->isReadOnly());
        QCOMPARE(r->tabView()->currentIndex(), 4);
        QCOMPARE(r->frameGeometry().topLeft(), frame.topLeft());
        QCOMPARE(r->table()->GetColVisibility(16), 0xFFFF & ~(1 << 4));
        std::int32_t back[16];
        r->table()->GetDisplayOrder(back);
        QVERIFY(std::equal(back, back + 16, order));
        char lender[1024];
        r->tabView()->lenderBox()->GetTabInfo(code::LCom, lender, true);
        QCOMPARE(QString::fromUtf8(lender), QString::fromUtf8("Ünïcode Bank"));
        // The collapsed year stays collapsed in the schedule built as the document opens, and
        // once it is built again.
        QTRY_COMPARE(r->ScheduleRows().size(), std::size_t(27));
        QVERIFY(!r->table()->IsExpanded(0));
        choose(r, code::MCca);
        QCOMPARE(r->ScheduleRows().size(), std::size_t(27));
        QVERIFY(!r->table()->IsExpanded(0));
        QVERIFY(r->table()->IsExpanded(11));

        char type[128] = {};
        const ssize_t n = getxattr(QFile::encodeName(path("loan.amortiva")).constData(),
                                   "user.mime_type", type, sizeof type - 1);
        if (n > 0)
            QCOMPARE(QByteArray(type), QByteArray(kLoanDocumentType));
    }

    // A width the user gave a column comes back with the document; the columns left alone are
    // stored as their standard widths and fit the font of the window that opens them.
    void userColumnWidthsReopenAndTheOthersFitTheFont() {
        AmortivaWindow* w = mortgage();
        w->table()->ColumnAt(6)->SetWidth(140);
        w->MessageReceived(*std::make_unique<Message>(saveRequest(dir_.path(), "widths.amortiva")));
        settle();
        Message read(0);
        QVERIFY(readDocumentFile(path("widths.amortiva"), read, nullptr));
        float stored = 0;
        QCOMPARE(read.FindFloat("SchedColWidth", 4, &stored), Status::Ok);
        QCOMPARE(stored, AmortizeTableView::StandardWidth(4));
        QCOMPARE(read.FindFloat("SchedColWidth", 6, &stored), Status::Ok);
        QCOMPARE(stored, 140.0f);

        const QFont before = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 15));
        AmortivaWindow* r = open(path("widths.amortiva"));
        QApplication::setFont(before);
        AmortizeTableView* table = r->table();
        QCOMPARE(table->ColumnAt(6)->Width(), 140.0f);
        QVERIFY(!table->ColumnAt(6)->FollowsFont());
        for (int c : {4, 5, 10}) {
            QVERIFY(table->ColumnAt(c)->FollowsFont());
            QCOMPARE(table->ColumnAt(c)->Width(), float(table->FittingWidth(c)));
        }
        QVERIFY(table->ColumnAt(5)->Width() > w->table()->ColumnAt(5)->Width());
    }

    void reopenedDocumentShowsTheSameFigures_data() {
        QTest::addColumn<quint32>("unknown");
        QTest::addColumn<quint32>("method");
        const std::pair<const char*, std::uint32_t> unknowns[] = {{"payment", code::SUpa},
                                                                  {"rate", code::SUar},
                                                                  {"term", code::SUpp},
                                                                  {"amount", code::SUla},
                                                                  {"ending balance", code::SUeb}};
        const std::pair<const char*, std::uint32_t> methods[] = {
            {"actuarial", code::SMac}, {"U.S. rule", code::SMsi}, {"rule of 78", code::SM78}};
        for (const auto& [u, uc] : unknowns)
            for (const auto& [m, mc] : methods)
                QTest::addRow("%s, %s", u, m) << quint32(uc) << quint32(mc);
    }
    void reopenedDocumentShowsTheSameFigures() {
        QFETCH(quint32, unknown);
        QFETCH(quint32, method);
        AmortivaWindow* w = oddLoan(unknown, method);
        QVERIFY(w->state().canCalculate());
        QCOMPARE(w->state().OtherCharges, 750.25);
        choose(w, code::MCca);
        QVERIFY(!w->findChild<QMessageBox*>("SolveAlert"));
        QVERIFY(w->ScheduleRows().size() > 60);
        const QStringList before = shown(w);
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "odd.amortiva")));

        AmortivaWindow* r = open(path("odd.amortiva"));
        QVERIFY(!r->LoanModified());
        QVERIFY(r->action(method)->isChecked());
        choose(r, code::MCca);
        QCOMPARE(r->state().OtherCharges, 750.25);
        QCOMPARE(shown(r), before);
        QTRY_VERIFY(!r->LoanModified());

        // The command line reads the same document to the same rows.
        std::ostringstream out, err;
        QCOMPARE(runCli({path("odd.amortiva").toStdString(), "--format", "tsv"}, out, err,
                        CDate(1, 1, 2024)),
                 0);
        std::string rows;
        std::int32_t order[AmorTableItem::kColumns];
        for (int c = 0; c < AmorTableItem::kColumns; ++c)
            order[c] = c;
        for (const AmorTableItem& row : r->ScheduleRows())
            row.cString(rows, order, '\t', 0xFFFF);
        QCOMPARE(QString::fromStdString(out.str()), QString::fromStdString(rows));
    }

    void documentSavedByTheCommandLineShowsItsFigures() {
        // A rate document: the payment is an entry, and comes back as it was saved.
        std::ostringstream out, err;
        const std::vector<std::string> args = {"--solve",         "rate",
                                               "--amount",        "20000",
                                               "--payment",       "450",
                                               "--payments",      "60",
                                               "--compounding",   "daily",
                                               "--basis",         "360",
                                               "--loan-start",    "03/10/2021",
                                               "--payment-start", "04/25/2021",
                                               "--prepaid-days",  "5",
                                               "--points",        "1.5",
                                               "--save",          path("r.amortiva").toStdString()};
        QCOMPARE(runCli(args, out, err, CDate(1, 1, 2024)), 0);
        AmortivaWindow* r = open(path("r.amortiva"));
        QCOMPARE(r->loanBox()->periodicPayment()->Text().trimmed(), QString("450.000"));
        // Solved as it opens, and again on Calculate.
        QTRY_COMPARE(r->loanBox()->annualRate()->Text().trimmed(), QString("12.292326"));
        QCOMPARE(QString::fromStdString(r->loanBox()->InfoText()),
                 QString::fromStdString(out.str().substr(out.str().find('\n') + 1)).chopped(1));
        choose(r, code::MCca);
        QTRY_COMPARE(r->loanBox()->annualRate()->Text().trimmed(), QString("12.292326"));
        QCOMPARE(r->state().loan.PerPayment, 450.0);
        QCOMPARE(QString::fromStdString(r->loanBox()->InfoText()),
                 QString::fromStdString(out.str().substr(out.str().find('\n') + 1)).chopped(1));
    }

    void entriesOutsideTheirRangesAreRejected_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("entry");
        QTest::newRow("NaN amount") << "PV" << std::nan("") << "the loan amount";
        QTest::newRow("infinite amount") << "PV" << HUGE_VAL << "the loan amount";
        QTest::newRow("negative rate") << "AnRate" << -0.05 << "the annual percentage rate";
        QTest::newRow("rate of 10^6 %") << "AnRate" << 1e4 << "the annual percentage rate";
        QTest::newRow("negative ending balance") << "FV" << -1.0 << "the ending balance";
        QTest::newRow("points above 100") << "PointsPaid" << 150.0 << "the number of points paid";
        QTest::newRow("NaN points") << "PointsPaid" << std::nan("") << "the number of points paid";
    }
    void entriesOutsideTheirRangesAreRejected() {
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(QString, entry);
        // A complete document set to calculate as it opens, with one entry spoiled.
        DocumentState state(CDate(1, 1, 2024));
        state.enterNumber(code::LBen, 100000);
        state.enterNumber(code::ARen, 7.5);
        state.enterNumber(code::NPen, 360);
        state.AutoCalculate = true;
        QVERIFY(state.canCalculate());
        Message m = documentMessage(state, DocumentLayout());
        QCOMPARE(m.ReplaceDouble(key.toStdString(), value), Status::Ok);
        QString error;
        QVERIFY2(writeDocumentFile(path("spoiled.amortiva"), m, &error), qPrintable(error));

        AmortivaWindow* w = open(path("spoiled.amortiva"));
        QVERIFY(!w->findChild<QMessageBox*>("DamagedFileAlert"));
        QVERIFY(!w->state().canCalculate());
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(w->ScheduleRows().empty());
        QVERIFY(!w->findChild<QMessageBox*>("SolveAlert"));
        const QString summary = QString::fromStdString(w->loanBox()->InfoText());
        QVERIFY2(!summary.contains(QRegularExpression(QStringLiteral("\\b(nan|inf)\\b"))),
                 qPrintable(summary));
        for (const char* name :
             {"LoanBalance", "AnnualPercentageRate", "EndingBalance", "PointsPaid"}) {
            const QString text = w->loanBox()->findChild<NumberInputControl*>(name)->Text();
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("nan|inf"))),
                     qPrintable(text));
        }

        // The command line names what it cannot take.
        std::ostringstream out, err;
        QCOMPARE(runCli({path("spoiled.amortiva").toStdString()}, out, err, CDate(1, 1, 2024)),
                 kExitUsage);
        QVERIFY(out.str().empty());
        QVERIFY2(QString::fromStdString(err.str()).contains(entry), err.str().c_str());
    }

    // A reopened document shows the figures of its loan, solved for its unknown, whether it
    // calculates automatically or not: the solved value, the summary it was saved with (not zeros
    // ending today) and the schedule when it is switched on.
    void aReopenedDocumentShowsItsFigures_data() {
        QTest::addColumn<bool>("autoCalculate");
        QTest::addColumn<bool>("schedule");
        QTest::newRow("Auto Calculate on") << true << true;
        QTest::newRow("Auto Calculate off") << false << true;
        QTest::newRow("schedule off") << false << false;
    }
    void aReopenedDocumentShowsItsFigures() {
        QFETCH(bool, autoCalculate);
        QFETCH(bool, schedule);
        AmortivaWindow* w = mortgage();
        if (autoCalculate)
            choose(w, code::MCau);
        if (!schedule)
            choose(w, code::MCta);
        choose(w, code::MCca);
        QTRY_VERIFY(!w->loanBox()->periodicPayment()->Text().contains("Unknown"));
        QTRY_COMPARE(w->ScheduleRows().empty(), !schedule);
        QTRY_VERIFY(!w->ResultsOutdated() && w->ScheduleIsCurrent());
        const QString payment = w->loanBox()->periodicPayment()->Text().trimmed();
        const std::string summary = w->loanBox()->InfoText();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "auto.amortiva")));
        AmortivaWindow* r = open(path("auto.amortiva"));
        QCOMPARE(r->state().AutoCalculate, autoCalculate);
        QCOMPARE(r->action(code::MCau)->isChecked(), autoCalculate);
        QTRY_COMPARE(r->loanBox()->periodicPayment()->Text().trimmed(), payment);
        QTRY_COMPARE(r->loanBox()->InfoText(), summary);
        QTRY_COMPARE(r->table()->FullListCountItems(), w->table()->FullListCountItems());
        QCOMPARE(r->ScheduleRows().size(), w->ScheduleRows().size());
        QTRY_VERIFY(!r->ResultsOutdated());
        QVERIFY(!r->findChild<QLabel*>("OutdatedNote")->isVisible());
        QVERIFY(!r->LoanModified());
        // Reading the document is nothing to undo.
        QVERIFY(!r->action(code::UNDO)->isEnabled());
        QCOMPARE(r->UndoStack()->count(), 0);
    }

    // A document whose entries cannot be calculated opens without figures of its own: its
    // unknown "Unknown", a blank summary and the note that says so, until it is calculated.
    void aReopenedDocumentThatCannotBeCalculatedSaysSo() {
        DocumentState state(CDate(1, 1, 2024));
        state.enterNumber(code::LBen, 100000);
        state.enterNumber(code::ARen, 7.5);
        state.loan.PerPayment = 699.215; // no number of payments: nothing solved this payment
        QVERIFY(!state.canCalculate());
        QString error;
        QVERIFY2(writeDocumentFile(path("open.amortiva"), documentMessage(state, DocumentLayout()),
                                   &error),
                 qPrintable(error));
        AmortivaWindow* r = open(path("open.amortiva"));
        QCOMPARE(r->loanBox()->periodicPayment()->Text(), QString("Unknown"));
        SummaryFigures none;
        none.amountKnown = none.ratesKnown = none.scheduleKnown = false;
        QCOMPARE(r->loanBox()->InfoText(), summaryText(none, CDate()));
        auto* note = r->findChild<QLabel*>("OutdatedNote");
        QVERIFY(r->ResultsOutdated());
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains("cannot be calculated until every entry"),
                 qPrintable(note->text()));
        QVERIFY(!r->LoanModified());
        enter(r->loanBox()->numberOfPayments(), "360");
        QVERIFY2(note->text().contains("Calculate computes them"), qPrintable(note->text()));
        choose(r, code::MCca);
        QTRY_COMPARE(r->loanBox()->periodicPayment()->Text().trimmed(), QString("699.215"));
        QTRY_VERIFY(!r->ResultsOutdated());
        QVERIFY(!note->isVisible());
    }

    // What Save writes is what the window shows: a date typed and left with Tab (the payment
    // start following the loan start) and a solved rate to its last digit.
    void saveWritesTheDateLeftWithTabAndTheRateSolved() {
        AmortivaWindow* w = open();
        enter(w->loanBox()->loanBalance(), "100000");
        enter(w->loanBox()->annualRate(), "7.5");
        enter(w->loanBox()->numberOfPayments(), "24");
        DateInputControl* loanStart = w->loanBox()->loanStartDate();
        loanStart->lineEdit()->setFocus();
        loanStart->lineEdit()->setSelection(0, 1);
        QTest::keyClicks(loanStart->lineEdit(), "07042026");
        QTest::keyClick(loanStart->lineEdit(), Qt::Key_Tab);
        settle();
        choose(w, code::SUar);
        enter(w->loanBox()->periodicPayment(), "4600");
        choose(w, code::MCca);
        QTRY_VERIFY(w->loanBox()->annualRate()->Text() != "Unknown");
        const double solved = w->state().loan.NomAnRate;
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "typed.amortiva")));
        Message read(0);
        QVERIFY(readDocumentFile(path("typed.amortiva"), read, nullptr));
        std::int32_t loanStartDay = 0, paymentStartDay = 0;
        double rate = 0;
        QCOMPARE(read.FindInt32("LoanStartDate", &loanStartDay), Status::Ok);
        QCOMPARE(read.FindInt32("PaymentStartdate", &paymentStartDay), Status::Ok);
        QCOMPARE(read.FindDouble("AnRate", &rate), Status::Ok);
        QCOMPARE(loanStartDay, CDate(7, 4, 2026).JulianDay());
        QCOMPARE(paymentStartDay, CDate(7, 4, 2026).AddMonth(1).JulianDay());
        QVERIFY(rate == solved);
        // Given back to entry and saved again, the rate is still the one solved.
        choose(w, code::SUpa);
        settle();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "typed.amortiva")));
        QVERIFY(readDocumentFile(path("typed.amortiva"), read, nullptr));
        QCOMPARE(read.FindDouble("AnRate", &rate), Status::Ok);
        QVERIFY(rate == solved);
    }

    void frameOffTheScreenCascades() {
        AmortivaWindow* w = mortgage();
        DocumentLayout layout;
        layout.frame = QRectF(9000, 9000, 715, 450);
        QVERIFY(
            writeDocumentFile(path("far.amortiva"), documentMessage(w->state(), layout), nullptr));
        AmortivaApp::cascadePosition() = AmortivaApp::kCascadeStart;
        AmortivaWindow* r = open(path("far.amortiva"));
        QCOMPARE(r->pos(), AmortivaApp::kCascadeStart);
    }

    void geometryComesBackAsItWas() {
        AmortivaWindow* w = mortgage();
        const QRect avail = w->screen()->availableGeometry();
        const QRect own(avail.left() + 30, avail.top() + 40, 720, 350);
        w->setGeometry(own);
        settle();
        // Saved and reopened twice over: the window neither moves nor grows.
        QString name = "frame.amortiva";
        AmortivaWindow* current = w;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(current->SaveLoan(saveRequest(dir_.path(), name)));
            Message read(0);
            QVERIFY(readDocumentFile(path(name), read, nullptr));
            QRectF stored;
            QCOMPARE(read.FindRect("FrameRect", &stored), Status::Ok);
            QCOMPARE(stored.toRect(), own);
            current = open(path(name));
            QCOMPARE(current->geometry(), own);
            QVERIFY(!current->isMaximized());
        }
    }

    void maximizedWindowReopensMaximizedOnItsScreen() {
        AmortivaWindow* w = mortgage();
        const QRect avail = w->screen()->availableGeometry();
        const QRect normal(avail.left() + 10, avail.top() + 20, 760, 340);
        w->setGeometry(normal);
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "max.amortiva")));
        Message read(0);
        QVERIFY(readDocumentFile(path("max.amortiva"), read, nullptr));
        QRectF stored;
        read.FindRect("FrameRect", &stored);
        QCOMPARE(stored.toRect(), normal);
        AmortivaWindow* r = open(path("max.amortiva"));
        QTRY_VERIFY(r->isMaximized());
        QVERIFY(avail.contains(r->geometry()));
        r->showNormal();
        QTRY_COMPARE(r->geometry(), normal);
    }

    void frameReachingPastTheScreenIsKeptOnIt_data() {
        QTest::addColumn<QPoint>("offset"); // from the available area's bottom-right corner
        QTest::addColumn<QSize>("size");
        QTest::newRow("past the bottom") << QPoint(-730, -100) << QSize(720, 400);
        QTest::newRow("past the right") << QPoint(-200, -350) << QSize(720, 340);
        QTest::newRow("larger than the screen") << QPoint(-5000, -5000) << QSize(9000, 9000);
    }
    void frameReachingPastTheScreenIsKeptOnIt() {
        QFETCH(QPoint, offset);
        QFETCH(QSize, size);
        AmortivaWindow* w = mortgage();
        const QRect avail = w->screen()->availableGeometry();
        DocumentLayout layout;
        layout.frame = QRectF(QRect(avail.bottomRight() + QPoint(1, 1) + offset, size));
        QVERIFY(
            writeDocumentFile(path("edge.amortiva"), documentMessage(w->state(), layout), nullptr));
        AmortivaWindow* r = open(path("edge.amortiva"));
        // No smaller than the window can be, and no larger than the screen where it can.
        const QSize least = r->minimumSize().expandedTo(r->minimumSizeHint());
        const QSize decoration = r->frameGeometry().size() - r->geometry().size();
        const QSize expected = size.boundedTo(avail.size() - decoration).expandedTo(least);
        QCOMPARE(r->size(), expected);
        QCOMPARE(r->x(), std::clamp(r->x(), avail.left(),
                                    std::max(avail.left(), avail.right() + 1 - expected.width())));
        QCOMPARE(r->y(), std::clamp(r->y(), avail.top(),
                                    std::max(avail.top(), avail.bottom() + 1 - expected.height())));
        // Its frame on the screen too, where the frame fits; else from the screen's corner.
        const QRect frame = r->frameGeometry();
        if (frame.width() <= avail.width() && frame.height() <= avail.height())
            QVERIFY(avail.contains(frame));
        else
            QCOMPARE(frame.topLeft(), avail.topLeft());
    }

    void oldSchemaKeepsTheDefaultColumns() {
        AmortivaWindow* w = mortgage();
        DocumentLayout layout;
        layout.columnOrder =
            std::array<std::int32_t, 16>{0, 1, 2, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        layout.columnMask = 0x7;
        Message m = documentMessage(w->state(), layout);
        m.ReplaceFloat("LoanFileSchema", 0.6f);
        QVERIFY(writeDocumentFile(path("old.amortiva"), m, nullptr));
        AmortivaWindow* r = open(path("old.amortiva"));
        QCOMPARE(r->table()->GetColVisibility(16), 0xFFFF);
        std::int32_t back[16];
        r->table()->GetDisplayOrder(back);
        for (int k = 0; k < 16; ++k)
            QCOMPARE(back[k], k);
        QCOMPARE(r->state().loan.PV, 100000.0);
    }

    void damagedFilesLeaveANewDocument_data() {
        QTest::addColumn<QByteArray>("bytes");
        Message wrongType(code::MFsv);
        wrongType.AddString("PV", "lots");
        Message badDate(code::MFsv);
        badDate.AddInt32("LoanStartDate", -5);
        Message noUnknown(code::MFsv);
        noUnknown.AddInt32("SolveFlag", 12);
        Message good(code::MFsv);
        good.AddDouble("PV", 5000);
        const QByteArray valid = good.Flatten();
        QTest::addColumn<QString>("reason");
        const QString notADocument = "the file is not a loan document";
        QTest::newRow("empty") << QByteArray() << notADocument;
        QTest::newRow("garbage") << QByteArray("This is a text file, not a loan.\n")
                                 << notADocument;
        QTest::newRow("truncated") << valid.left(valid.size() - 3) << notADocument;
        QTest::newRow("wrong type")
            << wrongType.Flatten() << QString("field \"PV\" has the wrong type");
        QTest::newRow("no date") << badDate.Flatten()
                                 << QString("the loan start date is no calendar date");
        QTest::newRow("no unknown") << noUnknown.Flatten() << QString("the unknown");
        QTest::newRow("huge") << QByteArray(kMaxFlattenedSize + 10, 'A')
                              << QString("larger than any loan document");
        // What the Loan tab and the command line refuse, named by its field.
        Message reversed(code::MFsv);
        reversed.AddInt32("LoanStartDate", CDate(12, 31, 9999).JulianDay());
        reversed.AddInt32("PaymentStartdate", CDate(2, 1, 2024).JulianDay());
        QTest::newRow("payment before the loan")
            << reversed.Flatten()
            << QString("field \"PaymentStartdate\" holds a payment start before the loan start");
        Message prepaid(code::MFsv);
        prepaid.AddInt32("LoanStartDate", CDate(1, 1, 2024).JulianDay());
        prepaid.AddInt32("PaymentStartdate", CDate(2, 1, 2024).JulianDay());
        prepaid.AddInt32("PrePaidIntDays", 32);
        QTest::newRow("prepaid days")
            << prepaid.Flatten()
            << QString("field \"PrePaidIntDays\" holds 32 prepaid "
                       "interest days, which must not exceed the 31 days");
        Message frequency(code::MFsv);
        frequency.AddInt32("NPPerYear", 7);
        QTest::newRow("frequency") << frequency.Flatten()
                                   << QString("field \"NPPerYear\" holds 7, none of the payment "
                                              "frequencies");
        Message count(code::MFsv);
        count.AddInt32("PaySeries", 1);
        count.AddInt32("PaySkipCount", -5);
        QTest::newRow("negative count")
            << count.Flatten() << QString("field \"PaySkipCount\" holds a negative count");
    }
    void damagedFilesLeaveANewDocument() {
        QFETCH(QByteArray, bytes);
        writeBytes("damaged.amortiva", bytes);
        AmortivaWindow* r = open(path("damaged.amortiva"));
        auto* alert = r->findChild<QMessageBox*>("DamagedFileAlert");
        QVERIFY(alert);
        QCOMPARE(alert->text(), QString("This loan file is damaged!"));
        // Which file, and why.
        QVERIFY2(alert->informativeText().startsWith(
                     QString("\"%1\" cannot be read: ").arg(path("damaged.amortiva"))),
                 qPrintable(alert->informativeText()));
        QFETCH(QString, reason);
        QVERIFY2(alert->informativeText().contains(reason), qPrintable(alert->informativeText()));
        QCOMPARE(alert->buttons().size(), 1);
        // A problem: the warning icon, and the button as Qt names it.
        QCOMPARE(alert->icon(), QMessageBox::Warning);
        QCOMPARE(alert->buttons().first()->text(), QString("OK"));
        QCOMPARE(r->DocumentTitle(), QString("damaged.amortiva"));
        QVERIFY(r->FileRef().isEmpty());
        QCOMPARE(r->state().loan.PV, 0.0);
        QCOMPARE(r->state().LoanCalculateFlag, 0x1F4u);
        QVERIFY(!r->LoanModified());
        // Still a usable document: entries work, and saving asks where to save.
        enter(r->loanBox()->loanBalance(), "1000");
        QCOMPARE(r->state().loan.PV, 1000.0);
        QTRY_VERIFY(r->LoanModified());
        // Without a file of its own, "Save" asks where to save.
        QVERIFY(r->action(code::MFsv)->isEnabled());
        choose(r, code::MFsa);
        QTRY_VERIFY(savePanel());
        QFile file(path("damaged.amortiva"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), qint64(bytes.size()));
    }

    void missingFieldsKeepNewDocumentValues() {
        Message sparse(code::MFsv);
        sparse.AddDouble("PV", 2500);
        QVERIFY(writeDocumentFile(path("sparse.amortiva"), sparse, nullptr));
        AmortivaWindow* r = open(path("sparse.amortiva"));
        QVERIFY(!r->findChild<QMessageBox*>("DamagedFileAlert"));
        QCOMPARE(r->state().loan.PV, 2500.0);
        QCOMPARE(r->state().loan.NPPerYear, 12);
        QCOMPARE(r->state().DayCountBasis, 365);
        QCOMPARE(r->state().LoanCalculateFlag, 0x1F4u);
    }

    void saveAsThenSaveWritesToTheNewPlace() {
        QDir(dir_.path()).mkdir("other");
        AmortivaWindow* w = mortgage();
        choose(w, code::MFsa);
        QFileDialog* panel = savePanel();
        QVERIFY(panel);
        QCOMPARE(panel->defaultSuffix(), QString("amortiva"));
        panel->setDirectory(path("other"));
        panel->findChild<QLineEdit*>("fileNameEdit")->setText("moved");
        QMetaObject::invokeMethod(panel, "accept");
        QTRY_COMPARE(w->DocumentTitle(), QString("moved.amortiva"));
        QVERIFY(QFile::exists(path("other/moved.amortiva")));
        enter(w->loanBox()->loanBalance(), "123456");
        QTRY_VERIFY(w->action(code::MFsv)->isEnabled());
        choose(w, code::MFsv);
        QVERIFY(!w->LoanModified());
        Message read(0);
        QVERIFY(readDocumentFile(path("other/moved.amortiva"), read, nullptr));
        double pv = 0;
        read.FindDouble("PV", &pv);
        QCOMPARE(pv, 123456.0);
    }

    void failedSaveKeepsTheDocumentOpenAndModified() {
        AmortivaWindow* w = mortgage();
        QPointer<AmortivaWindow> guard(w);
        QTRY_VERIFY(w->LoanModified());
        const QString title = w->DocumentTitle();
        // The name is taken by a folder: no file can be written there.
        QDir(dir_.path()).mkdir("taken.amortiva");
        w->QuitOnceSaved();
        w->MessageReceived(*std::make_unique<Message>(saveRequest(dir_.path(), "taken.amortiva")));
        settle();
        QVERIFY(guard);
        QVERIFY(w->LoanModified());
        QCOMPARE(w->DocumentTitle(), title);
        auto* alert = w->findChild<QMessageBox*>("SaveErrorAlert");
        QVERIFY(alert);
        QVERIFY(alert->text().contains("taken.amortiva"));
    }

    void promptSaveOnAFileDocumentSavesAndCloses() {
        AmortivaWindow* w = mortgage();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "kept.amortiva")));
        AmortivaWindow* r = open(path("kept.amortiva"));
        enter(r->loanBox()->loanBalance(), "777");
        QTRY_VERIFY(r->LoanModified());
        QPointer<AmortivaWindow> guard(r);
        r->close();
        settle();
        QCOMPARE(prompt(r)->text(), QString("Save changes to \"kept.amortiva\" before closing?"));
        answer(prompt(r), "Save");
        QTRY_VERIFY(!guard);
        Message read(0);
        QVERIFY(readDocumentFile(path("kept.amortiva"), read, nullptr));
        double pv = 0;
        read.FindDouble("PV", &pv);
        QCOMPARE(pv, 777.0);
    }

    void promptSaveOnAnUntitledDocumentOpensThePanel() {
        AmortivaWindow* w = mortgage();
        QPointer<AmortivaWindow> guard(w);
        w->close();
        settle();
        answer(prompt(w), "Save");
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = savePanel()));
        panel->reject();
        settle();
        QVERIFY(guard);
        QVERIFY(w->LoanModified());
        // Closing again asks again.
        w->close();
        settle();
        answer(prompt(w), "Cancel");
        QVERIFY(guard);
        w->close();
        settle();
        answer(prompt(w), "Don't save");
        QTRY_VERIFY(!guard);
    }

    void saveAndCloseTakeAnEntryStillBeingTyped() {
        AmortivaWindow* w = mortgage();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "typed.amortiva")));
        AmortivaWindow* r = open(path("typed.amortiva"));
        QTRY_VERIFY(!r->LoanModified());
        typeOnly(r->loanBox()->loanBalance(), "4321");
        choose(r, code::MFsv);
        settle();
        Message read(0);
        QVERIFY(readDocumentFile(path("typed.amortiva"), read, nullptr));
        double pv = 0;
        read.FindDouble("PV", &pv);
        QCOMPARE(pv, 4321.0);
        QTRY_VERIFY(!r->LoanModified());
        // Closing with a typed entry asks first.
        typeOnly(r->loanBox()->loanBalance(), "999");
        QPointer<AmortivaWindow> guard(r);
        r->close();
        settle();
        QVERIFY(guard);
        QTRY_VERIFY(prompt(r));
        answer(prompt(r), "Save");
        QTRY_VERIFY(!guard);
        QVERIFY(readDocumentFile(path("typed.amortiva"), read, nullptr));
        read.FindDouble("PV", &pv);
        QCOMPARE(pv, 999.0);
    }

    void closeTakesABorrowerFieldStillBeingTyped() {
        AmortivaWindow* w = mortgage();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "named.amortiva")));
        AmortivaWindow* r = open(path("named.amortiva"));
        QTRY_VERIFY(!r->LoanModified());
        TextControl* name = r->tabView()->borrowerBox()->field(code::BNam);
        typeOnly(name, "Jane Roe");
        QPointer<AmortivaWindow> guard(r);
        r->close();
        settle();
        QVERIFY(guard);
        QTRY_VERIFY(prompt(r));
        answer(prompt(r), "Save");
        QTRY_VERIFY(!guard);
        AmortivaWindow* again = open(path("named.amortiva"));
        QCOMPARE(again->tabView()->borrowerBox()->field(code::BNam)->Text(), QString("Jane Roe"));
    }

    void textsLongerThanADocumentKeepsAreCutAndSaid() {
        AmortivaWindow* w = mortgage();
        LenderInputBox* lender = w->tabView()->lenderBox();
        BorrowerInputBox* borrower = w->tabView()->borrowerBox();
        // 1,100 bytes of two-byte characters, and a short text that fits.
        const QString longNote = QString(550, QChar(0xE9));
        lender->note()->setPlainText(longNote);
        enter(borrower->field(code::BNam), "Short Name");
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "long.amortiva")));
        auto* alert = w->findChild<QMessageBox*>("TextCutAlert");
        QVERIFY(alert);
        QVERIFY2(alert->text().contains("Lender Notes, after"), qPrintable(alert->text()));
        QVERIFY2(alert->text().contains("(character 511 of 550)"), qPrintable(alert->text()));
        QVERIFY(!alert->text().contains("Borrower"));
        // What the tab shows is what the document holds.
        QCOMPARE(lender->note()->toPlainText(), longNote.left(511));
        QVERIFY(!w->LoanModified());
        AmortivaWindow* r = open(path("long.amortiva"));
        QCOMPARE(r->tabView()->lenderBox()->note()->toPlainText(), longNote.left(511));
        QCOMPARE(r->tabView()->borrowerBox()->field(code::BNam)->Text(), QString("Short Name"));
        // Saving what fits says nothing.
        QVERIFY(r->SaveLoan(saveRequest(dir_.path(), "long.amortiva")));
        QVERIFY(!r->findChild<QMessageBox*>("TextCutAlert"));
    }

    void secondCloseBringsTheOnePromptForward() {
        AmortivaWindow* w = mortgage();
        w->close();
        settle();
        QMessageBox* first = prompt(w);
        QVERIFY(first);
        w->activateWindow();
        w->close();
        settle();
        QCOMPARE(w->findChildren<QMessageBox*>("SavePrompt").size(), 1);
        QCOMPARE(prompt(w), first);
        QVERIFY(first->isVisible());
        // Once answered, the next close asks again.
        answer(first, "Cancel");
        w->close();
        settle();
        QCOMPARE(w->findChildren<QMessageBox*>("SavePrompt").size(), 1);
    }

    void titleShowsTheModifiedState() {
        AmortivaWindow* w = mortgage();
        QTRY_VERIFY(w->LoanModified());
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->windowTitle(), w->DocumentTitle() + "[*]");
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "a[*]b.amortiva")));
        QVERIFY(!w->isWindowModified());
        // A mark in the name itself stays part of the name.
        QCOMPARE(w->DocumentTitle(), QString("a[*]b.amortiva"));
        QCOMPARE(w->windowTitle(), QString("a[*][*]b.amortiva[*]"));
        choose(w, code::SM78);
        QVERIFY(w->LoanModified());
        QVERIFY(w->isWindowModified());
        AmortivaWindow* r = open(path("a[*]b.amortiva"));
        QTRY_VERIFY(!r->LoanModified());
        QVERIFY(!r->isWindowModified());
        QCOMPARE(r->DocumentTitle(), QString("a[*]b.amortiva"));
    }

    void chosenSettingsCountAsChanges_data() {
        QTest::addColumn<quint32>("choice");
        QTest::newRow("method") << quint32(code::SM78);
        QTest::newRow("compounding") << quint32(code::COda);
        QTest::newRow("payment frequency") << quint32(code::PAbw);
        QTest::newRow("basis") << quint32(code::D360);
        QTest::newRow("unknown") << quint32(code::SUar);
    }
    void chosenSettingsCountAsChanges() {
        QFETCH(quint32, choice);
        AmortivaWindow* w = mortgage();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "setting.amortiva")));
        AmortivaWindow* r = open(path("setting.amortiva"));
        QTRY_VERIFY(!r->LoanModified());
        choose(r, choice);
        QTRY_VERIFY(r->LoanModified());
        QPointer<AmortivaWindow> guard(r);
        r->close();
        settle();
        QVERIFY(prompt(r));
        answer(prompt(r), "Save");
        QTRY_VERIFY(!guard);
        AmortivaWindow* again = open(path("setting.amortiva"));
        if (const UnknownChoice* u = findUnknown(choice))
            QCOMPARE(again->state().loan.unknown(), u->solveFlag);
        else
            QVERIFY(again->action(choice)->isChecked());
    }

    void ctrlSOnAnUntitledDocumentAsksWhereToSave() {
        AmortivaWindow* w = mortgage();
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        settle();
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = savePanel()));
        panel->setDirectory(dir_.path());
        panel->findChild<QLineEdit*>("fileNameEdit")->setText("keyed");
        QMetaObject::invokeMethod(panel, "accept");
        QTRY_COMPARE(w->DocumentTitle(), QString("keyed.amortiva"));
        QVERIFY(QFile::exists(path("keyed.amortiva")));
        QVERIFY(!w->LoanModified());
        QVERIFY(!w->action(code::MFsv)->isEnabled());
    }

    void promptSaveAfterSaveAsWritesTheDocumentsOwnFile() {
        QDir(dir_.path()).mkdir("own");
        AmortivaWindow* w = mortgage();
        choose(w, code::MFsa);
        QFileDialog* panel = savePanel();
        QVERIFY(panel);
        panel->setDirectory(path("own"));
        panel->findChild<QLineEdit*>("fileNameEdit")->setText("mine");
        QMetaObject::invokeMethod(panel, "accept");
        QTRY_COMPARE(w->DocumentTitle(), QString("mine.amortiva"));
        enter(w->loanBox()->annualRate(), "9.25");
        QTRY_VERIFY(w->LoanModified());
        QPointer<AmortivaWindow> guard(w);
        w->close();
        settle();
        answer(prompt(w), "Save");
        // No panel: the document is saved where it lives, and the window closes.
        QTRY_VERIFY(!guard);
        QVERIFY(!savePanel());
        QCOMPARE(QDir(dir_.path()).entryList({"mine*"}, QDir::Files), QStringList());
        Message read(0);
        QVERIFY(readDocumentFile(path("own/mine.amortiva"), read, nullptr));
        double rate = 0;
        read.FindDouble("AnRate", &rate);
        QCOMPARE(rate, 0.0925);
    }

    void quitStopsOnCancel() {
        AmortivaWindow* a = mortgage();
        AmortivaWindow* b = mortgage();
        QPointer<AmortivaWindow> ga(a), gb(b);
        AmortivaApp::instance()->QuitRequested();
        settle();
        QVERIFY(AmortivaApp::instance()->IsQuitInProgress());
        // The first window asks; "Don't save" closes it and the quit goes on to the next.
        AmortivaWindow* first = prompt(a) ? a : b;
        AmortivaWindow* second = first == a ? b : a;
        QPointer<AmortivaWindow> gfirst(first), gsecond(second);
        answer(prompt(first), "Don't save");
        QTRY_VERIFY(!gfirst);
        QTRY_VERIFY(prompt(second));
        answer(prompt(second), "Cancel");
        QVERIFY(!AmortivaApp::instance()->IsQuitInProgress());
        QVERIFY(gsecond);
    }

    // Quitting with two changed windows, the one in front the second: each prompt comes with its
    // own document brought forward and active.
    void quitBringsEachWindowForwardWithItsPrompt() {
        AmortivaWindow* a = mortgage();
        AmortivaWindow* b = mortgage();
        b->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(b));
        // The document windows in the order they became active.
        struct ActivationLog : QObject {
            QList<QPointer<QWidget>> activated;
            bool eventFilter(QObject* watched, QEvent* e) override {
                if (e->type() == QEvent::WindowActivate && qobject_cast<AmortivaWindow*>(watched))
                    activated << static_cast<QWidget*>(watched);
                return false;
            }
        } log;
        qApp->installEventFilter(&log);
        QPointer<AmortivaWindow> ga(a), gb(b);
        AmortivaApp::instance()->QuitRequested();
        QTRY_VERIFY(prompt(a) && prompt(a)->isVisible());
        QVERIFY(!prompt(b));
        QCOMPARE(prompt(a)->parentWidget(), static_cast<QWidget*>(a));
        QTRY_VERIFY(!log.activated.isEmpty());
        QCOMPARE(log.activated.last(), QPointer<QWidget>(a));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(prompt(a)));
        answer(prompt(a), "Don't save");
        QTRY_VERIFY(!ga);
        QTRY_VERIFY(gb && prompt(b) && prompt(b)->isVisible());
        QTRY_COMPARE(log.activated.last(), QPointer<QWidget>(b));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(prompt(b)));
        qApp->removeEventFilter(&log);
        answer(prompt(b), "Cancel");
        QVERIFY(gb);
    }

    void documentWrittenByTheCommandLineOpens() {
        std::ostringstream out, err;
        const std::vector<std::string> args = {
            "--amount",   "20000",      "--rate",       "6",
            "--payments", "48",         "--loan-start", "01/15/2024",
            "--method",   "rule-of-78", "--save",       path("cli.amortiva").toStdString()};
        QCOMPARE(runCli(args, out, err, CDate(1, 1, 2024)), 0);
        AmortivaWindow* r = open(path("cli.amortiva"));
        QVERIFY(!r->findChild<QMessageBox*>("DamagedFileAlert"));
        QCOMPARE(r->state().loan.PV, 20000.0);
        QCOMPARE(r->state().loan.TotalPayPeriods, 48);
        QCOMPARE(r->state().ComputeMethod, 2);
        QVERIFY(r->action(code::SM78)->isChecked());
        QVERIFY(r->state().canCalculate());
        choose(r, code::MCca);
        QCOMPARE(r->loanBox()->periodicPayment()->Text().trimmed(),
                 QString::fromStdString(out.str().substr(0, out.str().find('\n'))).trimmed());
    }

    void openPanelShowsDocumentsAndOpensThem() {
        AmortivaWindow* w = mortgage();
        QVERIFY(w->SaveLoan(saveRequest(dir_.path(), "listed.amortiva")));
        writeBytes("notes.txt", "just text");
        choose(w, code::MFop);
        QFileDialog* panel = AmortivaApp::instance()->OpenPanel();
        QTRY_VERIFY(panel->isVisible());
        // The filter shows folders and loan documents, whatever their name, and nothing else.
        QSortFilterProxyModel* filter = qobject_cast<QSortFilterProxyModel*>(panel->proxyModel());
        QVERIFY(filter);
        QVERIFY(isLoanDocument(path("listed.amortiva")));
        QVERIFY(!isLoanDocument(path("notes.txt")));
        QFile::copy(path("listed.amortiva"), path("renamed.bin"));
        QVERIFY(isLoanDocument(path("renamed.bin")));
        panel->setDirectory(dir_.path());
        panel->findChild<QLineEdit*>("fileNameEdit")->setText("\"listed.amortiva\"");
        QMetaObject::invokeMethod(panel, "accept");
        QTRY_VERIFY(AmortivaApp::instance()->LastWindow() != w);
        QCOMPARE(AmortivaApp::instance()->LastWindow()->DocumentTitle(),
                 QString("listed.amortiva"));
        QCOMPARE(AmortivaApp::instance()->LastWindow()->FileRef(),
                 QFileInfo(path("listed.amortiva")).canonicalFilePath());
    }

    void lastWindowsDontSaveQuits() {
        cleanup();
        AmortivaWindow* w = mortgage();
        QCOMPARE(AmortivaApp::instance()->CountRegWindProcHolds(), 1);
        w->close();
        settle();
        answer(prompt(w), "Don't save");
        QTRY_COMPARE(AmortivaApp::instance()->CountRegWindProcHolds(), 0);
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    LoanDocumentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_LoanDocument.moc"
