// Tests of the pattern tabs (Interest, Payment, Analysis): their menus and marks, the fields each
// pattern or model rebuilds, the page corner, what their fields send the window, their tooltips,
// and the plans the tabs read and show.
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "InputTestSupport.h"
#include "input/AnalysisInputBox.h"
#include "input/FormFields.h"
#include "input/InputCodes.h"
#include "input/InputTabView.h"
#include "input/InterestInputBox.h"
#include "input/MenuField.h"
#include "input/NumberInputControl.h"
#include "input/PageFlipper.h"
#include "input/PaymentInputBox.h"
#include "input/TextControl.h"

using namespace amortiva;
using amortiva::test::BeepCounter;
using amortiva::test::RecordingWindow;

namespace {

bool isPaymentCode(std::uint32_t what) {
    for (std::uint32_t c :
         {code::PSre, code::PSas, code::PSps, code::PSsp, code::PSio, code::PSfp, code::PSef})
        if (what == c)
            return true;
    return false;
}

bool isAnalysisCode(std::uint32_t what) {
    for (std::uint32_t c : {code::AMno, code::AMlc, code::AMre, code::AMdc, code::AMep, code::AEst,
                            code::AElp, code::AEca, code::AEfi})
        if (what == c)
            return true;
    return false;
}

// Label, kind and text of a field, as one string: "Starting Amount: f 0.0".
QString describe(const NumberInputControl* field) {
    return field->Label() + QLatin1Char(' ') + QLatin1Char(field->Kind()) + QLatin1Char(' ') +
           field->Text();
}

} // namespace

class TestFormTabs : public QObject {
    Q_OBJECT

private:
    // The tab view in a window that relays the Payment and Analysis codes to their tabs.
    struct Fixture {
        RecordingWindow window;
        InputTabView* tabs;
        Fixture() {
            tabs = new InputTabView(QStringLiteral("amortiva_view"), &window);
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(tabs);
            window.forward = [this](const Message& message) -> QObject* {
                if (isPaymentCode(message.what))
                    return tabs->paymentBox();
                if (isAnalysisCode(message.what))
                    return tabs->analysisBox();
                return nullptr;
            };
        }
        PaymentInputBox* payment() const { return tabs->paymentBox(); }
        AnalysisInputBox* analysis() const { return tabs->analysisBox(); }
        QStringList patternFields() const {
            QStringList list;
            for (int i = 0; i < 4; ++i)
                if (NumberInputControl* field = payment()->patternField(i))
                    list << describe(field);
            return list;
        }
        // Chooses `item` in a menu field as a person would.
        void choose(MenuField* field, const QString& item) {
            test::answerNextMenu([item](QMenu* menu) { test::chooseItem(menu, item); });
            QTest::mouseClick(field->MenuButton(), Qt::LeftButton);
            test::drainMessages();
        }
    };

private slots:
    void aNewPaymentTabIsRegular() {
        Fixture f;
        QCOMPARE(f.payment()->seriesField()->MenuButton()->text(), QStringLiteral("Regular"));
        QCOMPARE(f.payment()->seriesField()->LabelView()->text(), QStringLiteral("Series:"));
        QVERIFY(f.patternFields().isEmpty());
        QCOMPARE(describe(f.payment()->startingPeriod()), QStringLiteral("Starting Period: i 1"));
        QCOMPARE(describe(f.payment()->numberOfPeriods()),
                 QStringLiteral("Number of Periods: i 0"));
        QCOMPARE(f.payment()->findChildren<NumberInputControl*>().size(), 2);
    }

    void patterns_data() {
        QTest::addColumn<std::uint32_t>("what");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("Regular") << code::PSre << QStringList{};
        QTest::newRow("Amount Step")
            << code::PSas
            << QStringList{"Starting Amount: f 0.0", "Amount Change: f 0.0",
                           "Number Per Level: f 1"};
        QTest::newRow("Percent Step")
            << code::PSps
            << QStringList{"Starting Amount: f 0.0", "Percent Change: f 0.0",
                           "Number Per Level: f 1"};
        QTest::newRow("Skip Payment")
            << code::PSsp
            << QStringList{"Amount to Make: f 0.0", "Amount to Skip: f 0.0", "Number to Make: i 1",
                           "Number to Skip: i 1"};
        QTest::newRow("Interest Only") << code::PSio << QStringList{};
        QTest::newRow("Fixed Principal") << code::PSfp << QStringList{"Principal Amount: f 0.0"};
        QTest::newRow("Existing Fixed")
            << code::PSef
            << QStringList{"Note Balance: f 0.0", "Principal Payment: f 0.0",
                           "Rate for Note: f 0.0"};
    }

