// The table of a loan's fields, over every row: each field reaches the same member through the
// options, the json and the document; the options, the entry procedure and the document reader
// accept and refuse the same values with the same words; and the names are unique and complete.
#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"
#include "document/LoanFields.h"
#include "tests/core/CliRun.h"

namespace {

using namespace amortiva;
using clitest::kToday;
using clitest::run;

std::string text(double v) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return std::string(buffer, end.ptr);
}

// The first series a plan field belongs to.
PaymentPlan::Series seriesOf(const LoanField& f) {
    for (int s = 1; s <= int(PaymentPlan::Series::ExistingFixed); ++s)
        if (f.series & seriesBit(PaymentPlan::Series(s)))
            return PaymentPlan::Series(s);
    return PaymentPlan::Series::Regular;
}

// Options of a loan that can take the plan field `f` given as `value`: its series, or an
// adjustable rate with both periods and a margin or an index (no worst case).
std::vector<std::string> planArgs(const LoanField& f, const std::string& value) {
    // Every term given, the ending balance the unknown: no series keeps it from being solved.
    std::map<std::string, std::string> options = {{"--amount", "100000"},
                                                  {"--rate", "7.5"},
                                                  {"--payments", "360"},
                                                  {"--payment", "300"},
                                                  {"--solve", "ending-balance"}};
    if (f.series == 0)
        options.insert({{"--initial-change-period", "60"}, {"--change-interval", "12"}});
    if (f.series == 0 && f.id != FieldId::Index)
        options.insert({"--margin", "1"});
    options[f.option] = value;
    std::vector<std::string> args;
    for (const auto& [option, v] : options)
        args.insert(args.end(), {option, v});
    if (f.series == 0)
        args.push_back("--adjustable");
    else
        args.insert(args.end(), {"--series", seriesName(seriesOf(f))});
    return args;
}

// A value of the field's range that no default holds: a count of 8 or more, a small amount.
double probe(const LoanField& f) {
    if (f.whole())
        return f.range.low + 7;
    return f.percent() ? 0.125 : 0.25;
}

std::vector<const LoanField*> planNumberRows() {
    std::vector<const LoanField*> rows;
    for (const LoanField& f : planFields())
        if (f.planNumber())
            rows.push_back(&f);
    return rows;
}

std::string rowName(const ::testing::TestParamInfo<const LoanField*>& info) {
    std::string name = info.param->object;
    return name.empty() ? std::string(info.param->key) : name;
}

struct TempDir {
    TempDir() { mkdtemp(path); }
    ~TempDir() {
        std::remove(file("loan.amortiva").c_str());
        std::remove(file("again.amortiva").c_str());
        rmdir(path);
    }
    std::string file(const char* name) const { return std::string(path) + "/" + name; }
    char path[32] = "/tmp/amortiva-fields-XXXXXX";
};

// The number of times `"key":` stands in a json text.
int keyCount(const std::string& json, const char* key) {
    const std::string quoted = std::string("\"") + key + "\":";
    int count = 0;
    for (std::size_t at = json.find(quoted); at != std::string::npos;
         at = json.find(quoted, at + 1))
        ++count;
    return count;
}

// ---- Every field survives every entry point ----

class PlanFieldEntry : public ::testing::TestWithParam<const LoanField*> {};

