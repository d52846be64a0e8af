// Tests of the input tab view and the Loan tab: the tabs and fields as built, how field messages
// reach the window, the solved-value updates, the unknown marker, the summary, and filling the
// fields from a loan document.
#include "input/LoanInputBox.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <limits>

#include "InputTestSupport.h"
#include "calendar/CDate.h"
#include "input/AnalysisInputBox.h"
#include "input/ContactInputBox.h"
#include "input/DateInputControl.h"
#include "input/InputCodes.h"
#include "input/InputTabView.h"
#include "input/InterestInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"
#include "schedule/ScheduleDriver.h"

using namespace amortiva;
using amortiva::test::RecordingWindow;

namespace {

QString dateText(const CDate& date) {
    char text[11];
    date.cStr(text, "MM/DD/CCYY");
    return QString::fromLatin1(text);
}

} // namespace

class TestLoanInputBox : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        RecordingWindow window;
        InputTabView* tabs;
        LoanInputBox* loan;
        Fixture() {
            tabs = new InputTabView(QStringLiteral("amortiva_view"), &window);
            loan = tabs->loanBox();
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(tabs);
        }
        NumberInputControl* number(const QString& name) const {
            return loan->findChild<NumberInputControl*>(name);
        }
    };

private slots:
    void sixTabsInOrder() {
        Fixture f;
        const QStringList labels{"Loan", "Interest", "Payment", "Analysis", "Lender", "Borrower"};
        QCOMPARE(f.tabs->count(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(f.tabs->tabText(i), labels[i]);
            QCOMPARE(f.tabs->widget(i)->objectName(), labels[i]);
        }
        QCOMPARE(f.tabs->widget(0), static_cast<QWidget*>(f.tabs->loanBox()));
        QCOMPARE(f.tabs->widget(1), static_cast<QWidget*>(f.tabs->interestBox()));
        QCOMPARE(f.tabs->widget(2), static_cast<QWidget*>(f.tabs->paymentBox()));
        QCOMPARE(f.tabs->widget(3), static_cast<QWidget*>(f.tabs->analysisBox()));
        QCOMPARE(f.tabs->widget(4), static_cast<QWidget*>(f.tabs->lenderBox()));
        QCOMPARE(f.tabs->widget(5), static_cast<QWidget*>(f.tabs->borrowerBox()));
    }

    void numberFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<std::uint32_t>("what");
        QTest::addColumn<bool>("zeroAcceptable");
        QTest::newRow("loan balance") << "LoanBalance"
                                      << "Loan Balance:"
                                      << "0.000" << false << code::LBen << false;
        QTest::newRow("rate") << "AnnualPercentageRate"
                              << "Annual Percentage Rate:"
                              << "0.000" << false << code::ARen << true; // 0 %: interest-free
        QTest::newRow("payment") << "PeriodicPayment"
                                 << "Periodic Payment:"
                                 << "0.000" << false << code::PPen << false;
        QTest::newRow("payments") << "NumberOfPayments"
                                  << "Number of Payments:"
                                  << "0" << true << code::NPen << false;
        QTest::newRow("points") << "PointsPaid"
                                << "Number of Points Paid:"
                                << "0.000" << false << code::POen << true;
        QTest::newRow("ending balance") << "EndingBalance"
                                        << "Ending Balance:"
                                        << "0.000" << false << code::EBen << true;
        QTest::newRow("prepaid days") << "PrepaidInterestDays"
                                      << "Prepaid Interest Days:"
                                      << "0" << true << code::PIen << true;
    }

    void numberFields() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(bool, integer);
        QFETCH(std::uint32_t, what);
        QFETCH(bool, zeroAcceptable);
        Fixture f;
        NumberInputControl* field = f.number(name);
        QVERIFY(field);
        QCOMPARE(f.loan->numberField(what), field);
        QCOMPARE(field->Label(), label);
        QCOMPARE(field->Text(), text);
        QCOMPARE(field->IsInteger(), integer);
        QCOMPARE(field->GetMessage().what, what);
        QCOMPARE(field->Target(), static_cast<QObject*>(f.loan));
        QVERIFY(field->TextView()->alignment() & Qt::AlignRight);
        field->GetValue();
        QCOMPARE(field->Validate(), zeroAcceptable);
        field->SetValue(1);
        QVERIFY(field->Validate());
    }

    void dateFieldsStartTodayAndAMonthLater() {
        Fixture f;
        const CDate today;
        CDate later = today;
        later.AddMonth(1);
        QCOMPARE(f.loan->loanStartDate()->Text(), dateText(today));
        QCOMPARE(f.loan->paymentStartDate()->Text(), dateText(later));
        QCOMPARE(f.loan->dateField(code::LSen), f.loan->loanStartDate());
        QCOMPARE(f.loan->dateField(code::PSen), f.loan->paymentStartDate());
        QCOMPARE(f.loan->loanStartDate()->Label(), QStringLiteral("Loan Start Date:"));
        QCOMPARE(f.loan->paymentStartDate()->Label(), QStringLiteral("Payment Start Date:"));
    }

    void tabMovesThroughTheFieldsInOrder() {
        Fixture f;
        QVERIFY(f.window.showActive());
        f.loan->infoView()->setFocus();
        const QList<QWidget*> order{
            f.loan->loanBalance()->TextView(),     f.loan->annualRate()->TextView(),
            f.loan->periodicPayment()->TextView(), f.loan->numberOfPayments()->TextView(),
            f.loan->pointsPaid()->TextView(),      f.loan->endingBalance()->TextView(),
            f.loan->loanStartDate()->TextView(),   f.loan->paymentStartDate()->TextView(),
            f.loan->prepaidDays()->TextView(),     f.loan->otherCharges()->TextView(),
            f.loan->aprCheck()->TextView(),        f.loan->roundingButton(),
            f.loan->calculateButton()};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void fieldMessagesGoThroughTheBoxToTheWindow() {
        Fixture f;
        QVERIFY(f.window.showActive());
        QLineEdit* view = f.loan->loanBalance()->TextView();
        view->setFocus();
        view->selectAll();
        QTest::keyClicks(view, QStringLiteral("1500"));
        QTest::keyClick(view, Qt::Key_Return);
        test::drainMessages();
        QCOMPARE(f.window.count(code::NMme), 4);
        QCOMPARE(f.window.count(code::LBen), 1);
        const Message entry = f.window.last(code::LBen);
        QCOMPARE(messageSource<NumberInputControl>(entry), f.loan->loanBalance());
        QCOMPARE(f.loan->loanBalance()->GetValue().d, 1500.0);
    }

    // "Check an APR:" judges a typed rate against the summary's disclosure in the box itself:
    // nothing of it reaches the window, and a new summary judges it again.
    void aprCheckSaysWhetherTheRateIsWithinTheTolerance_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("irregular");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("the rate") << "7.655" << false
                                  << "Within the tolerance, 0.125, of 7.655 % (7.65 %)";
        QTest::newRow("an eighth above") << "7.779" << false
                                         << "Within the tolerance, 0.125, of 7.655 % (7.65 %)";
        QTest::newRow("beyond an eighth") << "7.79" << false
                                          << "Outside the tolerance, 0.125, of 7.655 % (7.65 %)";
        QTest::newRow("irregular, within a quarter")
            << "7.41" << true << "Within the tolerance, 0.250, of 7.655 % (7.65 %)";
        QTest::newRow("irregular, beyond a quarter")
            << "7.91" << true << "Outside the tolerance, 0.250, of 7.655 % (7.65 %)";
        QTest::newRow("nothing typed") << "" << false << "";
    }
    void aprCheckSaysWhetherTheRateIsWithinTheTolerance() {
        QFETCH(QString, typed);
        QFETCH(bool, irregular);
        QFETCH(QString, verdict);
        Fixture f;
        QVERIFY(f.window.showActive());
        SummaryFigures figures;
        Disclosure d;
        d.apr = 0.076549;
        d.irregular = irregular;
        d.tolerance = irregular ? kIrregularTolerance : kRegularTolerance;
        figures.disclosure = d;
        f.loan->SetInfoText(figures);
        QCOMPARE(f.loan->aprCheck()->Label(), QStringLiteral("Check an APR:"));
        QLineEdit* view = f.loan->aprCheck()->TextView();
        view->setFocus();
        view->selectAll();
        QTest::keyClicks(view, typed);
        QTest::keyClick(view, Qt::Key_Return);
        test::drainMessages();
        QCOMPARE(f.loan->aprVerdict()->text(), verdict);
        QVERIFY(f.window.received.isEmpty());
        // A summary without a rate leaves nothing to judge against.
        d.apr = std::numeric_limits<double>::quiet_NaN();
        figures.disclosure = d;
        f.loan->SetInfoText(figures);
        QCOMPARE(f.loan->aprVerdict()->text(),
                 typed.isEmpty() ? QString()
                                 : QStringLiteral("The annual percentage rate cannot be computed."));
    }

    void calculateButtonPostsLCbtWhileEnabled() {
        Fixture f;
        QVERIFY(f.window.showActive());
        QCOMPARE(f.loan->calculateButton()->objectName(), QStringLiteral("Calculate"));
        QTest::mouseClick(f.loan->calculateButton(), Qt::LeftButton);
        test::drainMessages();
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{code::LCbt});
        f.loan->SetCalculateEnabled(false);
        QTest::mouseClick(f.loan->calculateButton(), Qt::LeftButton);
        test::drainMessages();
        QCOMPARE(f.window.count(code::LCbt), 1);
    }

    void setAutoCalculateRenamesTheButton() {
        Fixture f;
        QCOMPARE(f.loan->calculateButton()->text(), QStringLiteral("Calculate"));
        f.loan->SetAutoCalculate(true);
        QCOMPARE(f.loan->calculateButton()->text(), QStringLiteral("Auto Calc"));
        QCOMPARE(f.loan->calculateButton()->objectName(), QStringLiteral("Calculate"));
        f.loan->SetAutoCalculate(false);
        QCOMPARE(f.loan->calculateButton()->text(), QStringLiteral("Calculate"));
    }

    void updates_data() {
        QTest::addColumn<std::uint32_t>("what");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("payment") << code::UPpm << "PeriodicPayment"
                                 << "UpdatePPayment" << 699.215 << "        699.215";
        // Rates show six decimals.
        QTest::newRow("rate in percent") << code::UPar << "AnnualPercentageRate"
                                         << "UpdateAPR" << 7.5 << "       7.500000";
        QTest::newRow("rate cut to six decimals")
            << code::UPar << "AnnualPercentageRate"
            << "UpdateAPR" << 8.93569512345 << "       8.935695";
        QTest::newRow("ending balance") << code::UPfv << "EndingBalance"
                                        << "UpdateFV" << 0.0 << "          0.000";
        QTest::newRow("loan balance") << code::UPba << "LoanBalance"
                                      << "UpdatePV" << 100000.0 << "     100000.000";
        QTest::newRow("number of payments") << code::UPtp << "NumberOfPayments"
                                            << "UpdateTPP" << 360.0 << "            360";
        // A fixed text the field would cut is shown in scientific form instead.
        QTest::newRow("balance beyond the field") << code::UPba << "LoanBalance"
                                                  << "UpdatePV" << 1.5e25 << "1.50000000e+25";
    }

    void updates() {
        QFETCH(std::uint32_t, what);
        QFETCH(QString, fieldName);
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(QString, text);
        Fixture f;
        NumberInputControl* field = f.number(fieldName);
        field->SetValue(5);
        Message update(what);
        if (what == code::UPtp)
            update.AddInt32(name.toStdString(), std::int32_t(value));
        else
            update.AddDouble(name.toStdString(), value);
        QVERIFY(PostMessage(f.loan, update));
        test::drainMessages();
        QCOMPARE(field->Text().trimmed(), text.trimmed());
        QCOMPARE(field->Text().size(), std::max<qsizetype>(text.size(), 15));
        // The solved value becomes the field's value whole, whatever the text rounds it to, and
        // is what the field enters while it shows that text; nothing was announced.
        const NumberValue entered = field->EnteredValue();
        QVERIFY((field->IsInteger() ? double(entered.i) : entered.d) == value);
        QVERIFY((field->IsInteger() ? double(field->Value().i) : field->Value().d) == value);
        QVERIFY(f.window.received.isEmpty());
        // Typed over, the field holds what is typed.
        field->SetText(QStringLiteral("12"));
        QCOMPARE(field->IsInteger() ? double(field->EnteredValue().i) : field->EnteredValue().d,
                 12.0);
    }

    void updateWithoutItsFieldChangesNothing() {
        Fixture f;
        QVERIFY(PostMessage(f.loan, Message(code::UPpm)));
        test::drainMessages();
        QCOMPARE(f.loan->periodicPayment()->Text(), QStringLiteral("0.000"));
    }

    void setSolveForMarksAndReleases_data() {
        QTest::addColumn<std::uint32_t>("solveType");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<std::uint32_t>("what");
        QTest::newRow("loan amount") << 30u << "LoanBalance" << code::LBen;
        QTest::newRow("rate, payments in advance") << 47u << "AnnualPercentageRate" << code::ARen;
        QTest::newRow("term") << 54u << "NumberOfPayments" << code::NPen;
        QTest::newRow("payment, in advance") << 59u << "PeriodicPayment" << code::PPen;
        QTest::newRow("ending balance") << 60u << "EndingBalance" << code::EBen;
    }

    void setSolveForMarksAndReleases() {
        QFETCH(std::uint32_t, solveType);
        QFETCH(QString, fieldName);
        QFETCH(std::uint32_t, what);
        Fixture f;
        QVERIFY(f.window.showActive());
        NumberInputControl* field = f.number(fieldName);

        f.loan->SetSolveFor(solveType, true);
        QVERIFY(field->LabelView()->font().bold());
        QCOMPARE(field->Text(), QStringLiteral("Unknown"));
        QVERIFY(field->TextView()->isReadOnly());
        QCOMPARE(field->TextView()->focusPolicy(), Qt::NoFocus);
        // Read-only across a change of tab, and it sends nothing while marked.
        f.tabs->setCurrentIndex(1);
        f.tabs->setCurrentIndex(0);
        QVERIFY(field->TextView()->isReadOnly());
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());

        f.loan->SetSolveFor(solveType, false);
        QVERIFY(!field->LabelView()->font().bold());
        QCOMPARE(field->Text(), QStringLiteral("0"));
        QVERIFY(!field->TextView()->isReadOnly());
        test::drainMessages();
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{what});
        QCOMPARE(messageSource<NumberInputControl>(f.window.last(what)), field);
    }

    void releasingKeepsAnyOtherText() {
        Fixture f;
        f.loan->periodicPayment()->SetValue(123);
        f.loan->SetSolveFor(58, false);
        QCOMPARE(f.loan->periodicPayment()->Text().trimmed(), QStringLiteral("123.000"));
        test::drainMessages();
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{code::PPen});
    }

    void solveTypeOutsideTheTableChangesNothing() {
        Fixture f;
        for (std::uint32_t solveType : {0u, 29u, 32u, 62u})
            f.loan->SetSolveFor(solveType, true);
        for (NumberInputControl* field : f.loan->findChildren<NumberInputControl*>()) {
            QVERIFY(field->Text() != QStringLiteral("Unknown"));
            QVERIFY(!field->TextView()->isReadOnly());
        }
    }

    void setInfoText_data() {
        QTest::addColumn<double>("effAnRate");
        QTest::addColumn<long>("endingDate");
        QTest::addColumn<QString>("line6");
        QTest::addColumn<QString>("line9");
        const QString today = dateText(CDate());
        QTest::newRow("zeros end today") << 0.0 << 0L << "Eff. annual rate:  0.000000       "
                                         << "Ending date:       " + today;
        QTest::newRow("8.25 percent") << 0.0825 << 2451545L << "Eff. annual rate:  8.250000       "
                                      << "Ending date:       01/01/2000";
    }

    void setInfoText() {
        QFETCH(double, effAnRate);
        QFETCH(long, endingDate);
        QFETCH(QString, line6);
        QFETCH(QString, line9);
        Fixture f;
        f.loan->SetInfoText(0, 0, 0, 0, 0, effAnRate, 0, 0, endingDate, 0);
        const QStringList lines = f.loan->infoView()->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], QStringLiteral("Points paid:       0.000          "));
        QCOMPARE(lines[5], line6);
        QCOMPARE(lines[8], line9);
        QCOMPARE(lines[9], QStringLiteral("Total days:        0       "));
        QCOMPARE(f.loan->infoView()->toPlainText().toStdString(), f.loan->InfoText());
        QVERIFY(f.loan->infoView()->isReadOnly());
        QCOMPARE(f.loan->infoView()->objectName(), QStringLiteral("InfoView"));
    }

    void aNewTabShowsAZeroSummaryEndingToday() {
        Fixture f;
        QCOMPARE(f.loan->InfoText(), summaryText(SummaryFigures{}, CDate()));
    }

    void setTabValuesFillsTheFieldsSilently() {
        Fixture f;
        Message document;
        document.AddDouble("PV", 100000);
        document.AddDouble("AnRate", 0.075);
        document.AddDouble("PerPayment", 699.215);
        document.AddInt32("TotalPayPeriods", 360);
        document.AddDouble("FV", 0);
        document.AddInt32("LoanStartDate", 2451545);
        document.AddInt32("PaymentStartdate", 2451576);
        document.AddInt32("PrePaidIntDays", 3);
        document.AddDouble("PointsPaid", 1.5);
        f.loan->SetTabValues(document);

        QCOMPARE(f.loan->loanBalance()->Text().trimmed(), QStringLiteral("100000.000"));
        QCOMPARE(f.loan->annualRate()->Text().trimmed(), QStringLiteral("7.500000"));
        QCOMPARE(f.loan->periodicPayment()->Text().trimmed(), QStringLiteral("699.215"));
        QCOMPARE(f.loan->numberOfPayments()->Text(), QStringLiteral("   360"));
        QCOMPARE(f.loan->endingBalance()->Text().trimmed(), QStringLiteral("0.000"));
        QCOMPARE(f.loan->loanStartDate()->Text(), QStringLiteral("01/01/2000"));
        QCOMPARE(f.loan->paymentStartDate()->Text(), QStringLiteral("02/01/2000"));
        QCOMPARE(f.loan->prepaidDays()->Text(), QStringLiteral("     3"));
        QCOMPARE(f.loan->pointsPaid()->Text().trimmed(), QStringLiteral("1.500"));
        QCOMPARE(f.loan->annualRate()->Value().d, 7.5);
        QCOMPARE(f.loan->loanStartDate()->Value(), 2451545);
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }

    void setTabValuesLeavesMissingFieldsAlone() {
        Fixture f;
        Message document;
        document.AddDouble("PV", 2500);
        f.loan->SetTabValues(document);
        QCOMPARE(f.loan->loanBalance()->Text().trimmed(), QStringLiteral("2500.000"));
        QCOMPARE(f.loan->annualRate()->Text(), QStringLiteral("0.000"));
        QCOMPARE(f.loan->loanStartDate()->Text(), dateText(CDate()));
    }

    void theTabViewDropsMessagesWithoutACode() {
        Fixture f;
        QVERIFY(PostMessage(f.tabs, Message(0)));
        QVERIFY(PostMessage(f.tabs, Message(fourCC("ABCD"))));
        test::drainMessages();
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{fourCC("ABCD")});
    }
};

QTEST_MAIN(TestLoanInputBox)
#include "test_LoanInputBox.moc"