    void patterns() {
        QFETCH(std::uint32_t, what);
        QFETCH(QStringList, fields);
        Fixture f;
        // Whatever was shown and typed before is replaced.
        f.payment()->SetSkipPayment();
        f.payment()->startingPeriod()->SetText(QStringLiteral("12"));
        QVERIFY(PostMessage(&f.window, Message(what)));
        test::drainMessages();
        QCOMPARE(f.patternFields(), fields);
        QCOMPARE(f.payment()->startingPeriod()->Text(), QStringLiteral("1"));
        QCOMPARE(f.payment()->numberOfPeriods()->Text(), QStringLiteral("0"));
        QCOMPARE(f.payment()->findChildren<NumberInputControl*>().size(), fields.size() + 2);
    }

    void theSeriesMenuSwitchesPatterns() {
        Fixture f;
        QVERIFY(f.window.showActive());
        f.tabs->setCurrentWidget(f.payment());
        MenuField* series = f.payment()->seriesField();

        f.choose(series, QStringLiteral("Skip Payment"));
        QCOMPARE(f.window.count(code::PSsp), 1);
        QCOMPARE(series->MenuButton()->text(), QStringLiteral("Skip Payment"));
        QCOMPARE(f.patternFields().size(), 4);
        QVERIFY(f.payment()->patternField(3)->isVisible());

        f.payment()->numberOfPeriods()->TextView()->setFocus();
        QTest::keyClicks(f.payment()->numberOfPeriods()->TextView(), QStringLiteral("7"));
        f.choose(series, QStringLiteral("Fixed Principal"));
        QCOMPARE(f.patternFields(), QStringList{"Principal Amount: f 0.0"});
        QCOMPARE(f.payment()->numberOfPeriods()->Text(), QStringLiteral("0"));
        QCOMPARE(series->MarkedLabel(), QStringLiteral("Fixed Principal"));
    }

    void patternFieldKindsTakeOrRefuseThePoint_data() {
        QTest::addColumn<std::uint32_t>("what");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        QTest::newRow("Number Per Level takes a point") << code::PSas << 2 << "1." << 0;
        QTest::newRow("Number to Make refuses it") << code::PSsp << 2 << "1" << 1;
        QTest::newRow("Number to Skip refuses it") << code::PSsp << 3 << "1" << 1;
    }

    void patternFieldKindsTakeOrRefuseThePoint() {
        QFETCH(std::uint32_t, what);
        QFETCH(int, index);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        Fixture f;
        PostMessage(f.payment(), Message(what));
        test::drainMessages();
        QLineEdit* view = f.payment()->patternField(index)->TextView();
        view->end(false);
        BeepCounter counter;
        QTest::keyClick(view, Qt::Key_Period);
        QCOMPARE(view->text(), after);
        QCOMPARE(counter.value(), beeps);
    }

    void aNewAnalysisTabHasNoModel() {
        Fixture f;
        QCOMPARE(f.analysis()->modelField()->MenuButton()->text(), QStringLiteral("None"));
        QCOMPARE(f.analysis()->modelField()->LabelView()->text(), QStringLiteral("Model:"));
        QVERIFY(!f.analysis()->startingPeriod());
        QVERIFY(!f.analysis()->numberOfPeriods());
        const QStringList expected{"Initial Rate Index: f 0.000", "Rate Margin: f 0.000",
                                   "Index Change Per Adjustment: f 0.000",
                                   "Index Adjustment Interval: f 0.000"};
        const QList<NumberInputControl*> fields{
            f.analysis()->initialRateIndex(), f.analysis()->rateMargin(),
            f.analysis()->indexChangePerAdjustment(), f.analysis()->indexAdjustmentInterval()};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(describe(fields[i]), expected[i]);
        AnalysisPlan plan;
        plan.model = AnalysisPlan::Model::Refinancing;
        f.analysis()->GetAnalysis(plan);
        QCOMPARE(plan, AnalysisPlan{});
    }