// The option's value reaches the json and the saved document as the one member, a percent
// divided by 100 once; the saved document reads back and writes again bit for bit.
TEST_P(PlanFieldEntry, TheOptionTheJsonAndTheDocumentHoldTheSameMember) {
    const LoanField& f = *GetParam();
    const double given = probe(f);
    TempDir dir;
    std::vector<std::string> args = planArgs(f, text(given));
    args.insert(args.end(), {"--format", "json", "--save", dir.file("loan.amortiva")});
    const clitest::CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const double stored = fromGiven(f, given);
    EXPECT_EQ(stored, f.percent() ? given / 100 : given);

    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    const char* object = f.series == 0 ? "ratePlan" : "paymentPlan";
    EXPECT_EQ(json[object].toObject()[f.json].toDouble(), stored) << f.json;

    Message message(0);
    QString error;
    ASSERT_TRUE(
        readDocumentFile(QString::fromStdString(dir.file("loan.amortiva")), message, &error));
    LoanDocument document;
    ASSERT_TRUE(parseDocument(message, document));
    EXPECT_EQ(planValue(f, document.payments, document.rates), stored) << f.key;
    DocumentState reopened(kToday);
    applyDocument(document, reopened);
    EXPECT_EQ(planValue(f, reopened.Payments, reopened.Rates), stored);
    // Computed and saved again, the document keeps its bytes.
    const clitest::CliRun again =
        run({dir.file("loan.amortiva"), "--save", dir.file("again.amortiva")});
    ASSERT_EQ(again.status, kExitOk) << again.err;
    Message resaved(0);
    ASSERT_TRUE(
        readDocumentFile(QString::fromStdString(dir.file("again.amortiva")), resaved, &error));
    EXPECT_EQ(resaved.Flatten(), message.Flatten());
}

INSTANTIATE_TEST_SUITE_P(Table, PlanFieldEntry, ::testing::ValuesIn(planNumberRows()), rowName);

// The loan's terms: each option reaches the json once, the rate divided by 100 once.
TEST(LoanFieldEntry, EachTermReachesTheJsonOnceAsTheProgramKeepsIt) {
    const std::map<FieldId, double> given = {{FieldId::Amount, 150000},
                                             {FieldId::Rate, 6.25},
                                             {FieldId::Payments, 240},
                                             {FieldId::EndingBalance, 1000},
                                             {FieldId::PrepaidDays, 3}};
    std::vector<std::string> args = {"--format",        "json",      "--loan-start", "01/10/2024",
                                     "--payment-start", "02/15/2024"};
    for (const auto& [id, v] : given)
        args.insert(args.end(), {field(id).option, text(v)});
    const clitest::CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject loan =
        QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["loan"].toObject();
    for (const auto& [id, v] : given)
        EXPECT_EQ(loan[field(id).json].toDouble(), fromGiven(field(id), v)) << field(id).json;
    EXPECT_EQ(loan[field(FieldId::LoanStart).json].toInt(), CDate(1, 10, 2024).JulianDay());
    EXPECT_EQ(loan[field(FieldId::PaymentStart).json].toInt(), CDate(2, 15, 2024).JulianDay());
    // Every json key of the table stands once in the whole output.
    for (const LoanField& f : loanFields()) {
        if (*f.json) {
            EXPECT_EQ(keyCount(r.out, f.json), 1) << f.json;
        }
    }
}

// ---- The entry points agree on each field's range ----

struct RangeProbe {
    double value;
    bool accepted;
};

// The lowest and highest value accepted and the first refused beyond each end: a whole payment
// beyond for a count, a thousandth for the rest.
std::vector<RangeProbe> rangeProbes(const LoanField& f) {
    const double step = f.whole() ? 1 : 0.001;
    const FieldRange& r = f.range;
    return {{r.lowOpen ? r.low + step : r.low, true},
            {r.lowOpen ? r.low : r.low - step, false},
            {r.highOpen ? r.high - step : r.high, true},
            {r.highOpen ? r.high : r.high + step, false}};
}

class PlanFieldRange : public ::testing::TestWithParam<const LoanField*> {};

