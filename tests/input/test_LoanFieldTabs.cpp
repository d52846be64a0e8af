// The plan tabs' fields over the table of a loan's fields: each field gives its row's member
// (a percent divided by 100 once), shows it back, and accepts and refuses the values the command
// line and the document reader accept and refuse, in the same words.
#include <QtWidgets/QVBoxLayout>

#include <charconv>
#include <string>

#include "InputTestSupport.h"
#include "document/LoanFields.h"
#include "input/AnalysisInputBox.h"
#include "input/FormFields.h"
#include "input/InputTabView.h"
#include "input/InterestInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"

using namespace amortiva;

Q_DECLARE_METATYPE(amortiva::FieldId)

namespace {

QString text(const LoanField& f, double v) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed,
                                   f.storedWhole() ? 0 : 3);
    return QString::fromLatin1(buffer, int(end.ptr - buffer));
}

PaymentPlan::Series seriesOf(const LoanField& f) {
    for (int s = 1; s <= int(PaymentPlan::Series::ExistingFixed); ++s)
        if (f.series & seriesBit(PaymentPlan::Series(s)))
            return PaymentPlan::Series(s);
    return PaymentPlan::Series::Regular;
}

struct Tabs {
    QWidget window;
    InputTabView* view = new InputTabView(QStringLiteral("amortiva_view"), &window);
    Tabs() { (new QVBoxLayout(&window))->addWidget(view); }

    // The field of a plan row, its series shown first.
    NumberInputControl* show(const LoanField& f) {
        QWidget* box = view->analysisBox();
        if (f.tab == FieldTab::Payment) {
            PaymentPlan plan;
            plan.series = seriesOf(f);
            view->paymentBox()->SetPlan(plan);
            box = view->paymentBox();
        } else if (f.tab == FieldTab::Interest) {
            box = view->interestBox();
        }
        return box->findChild<NumberInputControl*>(QString::fromLatin1(f.object));
    }
    // The plans as the window reads them.
    double read(const LoanField& f) {
        PaymentPlan p = view->paymentBox()->GetPlan();
        RatePlan r;
        view->interestBox()->GetPlan(r);
        view->analysisBox()->GetRateIndex(r);
        return planValue(f, p, r);
    }
};

} // namespace

class TestLoanFieldTabs : public QObject {
    Q_OBJECT

private slots:
    void eachFieldGivesItsRowsMember_data() {
        QTest::addColumn<FieldId>("id");
        for (const LoanField& f : planFields())
            if (f.planNumber())
                QTest::newRow(f.object) << f.id;
    }

    // Typed in percent, kept as a fraction; shown by SetPlan as it was typed.
    void eachFieldGivesItsRowsMember() {
        QFETCH(FieldId, id);
        const LoanField& f = field(id);
        const double given = f.whole() ? f.range.low + 7 : f.percent() ? 0.125 : 0.25;
        Tabs tabs;
        NumberInputControl* typed = tabs.show(f);
        QVERIFY(typed);
        typed->SetText(text(f, given));
        QCOMPARE(formFieldProblem(typed), QString());
        QCOMPARE(tabs.read(f), f.percent() ? given / 100 : given);

        Tabs shown;
        NumberInputControl* back = shown.show(f);
        PaymentPlan p;
        p.series = seriesOf(f);
        RatePlan r;
        setPlanValue(f, p, r, fromGiven(f, given));
        if (f.tab == FieldTab::Payment)
            shown.view->paymentBox()->SetPlan(p);
        shown.view->interestBox()->SetPlan(r);
        shown.view->analysisBox()->SetRateIndex(r);
        back = shown.view->findChild<NumberInputControl*>(QString::fromLatin1(f.object));
        QVERIFY(back);
        QCOMPARE(back->Text().trimmed().toDouble(), given);
        QCOMPARE(shown.read(f), fromGiven(f, given));
    }

    void rangesAreTheTables_data() {
        QTest::addColumn<FieldId>("id");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        for (const LoanField& f : planFields()) {
            if (!f.planNumber())
                continue;
            const double step = f.whole() ? 1 : 0.001;
            const FieldRange& r = f.range;
            const double low = r.lowOpen ? r.low + step : r.low;
            const double below = r.lowOpen ? r.low : r.low - step;
            for (auto [value, accepted] :
                 {std::pair{low, true}, std::pair{below, false}, std::pair{r.high, true},
                  std::pair{r.high + step, false}})
                QTest::addRow("%s %s", f.object, qPrintable(text(f, value)))
                    << f.id << value << accepted;
        }
    }

    // The lowest and highest accepted and the first refused at each end, as the options and the
    // document reader take them.
    void rangesAreTheTables() {
        QFETCH(FieldId, id);
        QFETCH(double, value);
        QFETCH(bool, accepted);
        const LoanField& f = field(id);
        Tabs tabs;
        NumberInputControl* typed = tabs.show(f);
        QVERIFY(typed);
        typed->SetText(text(f, value));
        QCOMPARE(formFieldProblem(typed),
                 accepted ? QString() : QString::fromStdString(fieldRangeMessage(f)));
    }
};

QTEST_MAIN(TestLoanFieldTabs)
#include "test_LoanFieldTabs.moc"