    void modelsShowTheirEntriesAndKeepThem_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("extra payment")
            << "Extra Payment"
            << QStringList{
                   "Extra Payment:", "Starting Period:", "Number of Periods:", "Lump Sums:"};
        QTest::newRow("refinancing") << "Refinancing" << QStringList{"Refinance After Payment:",
                                                                     "New Rate:",
                                                                     "New Number of Payments:",
                                                                     "New Points:",
                                                                     "Closing Costs:",
                                                                     "Cash Out:",
                                                                     "Discount Rate:"};
    }

    // A model shows the entries of its rows; what is typed into them survives another model and
    // comes back with its own, and the rate index stays through all of it.
    void modelsShowTheirEntriesAndKeepThem() {
        QFETCH(QString, model);
        QFETCH(QStringList, labels);
        Fixture f;
        QVERIFY(f.window.showActive());
        f.tabs->setCurrentWidget(f.analysis());
        f.analysis()->rateMargin()->SetText(QStringLiteral("2.5"));

        f.choose(f.analysis()->modelField(), model);
        QStringList shown;
        for (TextControl* field : f.analysis()->findChildren<TextControl*>())
            if (field->GetMessage().what == code::ATen && field->isVisible() &&
                !f.analysis()
                     ->findChild<QWidget*>(QStringLiteral("RateIndexColumn"))
                     ->isAncestorOf(field))
                shown << field->Label();
        QCOMPARE(shown, labels);

        // The first number entry of the model, typed into, then another model and back.
        NumberInputControl* first = nullptr;
        for (NumberInputControl* field : f.analysis()->findChildren<NumberInputControl*>())
            if (field->Label() == labels.front())
                first = field;
        QVERIFY(first);
        first->SetText(QStringLiteral("12"));
        f.choose(f.analysis()->modelField(), QStringLiteral("None"));
        QCOMPARE(f.analysis()->findChildren<NumberInputControl*>().size(), 4);
        f.choose(f.analysis()->modelField(), model);
        for (NumberInputControl* field : f.analysis()->findChildren<NumberInputControl*>())
            if (field->Label() == labels.front())
                QCOMPARE(field->Text().trimmed().toDouble(), 12.0);
        AnalysisPlan plan;
        f.analysis()->GetAnalysis(plan);
        QCOMPARE(plan.model, model == "Refinancing" ? AnalysisPlan::Model::Refinancing
                                                    : AnalysisPlan::Model::ExtraPayment);
        QCOMPARE(model == "Refinancing" ? double(plan.refinanceAfter) : plan.extra, 12.0);
        QCOMPARE(f.analysis()->rateMargin()->Text(), QStringLiteral("2.5"));
    }

    // Lump sums that are no list of them keep the ones before and say so in their field.
    void lumpSumsAreReadAsAList() {
        Fixture f;
        QVERIFY(f.window.showActive());
        f.tabs->setCurrentWidget(f.analysis());
        f.choose(f.analysis()->modelField(), QStringLiteral("Extra Payment"));
        TextControl* lumps = f.analysis()->lumpSumsField();
        QVERIFY(lumps);
        lumps->SetText(QStringLiteral("12:5000, 24:2500.5"));
        AnalysisPlan plan;
        f.analysis()->GetAnalysis(plan);
        QCOMPARE(plan.lumps, (std::vector<LumpSum>{{12, 5000}, {24, 2500.5}}));
        QVERIFY(lumps->Problem().isEmpty());
        lumps->SetText(QStringLiteral("12:5000, 24"));
        f.analysis()->GetAnalysis(plan);
        QCOMPARE(plan.lumps, (std::vector<LumpSum>{{12, 5000}, {24, 2500.5}}));
        QVERIFY(lumps->Problem().startsWith(QStringLiteral("Lump Sums must be")));
    }

    void theInterestPatternRelabelsItsMenuAndTellsTheWindow() {
        Fixture f;
        QVERIFY(f.window.showActive());
        InterestInputBox* interest = f.tabs->interestBox();
        f.tabs->setCurrentWidget(interest);
        QCOMPARE(interest->patternField()->MenuButton()->text(), QStringLiteral("Fixed"));
        QCOMPARE(interest->patternField()->LabelView()->text(), QStringLiteral("Pattern:"));

        f.choose(interest->patternField(), QStringLiteral("Adjustable"));
        QCOMPARE(interest->patternField()->MenuButton()->text(), QStringLiteral("Adjustable"));
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{code::IPad});
        QVERIFY(interest->IsAdjustable());
        const QStringList expected{"Initial Change Period: i 0", "Max. Initial Change: f 0.000",
                                   "Subsequent Change Interval: i 0",
                                   "Max. Subsequent Change: f 0.000", "Rate Cap/Floor: f 0.000"};
        const QList<NumberInputControl*> fields{
            interest->initialChangePeriod(), interest->maxInitialChange(),
            interest->subsequentChangeInterval(), interest->maxSubsequentChange(),
            interest->rateCapFloor()};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(describe(fields[i]), expected[i]);
            QVERIFY(fields[i]->isVisible());
            QVERIFY(fields[i]->isEnabled());
        }
    }

    void formFieldsFireTheirTabsEntry_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<std::uint32_t>("entry");
        QTest::newRow("Interest") << 1 << code::ITen;
        QTest::newRow("Payment") << 2 << code::PTen;
        QTest::newRow("Analysis") << 3 << code::ATen;
    }

    // Typing tells of each change ('NMme'); Enter fires the tab's entry with the field as its
    // source. The Analysis tab's "Index Adjustment Interval:" is read by nothing and fires no
    // entry.
    void formFieldsFireTheirTabsEntry() {
        QFETCH(int, tab);
        QFETCH(std::uint32_t, entry);
        Fixture f;
        QVERIFY(f.window.showActive());
        f.tabs->setCurrentIndex(tab);
        for (NumberInputControl* field : f.tabs->widget(tab)->findChildren<NumberInputControl*>()) {
            f.window.received.clear();
            field->TextView()->setFocus();
            QTest::keyClicks(field->TextView(), QStringLiteral("12"));
            QTest::keyClick(field->TextView(), Qt::Key_Return);
            test::drainMessages();
            const bool unused = field->Label() == QStringLiteral("Index Adjustment Interval:");
            // The unused field's own message is the bare notice, as the other tabs' models have.
            QCOMPARE(f.window.count(code::NMme), unused ? 3 : 2);
            QCOMPARE(f.window.count(entry), unused ? 0 : 1);
            if (!unused)
                QCOMPARE(f.window.sourceOf(f.window.last(entry)), static_cast<void*>(field));
        }
    }

    // Every field of every tab says what it holds and in which units.
    void everyFieldHasATooltip() {
        Fixture f;
        f.payment()->SetExistingFixed();
        for (int tab = 0; tab < f.tabs->count(); ++tab)
            for (TextControl* field : f.tabs->widget(tab)->findChildren<TextControl*>()) {
                QVERIFY2(!field->toolTip().isEmpty(), qPrintable(field->Label()));
                QCOMPARE(field->TextView()->toolTip(), field->toolTip());
            }
        for (const char* note : {"LNote", "BNote"})
            QVERIFY(!f.tabs->findChild<QWidget*>(note)->toolTip().isEmpty());
        QVERIFY(f.analysis()->indexAdjustmentInterval()->toolTip().startsWith("Not used yet"));
        QVERIFY(f.tabs->interestBox()->maxInitialChange()->toolTip().contains("percent per year"));
        QVERIFY(f.payment()->startingPeriod()->toolTip().contains("payment"));
    }

    // The pattern menus mark the current choice with a radio mark from the start.
    void patternMenusMarkTheirChoice() {
        Fixture f;
        QVERIFY(f.window.showActive());
        const QList<MenuField*> menus{f.tabs->interestBox()->patternField(),
                                      f.payment()->seriesField(), f.analysis()->modelField()};
        for (MenuField* menu : menus) {
            QAction* first = menu->Menu()->actions().front();
            QVERIFY(first->isChecked());
            QVERIFY(first->actionGroup() && first->actionGroup()->isExclusive());
        }
        f.choose(f.payment()->seriesField(), QStringLiteral("Skip Payment"));
        int marked = 0;
        for (QAction* item : f.payment()->seriesField()->Menu()->actions()) {
            marked += item->isChecked() ? 1 : 0;
            QCOMPARE(item->isChecked(), item->text() == QStringLiteral("Skip Payment"));
        }
        QCOMPARE(marked, 1);
    }

    void plansRoundTripThroughTheTabs_data() {
        QTest::addColumn<int>("series");
        for (int s = 0; s <= int(PaymentPlan::Series::ExistingFixed); ++s)
            QTest::addRow("series %d", s) << s;
    }

    // What SetPlan shows, GetPlan reads back, percents in the fields and fractions in the plan.
    void plansRoundTripThroughTheTabs() {
        QFETCH(int, series);
        Fixture f;
        PaymentPlan plan;
        plan.series = PaymentPlan::Series(series);
        plan.startingPeriod = 13;
        plan.numberOfPeriods = 24;
        const bool steps = plan.series == PaymentPlan::Series::AmountStep ||
                           plan.series == PaymentPlan::Series::PercentStep;
        if (steps) {
            plan.startingAmount = 500.25;
            plan.numberPerLevel = 12;
            if (plan.series == PaymentPlan::Series::AmountStep)
                plan.amountChange = 25.5;
            else
                plan.percentChange = 0.075;
        } else if (plan.series == PaymentPlan::Series::SkipPayment) {
            plan.makeAmount = 900;
            plan.skipAmount = 10;
            plan.makeCount = 9;
            plan.skipCount = 3;
        } else if (plan.series == PaymentPlan::Series::FixedPrincipal) {
            // More decimals than the field shows: read back whole while the text stands.
            plan.principalAmount = 333.5126;
        } else if (plan.series == PaymentPlan::Series::ExistingFixed) {
            plan.noteBalance = 20000;
            plan.notePrincipal = 250;
            plan.noteRate = 0.0625;
        }
        f.payment()->SetPlan(plan);
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
        const PaymentPlan back = f.payment()->GetPlan();
        QCOMPARE(int(back.series), series);
        QCOMPARE(back.startingPeriod, 13L);
        QCOMPARE(back.numberOfPeriods, 24L);
        QCOMPARE(back.startingAmount, plan.startingAmount);
        QCOMPARE(back.amountChange, plan.amountChange);
        QCOMPARE(back.percentChange, plan.percentChange);
        QCOMPARE(back.numberPerLevel, plan.numberPerLevel);
        QCOMPARE(back.makeAmount, plan.makeAmount);
        QCOMPARE(back.skipAmount, plan.skipAmount);
        QCOMPARE(back.makeCount, plan.makeCount);
        QCOMPARE(back.skipCount, plan.skipCount);
        QCOMPARE(back.principalAmount, plan.principalAmount);
        QCOMPARE(back.noteBalance, plan.noteBalance);
        QCOMPARE(back.notePrincipal, plan.notePrincipal);
        QCOMPARE(back.noteRate, plan.noteRate);
        QCOMPARE(f.payment()->seriesField()->MenuButton()->text(),
                 f.payment()->seriesField()->MarkedLabel());
        // A field typed in gives what it shows.
        f.payment()->startingPeriod()->TextView()->setText(QStringLiteral("7"));
        QCOMPARE(f.payment()->GetPlan().startingPeriod, 7L);
        if (plan.series == PaymentPlan::Series::FixedPrincipal) {
            QCOMPARE(f.payment()->patternField(0)->Text().trimmed(), QStringLiteral("333.513"));
            f.payment()->patternField(0)->TextView()->setText(QStringLiteral("400.5"));
            QCOMPARE(f.payment()->GetPlan().principalAmount, 400.5);
        }
    }

    // Percents show the decimals they have (three to six), so reading the tab back gives the
    // plan's own rates and changes.
    void ratePlanRoundTripsThroughTheTabs() {
        Fixture f;
        RatePlan plan;
        plan.adjustable = true;
        plan.initialChangePeriod = 60;
        plan.changeInterval = 12;
        plan.maxInitialChange = 0.02;
        plan.maxSubsequentChange = 0.02;
        plan.rateCapFloor = 0.05;
        plan.initialRateIndex = 0.045125;
        plan.rateMargin = 0.0275;
        plan.indexChange = 0.0025;
        f.tabs->interestBox()->SetPlan(plan);
        f.analysis()->SetRateIndex(plan);
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
        QCOMPARE(f.tabs->interestBox()->patternField()->MenuButton()->text(),
                 QStringLiteral("Adjustable"));
        QCOMPARE(f.tabs->interestBox()->maxInitialChange()->Text().trimmed(),
                 QStringLiteral("2.000"));
        RatePlan back;
        f.tabs->interestBox()->GetPlan(back);
        f.analysis()->GetRateIndex(back);
        QVERIFY(back.adjustable);
        QCOMPARE(back.initialChangePeriod, 60L);
        QCOMPARE(back.changeInterval, 12L);
        QCOMPARE(back.maxInitialChange, 0.02);
        QCOMPARE(back.maxSubsequentChange, 0.02);
        QCOMPARE(back.rateCapFloor, 0.05);
        QCOMPARE(f.analysis()->initialRateIndex()->Text().trimmed(), QStringLiteral("4.5125"));
        QCOMPARE(f.analysis()->rateMargin()->Text().trimmed(), QStringLiteral("2.750"));
        QCOMPARE(back.initialRateIndex, 0.045125);
        QCOMPARE(back.rateMargin, 0.0275);
        QCOMPARE(back.indexChange, 0.0025);
    }

    void formFieldProblems_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no number") << "Amount Change:"
                                   << "abc"
                                   << "\"abc\" is not a number: write digits with one \".\" as "
                                      "the decimal point.";
        QTest::newRow("comma") << "Starting Amount:"
                               << "7,5"
                               << "\"7,5\" is not a number";
        QTest::newRow("too large") << "Amount Change:"
                                   << "2000000000000"
                                   << "Amount Change must be from -1000000000000 to "
                                      "1000000000000.";
        QTest::newRow("too far down") << "Amount Change:"
                                      << "-2000000000000"
                                      << "Amount Change must be from -1000000000000 to "
                                         "1000000000000.";
        QTest::newRow("fine") << "Amount Change:"
                              << "-25.5"
                              << "";
    }

    void formFieldProblems() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        Fixture f;
        f.payment()->SetAmountStep();
        NumberInputControl* field = nullptr;
        for (NumberInputControl* candidate : f.payment()->findChildren<NumberInputControl*>())
            if (candidate->Label() == label)
                field = candidate;
        QVERIFY(field);
        field->SetText(text);
        const QString found = formFieldProblem(field);
        QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.startsWith(problem),
                 qPrintable(found));
        field->SetProblem(found);
        QCOMPARE(field->toolTip().contains(problem), true);
        QCOMPARE(field->TextView()->property("entryProblem").toBool(), !found.isEmpty());
    }

    void pageFlipperRecordsTheSideOfItsDiagonal() {
        Fixture f;
        QVERIFY(f.window.showActive());
        f.tabs->setCurrentWidget(f.tabs->interestBox());
        PageFlipper* flipper = f.tabs->interestBox()->pageFlipper();
        QVERIFY(flipper->isVisible());
        const QRect bounds = flipper->rect();
        QTest::mouseClick(flipper, Qt::LeftButton, {}, QPoint(bounds.right() - 1, 1));
        QVERIFY(flipper->PressedUpperRight());
        QTest::mouseClick(flipper, Qt::LeftButton, {}, QPoint(1, bounds.bottom() - 1));
        QVERIFY(!flipper->PressedUpperRight());
        // On the left edge, where the diagonal's slope cannot be compared by division.
        QTest::mouseClick(flipper, Qt::LeftButton, {}, QPoint(0, bounds.height() / 2));
        QVERIFY(!flipper->PressedUpperRight());
        flipper->FlipPage();
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }
};

QTEST_MAIN(TestFormTabs)
#include "test_FormTabs.moc"