TEST_P(PlanFieldRange, TheOptionsAndTheDocumentAcceptAndRefuseTheSameValues) {
    const LoanField& f = *GetParam();
    const std::string message = fieldRangeMessage(f);
    for (const RangeProbe& p : rangeProbes(f)) {
        SCOPED_TRACE(text(p.value));
        const clitest::CliRun r = run(planArgs(f, text(p.value)));
        if (p.accepted) {
            EXPECT_EQ(r.err.find(message), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, kExitUsage);
            EXPECT_EQ(r.err, "amortiva-cli: " + std::string(f.option) + ": " + message + "\n");
        }
        // A document holding the value opens; the value keeps the loan from being calculated
        // with the same words.
        DocumentState state(kToday);
        state.Payments.series = f.series == 0 ? PaymentPlan::Series::Regular : seriesOf(f);
        state.Rates.adjustable = f.series == 0;
        state.Rates.initialChangePeriod = state.Rates.changeInterval = 12;
        state.Rates.rateMargin = 0.01;
        setPlanValue(f, state.Payments, state.Rates, fromGiven(f, p.value));
        LoanDocument document;
        std::string why;
        if (!parseDocument(documentMessage(state, DocumentLayout{}), document, &why)) {
            // A negative count is no document of this program's: the file is refused.
            EXPECT_TRUE(!p.accepted && p.value < 0 && f.whole()) << why;
            EXPECT_NE(why.find(f.key), std::string::npos) << why;
            continue;
        }
        DocumentState reopened(kToday);
        applyDocument(document, reopened);
        if (f.id == FieldId::SeriesStart && p.value == 0) {
            // Earlier versions kept a series from the first payment as starting at 0.
            EXPECT_EQ(reopened.Payments.startingPeriod, 1);
            EXPECT_EQ(reopened.planProblem(), "");
            continue;
        }
        EXPECT_EQ(reopened.planProblem() == message, !p.accepted) << reopened.planProblem();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlanFieldRange, ::testing::ValuesIn(planNumberRows()), rowName);

// The Loan tab's terms: the option, the entry procedure the tab calls and the document reader.
class LoanTermRange : public ::testing::TestWithParam<const LoanField*> {};

TEST_P(LoanTermRange, TheOptionsTheEntryAndTheDocumentAcceptAndRefuseTheSameValues) {
    const LoanField& f = *GetParam();
    for (const RangeProbe& p : rangeProbes(f)) {
        SCOPED_TRACE(text(p.value));
        std::map<std::string, std::string> options = {
            {"--amount", "100000"}, {"--rate", "7.5"}, {"--payments", "360"}};
        if (f.id == FieldId::Payment)
            options = {{"--solve", "amount"}, {"--rate", "7.5"}, {"--payments", "360"}};
        options[f.option] = text(p.value);
        std::vector<std::string> args;
        for (const auto& [option, v] : options)
            args.insert(args.end(), {option, v});
        const clitest::CliRun r = run(args);
        const std::string refusal =
            "amortiva-cli: " + std::string(f.option) + ": must be " + fieldRangeText(f) + "\n";
        EXPECT_EQ(r.err == refusal, !p.accepted) << r.err;

        DocumentState entered(kToday);
        const DocumentState::Entry e = entered.enterNumber(f.entry, p.value);
        EXPECT_EQ(e == DocumentState::Entry::Accepted, p.accepted);
        EXPECT_EQ((entered.LoanCalculateFlag & entryBit(f.entry)) != 0, p.accepted);

        // A document that holds the value as accepted opens with its entry refused.
        DocumentState state(kToday);
        if (f.id == FieldId::Payment)
            state.applyUnknown(code::SUla);
        state.LoanCalculateFlag = calcbit::kAll;
        Message m = documentMessage(state, DocumentLayout{});
        if (f.whole())
            m.ReplaceInt32(f.key, std::int32_t(p.value));
        else
            m.ReplaceDouble(f.key, fromGiven(f, p.value));
        LoanDocument document;
        ASSERT_TRUE(parseDocument(m, document));
        DocumentState reopened(kToday);
        applyDocument(document, reopened);
        EXPECT_EQ((reopened.LoanCalculateFlag & entryBit(f.entry)) != 0, p.accepted);
    }
}

std::vector<const LoanField*> loanTermRows() {
    std::vector<const LoanField*> rows;
    for (FieldId id : {FieldId::Amount, FieldId::Rate, FieldId::Payment, FieldId::Payments,
                       FieldId::Points, FieldId::EndingBalance})
        rows.push_back(&field(id));
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, LoanTermRange, ::testing::ValuesIn(loanTermRows()), rowName);

// ---- Names are unique and complete ----

TEST(LoanFieldNames, NoTwoFieldsShareAKeyAnOptionAJsonKeyOrAnObjectName) {
    std::set<std::string> keys, options, json, objects;
    for (const LoanField& f : loanFields()) {
        EXPECT_TRUE(keys.insert(f.key).second) << f.key;
        EXPECT_TRUE(options.insert(f.option).second) << f.option;
        EXPECT_EQ(findOption(f.option), &f);
        EXPECT_EQ(&field(f.id), &f);
        if (*f.json) {
            EXPECT_TRUE(json.insert(f.json).second) << f.json;
        }
        if (*f.object) {
            EXPECT_TRUE(objects.insert(f.object).second) << f.object;
        }
        EXPECT_FALSE(fieldName(f).empty());
        EXPECT_NE(std::string(f.tooltip), "");
    }
    EXPECT_FALSE(options.count(""));
}

// Every member of the plans has its row. The bindings name every member: a member added to a
// plan stops this from compiling until it is bound here and given a row.
TEST(LoanFieldNames, EveryMemberOfThePlansHasOneRow) {
    PaymentPlan p;
    RatePlan r;
    auto& [series, start, periods, startingAmount, amountChange, percentChange, perLevel,
           makeAmount, skipAmount, makeCount, skipCount, principal, noteBalance, notePrincipal,
           noteRate] = p;
    auto& [adjustable, initial, interval, maxInitial, maxChange, cap, index, margin, indexChange] =
        r;
    const std::vector<const void*> members = {
        &start,         &periods,    &startingAmount, &amountChange, &percentChange, &perLevel,
        &makeAmount,    &skipAmount, &makeCount,      &skipCount,    &principal,     &noteBalance,
        &notePrincipal, &noteRate,   &initial,        &interval,     &maxInitial,    &maxChange,
        &cap,           &index,      &margin,         &indexChange};
    std::multiset<const void*> placed;
    for (const LoanField& f : planFields()) {
        if (f.paymentCount)
            placed.insert(&(p.*f.paymentCount));
        if (f.paymentAmount)
            placed.insert(&(p.*f.paymentAmount));
        if (f.rateCount)
            placed.insert(&(r.*f.rateCount));
        if (f.rateAmount)
            placed.insert(&(r.*f.rateAmount));
    }
    for (const void* member : members)
        EXPECT_EQ(placed.count(member), 1u);
    EXPECT_EQ(placed.size(), members.size());
    // The series and the flag have their rows too.
    EXPECT_EQ(field(FieldId::Series).kind, FieldKind::Choice);
    EXPECT_EQ(field(FieldId::Adjustable).kind, FieldKind::Flag);
    (void)series;
    (void)adjustable;
}

// ---- A document of the current schema saves back to the same bytes ----

// A document with a series and an adjustable rate, and a plain one as earlier versions wrote it
// (its series' start at 0).
DocumentState savedState(bool plans) {
    DocumentState state(kToday);
    state.enterNumber(code::LBen, 250000);
    state.enterNumber(code::ARen, 6.875);
    state.enterNumber(code::NPen, 360);
    if (!plans) {
        state.Payments.startingPeriod = 0;
        return state;
    }
    state.Payments.series = PaymentPlan::Series::PercentStep;
    state.Payments.startingPeriod = 13;
    state.Payments.percentChange = 0.025;
    state.Payments.numberPerLevel = 12;
    state.Rates.adjustable = true;
    state.Rates.initialChangePeriod = 60;
    state.Rates.changeInterval = 12;
    state.Rates.rateMargin = 0.0225;
    return state;
}

class LoanFieldDocument : public ::testing::TestWithParam<bool> {};

TEST_P(LoanFieldDocument, ADocumentSavedAgainKeepsItsBytes) {
    const DocumentState state = savedState(GetParam());
    DocumentLayout layout;
    layout.texts = {{"BNam", "A. Borrower"}};
    const Message saved = documentMessage(state, layout);
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("loan.amortiva"));
    ASSERT_TRUE(writeDocumentFile(path, saved, nullptr));
    Message read(0);
    ASSERT_TRUE(readDocumentFile(path, read, nullptr));
    LoanDocument document;
    ASSERT_TRUE(parseDocument(read, document));
    EXPECT_FLOAT_EQ(document.schema, kLoanFileSchema);
    DocumentState reopened(kToday);
    applyDocument(document, reopened);
    for (std::uint32_t c : reopened.settingCodes())
        reopened.applyChoice(c);
    EXPECT_EQ(resavedDocumentMessage(reopened, document.layout, read).Flatten(), saved.Flatten());
    EXPECT_EQ(documentMessage(reopened, document.layout).Flatten(), saved.Flatten());
}

