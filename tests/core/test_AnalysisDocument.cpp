// The analysis in a loan document: every model's entries come back as saved, a document without
// them has none, and values no document of this program holds make it damaged, naming the field.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"
#include "document/LoanFields.h"

using namespace amortiva;

namespace {

AnalysisPlan everyEntry(AnalysisPlan::Model model) {
    AnalysisPlan a;
    a.model = model;
    a.extra = 250.5;
    a.extraStart = 7;
    a.extraCount = 48;
    a.lumps = {{12, 5000}, {36, 1234.125}};
    a.effect = AnalysisPlan::Effect::LowerPayment;
    a.refinanceAfter = 60;
    a.newRate = 0.0575;
    a.newPayments = 240;
    a.newPoints = 1.25;
    a.closingCosts = 3500;
    a.cashOut = 20000;
    a.financeCosts = true;
    a.discountRate = 0.04;
    a.horizonYears = 7;
    a.debts = {{12000, 0.229, 350}, {5000, 0.18, 150}};
    a.consolidationFee = 400;
    a.financeFee = true;
    return a;
}

Message documentOf(const AnalysisPlan& a) {
    DocumentState state(CDate(1, 1, 2024));
    state.Analysis = a;
    return documentMessage(state, DocumentLayout{});
}

class AnalysisDocument : public testing::TestWithParam<AnalysisPlan> {};

TEST_P(AnalysisDocument, ComesBackAsSaved) {
    LoanDocument d;
    std::string why;
    ASSERT_TRUE(parseDocument(documentOf(GetParam()), d, &why)) << why;
    EXPECT_EQ(d.analysis, GetParam());
    DocumentState reopened(CDate(1, 1, 2024));
    applyDocument(d, reopened);
    EXPECT_EQ(reopened.Analysis, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Models, AnalysisDocument,
                         testing::Values(AnalysisPlan{}, everyEntry(AnalysisPlan::Model::None),
                                         everyEntry(AnalysisPlan::Model::ExtraPayment),
                                         everyEntry(AnalysisPlan::Model::Refinancing),
                                         everyEntry(AnalysisPlan::Model::Comparison),
                                         everyEntry(AnalysisPlan::Model::Consolidation)));

TEST(AnalysisDocument, WithoutTheFieldsHasNone) {
    Message m = documentOf(everyEntry(AnalysisPlan::Model::Refinancing));
    for (const LoanField& f : analysisFields())
        ASSERT_EQ(m.RemoveName(f.key), Status::Ok) << f.key;
    LoanDocument d;
    std::string why;
    ASSERT_TRUE(parseDocument(m, d, &why)) << why;
    EXPECT_EQ(d.analysis, AnalysisPlan{});
}

// Every member of the analysis has its row, its key written once. The bindings name every
// member: one added stops this from compiling until it is bound here and given a row.
TEST(AnalysisDocument, EveryMemberHasOneRow) {
    AnalysisPlan a;
    auto& [model, extra, extraStart, extraCount, lumps, effect, refinanceAfter, newRate,
           newPayments, newPoints, closingCosts, cashOut, financeCosts, discountRate, horizonYears,
           debts, consolidationFee, financeFee] = a;
    (void)model, (void)lumps, (void)effect, (void)financeCosts, (void)debts, (void)financeFee;
    const std::set<const void*> numbers = {
        &extra,     &extraStart,   &extraCount, &refinanceAfter, &newRate,      &newPayments,
        &newPoints, &closingCosts, &cashOut,    &discountRate,   &horizonYears, &consolidationFee};
    std::multiset<const void*> placed;
    for (const LoanField& f : analysisFields()) {
        if (f.analysisCount)
            placed.insert(&(a.*f.analysisCount));
        if (f.analysisAmount)
            placed.insert(&(a.*f.analysisAmount));
    }
    EXPECT_EQ(std::set<const void*>(placed.begin(), placed.end()), numbers);
    EXPECT_EQ(placed.size(), numbers.size());
    // The model, the lump sums, the effect, the debts and the two flags: six rows more.
    EXPECT_EQ(analysisFields().size(), numbers.size() + 6);
}

struct Damage {
    const char* name;
    const char* key;
    enum { Int32, Double, String, Bool } type;
    double number;
    const char* text;
    const char* why;
};

class DamagedAnalysis : public testing::TestWithParam<Damage> {};

TEST_P(DamagedAnalysis, IsRefusedNamingTheField) {
    const Damage& c = GetParam();
    Message m = documentOf(everyEntry(AnalysisPlan::Model::ExtraPayment));
    ASSERT_EQ(m.RemoveName(c.key), Status::Ok);
    switch (c.type) {
    case Damage::Int32:
        m.AddInt32(c.key, std::int32_t(c.number));
        break;
    case Damage::Double:
        m.AddDouble(c.key, c.number);
        break;
    case Damage::String:
        m.AddString(c.key, QString::fromUtf8(c.text));
        break;
    case Damage::Bool:
        m.AddBool(c.key, c.number != 0);
        break;
    }
    LoanDocument d;
    std::string why;
    EXPECT_FALSE(parseDocument(m, d, &why));
    EXPECT_EQ(why, c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedAnalysis,
    testing::Values(Damage{"modelOfNone", "AnalysisModel", Damage::Int32, 5, "",
                           "field \"AnalysisModel\" holds a model that is none of the four"},
                    Damage{"modelBelowNone", "AnalysisModel", Damage::Int32, -1, "",
                           "field \"AnalysisModel\" holds a model that is none of the four"},
                    Damage{"modelAsText", "AnalysisModel", Damage::String, 0, "4",
                           "field \"AnalysisModel\" has the wrong type"},
                    Damage{
                        "effectOfNone", "AnalysisExtraEffect", Damage::Int32, 2, "",
                        "field \"AnalysisExtraEffect\" holds an effect that is neither of the two"},
                    Damage{"negativeStart", "AnalysisExtraStart", Damage::Int32, -3, "",
                           "field \"AnalysisExtraStart\" holds a negative count of payments"},
                    Damage{"countAsDouble", "AnalysisNewPayments", Damage::Double, 240, "",
                           "field \"AnalysisNewPayments\" has the wrong type"},
                    Damage{"lumpsNoList", "AnalysisLumpSums", Damage::String, 0, "12:5000, 24",
                           "field \"AnalysisLumpSums\" holds no list of lump sums"},
                    Damage{"flagAsNumber", "AnalysisFinanceCosts", Damage::Int32, 1, "",
                           "field \"AnalysisFinanceCosts\" has the wrong type"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