INSTANTIATE_TEST_SUITE_P(Schema, LoanFieldDocument, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithPlans" : "Plain");
                         });

// ---- The other prepaid finance charges: an optional term of the Loan tab ----

// The option, the entry and the document take the same values; the figure reaches the json and
// the saved document, and comes back from it.
TEST(OtherChargesField, TheOptionTheEntryTheJsonAndTheDocumentHoldTheSameValue) {
    const LoanField& f = field(FieldId::OtherCharges);
    const std::vector<std::string> loan = {"--amount", "100000", "--rate", "7.5", "--payments",
                                           "360"};
    for (const RangeProbe& p : rangeProbes(f)) {
        SCOPED_TRACE(text(p.value));
        std::vector<std::string> args = loan;
        args.insert(args.end(), {f.option, text(p.value)});
        const clitest::CliRun r = run(args);
        const std::string refusal =
            "amortiva-cli: " + std::string(f.option) + ": must be " + fieldRangeText(f) + "\n";
        EXPECT_EQ(r.err == refusal, !p.accepted) << r.err;
        DocumentState entered(kToday);
        EXPECT_EQ(entered.enterNumber(f.entry, p.value) == DocumentState::Entry::Accepted,
                  p.accepted);
        EXPECT_EQ(entered.OtherCharges, p.accepted ? p.value : 0.0);
    }

    TempDir dir;
    std::vector<std::string> args = loan;
    args.insert(args.end(),
                {f.option, "1234.5", "--format", "json", "--save", dir.file("loan.amortiva")});
    const clitest::CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(json["loan"].toObject()[f.json].toDouble(), 1234.5);
    EXPECT_EQ(json["disclosure"].toObject()["prepaidFinanceCharges"].toDouble(), 1234.5);
    EXPECT_EQ(json["summary"].toObject()["amountFinanced"].toDouble(), 100000 - 1234.5);
    Message message(0);
    QString error;
    ASSERT_TRUE(
        readDocumentFile(QString::fromStdString(dir.file("loan.amortiva")), message, &error));
    double stored = 0;
    EXPECT_EQ(message.FindDouble(f.key, &stored), Status::Ok);
    EXPECT_EQ(stored, 1234.5);
    LoanDocument document;
    ASSERT_TRUE(parseDocument(message, document));
    DocumentState reopened(kToday);
    applyDocument(document, reopened);
    EXPECT_EQ(reopened.OtherCharges, 1234.5);
    const clitest::CliRun again = run({dir.file("loan.amortiva"), "--format", "json"});
    ASSERT_EQ(again.status, kExitOk) << again.err;
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(again.out))
                  .object()["disclosure"]
                  .toObject(),
              json["disclosure"].toObject());
}

// A document without such charges is written as before they existed: without the field.
TEST(OtherChargesField, ADocumentWithoutChargesHoldsNoField) {
    DocumentState state(kToday);
    const Message m = documentMessage(state, DocumentLayout{});
    double stored = 0;
    EXPECT_EQ(m.FindDouble(field(FieldId::OtherCharges).key, &stored), Status::NameNotFound);
    state.OtherCharges = 10;
    EXPECT_EQ(documentMessage(state, DocumentLayout{})
                  .FindDouble(field(FieldId::OtherCharges).key, &stored),
              Status::Ok);
    EXPECT_EQ(stored, 10);
}

} // namespace
