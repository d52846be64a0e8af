// Building, checking and restoring loan documents, and their files.
#include "document/LoanDocumentFile.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calendar/CDate.h"
#include "codes/CommandCodes.h"
#include "document/LoanFields.h"
#include "platform/SafeFile.h"

namespace amortiva {

// Carries a loan document between a window's state and disk, through one message of named fields.
// On saving, documentMessage gathers the state and layout into the message and writeDocumentFile
// flattens it to the path. On opening, readDocumentFile restores the message, parseDocument checks
// its fields into a LoanDocument, and applyDocument then moves the loan and settings into a
// DocumentState. The field names are the contract between documentMessage and parseDocument: a
// name changed on one side alone reads as a missing field, which is accepted and leaves the
// default in place.
const std::array<const char*, 9> kBorrowerKeys = {"BNam", "BAdd", "BCit", "BSta", "BZip",
                                                  "BPho", "BFax", "BAcc", "BNot"};
const std::array<const char*, 9> kLenderKeys = {"LCom", "LAdd", "LCit", "LSta", "LZip",
                                                "LPho", "LFax", "LBra", "LNot"};

namespace {

// A count of the plans as an int32 field: larger counts than any schedule holds are kept at
// the int32 range's ends, which the plans' checks refuse or read as the same plan.
std::int32_t count32(long v) {
    // Clamping comes before the cast, so a count of 3000000000 is stored as 2147483647 and does
    // not wrap to a negative number.
    return std::int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// The payment series and the rate plan; rates and percents as fractions, like "AnRate".
void addPlans(Message& m, const PaymentPlan& p, const RatePlan& r) {
    m.AddInt32(field(FieldId::Series).key, std::int32_t(p.series));
    for (const LoanField& f : planFields()) {
        if (f.kind == FieldKind::Flag)
            m.AddBool(f.key, r.adjustable);
        else if (f.storedWhole())
            m.AddInt32(f.key, count32(planCount(f, p, r)));
        else
            m.AddDouble(f.key, planValue(f, p, r));
    }
}

// The rounding policy's choices, each as the index of its name; none under "Exact", so that a
// document of exact figures is stored as before rounding existed.
void addRounding(Message& m, const RoundingPolicy& p) {
    if (p.exact())
        return;
    for (const LoanField& f : roundingFields())
        if (*f.key)
            m.AddInt32(f.key, roundingChoice(f.id, p));
}

// The analysis model and every model's entries (rates as fractions, the lump sums as text), only
// when they differ from a new document's, so that a document without an analysis is stored as
// before the models existed. The debts are one field of three values each: balance, annual rate
// and monthly payment.
void addAnalysis(Message& m, const AnalysisPlan& a) {
    if (a == AnalysisPlan{})
        return;
    for (const LoanField& f : analysisFields())
        switch (f.id) {
        case FieldId::AnalysisModel:
            m.AddInt32(f.key, std::int32_t(a.model));
            break;
        case FieldId::ExtraEffect:
            m.AddInt32(f.key, std::int32_t(a.effect));
            break;
        case FieldId::FinanceCosts:
            m.AddBool(f.key, a.financeCosts);
            break;
        case FieldId::FinanceFee:
            m.AddBool(f.key, a.financeFee);
            break;
        case FieldId::LumpSums:
            m.AddString(f.key, QString::fromStdString(lumpSumsText(a.lumps)));
            break;
        case FieldId::Debt:
            for (const Debt& d : a.debts)
                for (double v : {d.balance, d.rate, d.payment})
                    m.AddDouble(f.key, v);
            break;
        default:
            if (f.analysisCount)
                m.AddInt32(f.key, count32(a.*f.analysisCount));
            else
                m.AddDouble(f.key, analysisValue(f, a));
        }
}

// The document field of a loan term.
const char* key(FieldId id) {
    return field(id).key;
}

// Where a loan term lives among the values a document restores: a number, or a whole number (a
// count, a date's day number, a setting).
struct TermSlot {
    double* real = nullptr;
    std::int32_t* whole = nullptr;
};

TermSlot termSlot(LoanDocument& d, FieldId id) {
    switch (id) {
    case FieldId::Amount:
        return {&d.pv};
    case FieldId::Rate:
        return {&d.rate};
    case FieldId::Payment:
        return {&d.payment};
    case FieldId::Frequency:
        return {nullptr, &d.perYear};
    case FieldId::Compounding:
        return {nullptr, &d.compoundPerYear};
    case FieldId::Payments:
        return {nullptr, &d.totalPayPeriods};
    case FieldId::Points:
        return {&d.pointsPaid};
    case FieldId::EndingBalance:
        return {&d.fv};
    case FieldId::LoanStart:
        return {nullptr, &d.loanStart};
    case FieldId::PaymentStart:
        return {nullptr, &d.paymentStart};
    case FieldId::Basis:
        return {nullptr, &d.dayCountBasis};
    case FieldId::Method:
        return {nullptr, &d.computeMethod};
    case FieldId::PrepaidDays:
        return {nullptr, &d.prePaidIntDays};
    case FieldId::OtherCharges:
        return {&d.otherCharges};
    default:
        return {};
    }
}

// The loan's terms of a window's state, as a document stores them (the rate a fraction).
void addTerms(Message& m, const DocumentState& s) {
    const ::loan& l = s.loan;
    LoanDocument terms;
    terms.pv = l.PV;
    terms.rate = l.NomAnRate;
    terms.payment = l.PerPayment;
    terms.perYear = l.NPPerYear;
    terms.compoundPerYear = l.CompoundPerYear;
    terms.totalPayPeriods = l.TotalPayPeriods;
    terms.pointsPaid = s.PointsPaid;
    terms.fv = l.FV;
    terms.loanStart = s.LoanStartDate;
    terms.paymentStart = s.PaymentStartdate;
    terms.dayCountBasis = s.DayCountBasis;
    terms.computeMethod = s.ComputeMethod;
    terms.prePaidIntDays = s.PrePaidIntDays;
    terms.otherCharges = s.OtherCharges;
    for (const LoanField& f : loanFields())
        // A document without other prepaid finance charges is stored as before they existed.
        if (f.id == FieldId::OtherCharges && terms.otherCharges == 0)
            continue;
        else if (const TermSlot slot = termSlot(terms, f.id); slot.real)
            m.AddDouble(f.key, *slot.real);
        else if (slot.whole)
            m.AddInt32(f.key, *slot.whole);
}

} // namespace

Message documentMessage(const DocumentState& s, const DocumentLayout& layout) {
    const ::loan& l = s.loan;
    Message m(code::MFsv);
    m.AddFloat("LoanFileSchema", kLoanFileSchema);
    m.AddInt32("TabViewSelection", layout.tabSelection);
    if (layout.printConfig)
        m.AddMessage("PrintConfig", *layout.printConfig);
    addTerms(m, s);
    m.AddInt32("LoanCalculateFlag", std::int32_t(s.LoanCalculateFlag));
    m.AddInt8("SFflag", std::int8_t(std::int32_t(l.SFlag) & 0xFF));
    m.AddBool("AutoCalculate", s.AutoCalculate);
    m.AddBool("TableCalculate", s.TableCalculate);
    m.AddInt32("SolveFlag", std::int32_t(l.SFlag));
    addPlans(m, s.Payments, s.Rates);
    addRounding(m, s.Rounding);
    addAnalysis(m, s.Analysis);
    if (layout.frame)
        m.AddRect("FrameRect", *layout.frame);
    if (layout.maximized)
        m.AddBool("FrameMaximized", true);
    if (layout.columnOrder)
        for (std::int32_t c : *layout.columnOrder)
            m.AddInt32("SchedColPos", c);
    if (layout.columnWidths)
        for (float w : *layout.columnWidths)
            m.AddFloat("SchedColWidth", w);
    if (layout.columnMask)
        m.AddInt32("SchedColVisible", *layout.columnMask);
    auto addTexts = [&](const std::array<const char*, 9>& keys) {
        for (const char* key : keys) {
            std::string text;
            for (const auto& [k, v] : layout.texts)
                if (k == key)
                    text = v;
            m.AddString(key, QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
    };
    addTexts(kBorrowerKeys);
    addTexts(kLenderKeys);
    m.AddMessage("LatchMessage", layout.latch);
    return m;
}

namespace {

// Reads an optional field: Ok or missing is fine; anything else makes the document damaged.
bool acceptable(Status status, const char* name, std::string* why) {
    // A missing field passes because the callers fill the target with its default beforehand, and
    // that default then stands.
    if (status == Status::Ok || status == Status::NameNotFound)
        return true;
    if (why)
        *why = std::string("field \"") + name + "\" has the wrong type";
    return false;
}

// The range is tested first, so fromJulianDay is called only with day numbers from the years 1 to
// 9999.
bool validDay(std::int32_t jd) {
    if (jd < CDate(1, 1, 1).JulianDay() || jd > CDate(12, 31, 9999).JulianDay())
        return false;
    return CDate::fromJulianDay(jd).isValid();
}

// Reads a 16-value column array into `out`. A missing field counts as success and leaves `out`
// empty, which is how a document without column settings is told from one that has them.
template <class T, class Find>
bool readArray(const Message& m, const char* name, std::uint32_t type, Find find,
               std::optional<std::array<T, 16>>& out, std::string* why) {
    std::uint32_t found = 0;
    int count = 0;
    if (m.GetInfo(name, &found, &count) == Status::NameNotFound)
        return true;
    // More than 16 values are accepted and the surplus is ignored: of 20 stored values, those at
    // index 0 to 15 are used.
    if (found != type || count < 16) {
        if (why)
            *why = std::string("field \"") + name + "\" is not 16 values of its type";
        return false;
    }
    // Collected in a local array first, so `out` is never left holding only some of the values.
    std::array<T, 16> values{};
    for (int k = 0; k < 16; ++k)
        if (find(m, name, k, &values[std::size_t(k)]) != Status::Ok)
            return false;
    out = values;
    return true;
}

// What a document holds that the Loan tab and the command line refuse, naming the field; empty
// when nothing is.
std::string entryRuleProblem(const LoanDocument& d) {
    // The dates and the prepaid days only where the document holds them as accepted: the window
    // saves dates out of order or prepaid days beyond them as it shows them, refused, and such a
    // document opens so. A date that is missing is the window's.
    const bool datesAccepted = d.calculateFlag & (calcbit::kLoanStart | calcbit::kPaymentStart);
    const bool prepaidAccepted = d.calculateFlag & calcbit::kPrepaidDays;
    if (d.loanStart != 0 && d.paymentStart != 0) {
        if (datesAccepted && !datesInOrder(d.loanStart, d.paymentStart))
            return "field \"PaymentStartdate\" holds a payment start before the loan start in "
                   "field \"LoanStartDate\"";
        if (prepaidAccepted && datesInOrder(d.loanStart, d.paymentStart) &&
            !prepaidDaysFit(d.prePaidIntDays, d.loanStart, d.paymentStart))
            return "field \"PrePaidIntDays\" holds " + std::to_string(d.prePaidIntDays) +
                   " prepaid interest days, which " + prepaidDaysLimit(d.loanStart, d.paymentStart);
    }
    const struct {
        const char* key;
        ChoiceGroup group;
        std::int32_t value;
        const char* what;
    } settings[] = {
        {key(FieldId::Frequency), ChoiceGroup::PaymentFrequency, d.perYear, "payment frequencies"},
        {key(FieldId::Compounding), ChoiceGroup::Compounding, d.compoundPerYear,
         "compounding frequencies"},
        {key(FieldId::Basis), ChoiceGroup::Basis, d.dayCountBasis, "day-count bases"},
        {key(FieldId::Method), ChoiceGroup::Method, d.computeMethod, "computation methods"},
    };
    for (const auto& s : settings)
        if (!offeredSetting(s.group, s.value))
            return std::string("field \"") + s.key + "\" holds " + std::to_string(s.value) +
                   ", none of the " + s.what;
    return documentCountProblem(d.payments, d.rates);
}

} // namespace

namespace {

// The loan's terms, settings and entry state, and the plans; false when a field has the wrong
// type. A document without the plans has the plain schedule.
bool readTerms(const Message& m, LoanDocument& d, std::int32_t& series, std::string* why) {
    bool ok = true;
    auto check = [&](Status st, const char* name) { ok = ok && acceptable(st, name, why); };
    for (const LoanField& f : loanFields())
        if (const TermSlot slot = termSlot(d, f.id); slot.real)
            check(m.FindDouble(f.key, slot.real), f.key);
        else if (slot.whole)
            check(m.FindInt32(f.key, slot.whole), f.key);
    std::int32_t flag = std::int32_t(d.calculateFlag);
    check(m.FindInt32("LoanCalculateFlag", &flag), "LoanCalculateFlag");
    d.calculateFlag = std::uint32_t(flag) & 0x1FF;
    check(m.FindInt8("SFflag", &d.sfFlag), "SFflag");
    check(m.FindBool("AutoCalculate", &d.autoCalculate), "AutoCalculate");
    check(m.FindBool("TableCalculate", &d.tableCalculate), "TableCalculate");
    std::int32_t solve = 0;
    const Status solveStatus = m.FindInt32("SolveFlag", &solve);
    check(solveStatus, "SolveFlag");
    if (solveStatus == Status::Ok)
        d.solveFlag = solve;
    series = std::int32_t(d.payments.series);
    check(m.FindInt32(key(FieldId::Series), &series), key(FieldId::Series));
    for (const LoanField& f : planFields()) {
        if (f.kind == FieldKind::Flag) {
            check(m.FindBool(f.key, &d.rates.adjustable), f.key);
        } else if (f.storedWhole()) {
            std::int32_t v = count32(planCount(f, d.payments, d.rates));
            check(m.FindInt32(f.key, &v), f.key);
            setPlanValue(f, d.payments, d.rates, v);
        } else {
            double v = planValue(f, d.payments, d.rates);
            check(m.FindDouble(f.key, &v), f.key);
            setPlanValue(f, d.payments, d.rates, v);
        }
    }
    return ok;
}

// The rounding policy's choices; false when a field has the wrong type or a value that names no
// choice.
bool readRounding(const Message& m, RoundingPolicy& p, std::string* why) {
    for (const LoanField& f : roundingFields()) {
        if (!*f.key)
            continue;
        std::int32_t v = roundingChoice(f.id, p);
        if (!acceptable(m.FindInt32(f.key, &v), f.key, why))
            return false;
        if (!setRoundingChoice(f.id, v, p)) {
            if (why)
                *why = std::string("field \"") + f.key + "\" holds " + std::to_string(v) +
                       ", none of its choices (" + roundingChoiceList(f.id) + ")";
            return false;
        }
    }
    return true;
}

// The window's frame, its schedule's columns, the Borrower and Lender texts and the expanded
// years; false when a field has the wrong type.
bool readLayout(const Message& m, DocumentLayout& layout, std::string* why) {
    QRectF frame;
    const Status frameStatus = m.FindRect("FrameRect", &frame);
    if (!acceptable(frameStatus, "FrameRect", why) ||
        !acceptable(m.FindBool("FrameMaximized", &layout.maximized), "FrameMaximized", why))
        return false;
    if (frameStatus == Status::Ok)
        layout.frame = frame;
    auto findInt = [](const Message& msg, const char* n, int k, std::int32_t* v) {
        return msg.FindInt32(n, k, v);
    };
    auto findFloat = [](const Message& msg, const char* n, int k, float* v) {
        return msg.FindFloat(n, k, v);
    };
    if (!readArray(m, "SchedColPos", kInt32Type, findInt, layout.columnOrder, why) ||
        !readArray(m, "SchedColWidth", kFloatType, findFloat, layout.columnWidths, why))
        return false;
    std::int32_t mask = 0;
    const Status maskStatus = m.FindInt32("SchedColVisible", &mask);
    if (!acceptable(maskStatus, "SchedColVisible", why))
        return false;
    if (maskStatus == Status::Ok)
        layout.columnMask = mask;

    for (const auto* keys : {&kBorrowerKeys, &kLenderKeys})
        for (const char* key : *keys) {
            QString text;
            const Status st = m.FindString(key, &text);
            if (!acceptable(st, key, why))
                return false;
            if (st == Status::Ok)
                layout.texts.emplace_back(key, text.toStdString());
        }
    return acceptable(m.FindMessage("LatchMessage", &layout.latch), "LatchMessage", why);
}

// Whether `given` lies in the range of field `id`, a percent stored as a fraction.
bool storedInRange(FieldId id, double stored) {
    const LoanField& f = field(id);
    return inFieldRange(f, toGiven(f, stored));
}

// What the analysis fields of Loan Comparison and Debt Consolidation hold that no document of
// this program holds; empty when nothing is.
std::string analysisProblem(const AnalysisPlan& a) {
    auto holds = [](FieldId id) { return std::string("field \"") + key(id) + "\" holds "; };
    for (const auto& [id, v] : {std::pair{FieldId::HorizonYears, double(a.horizonYears)},
                                std::pair{FieldId::DiscountRate, a.discountRate},
                                std::pair{FieldId::ConsolidationFee, a.consolidationFee}})
        if (!storedInRange(id, v))
            return holds(id) + "a value outside its range: " + fieldRangeMessage(field(id));
    if (a.debts.size() > kMaxDebts)
        return holds(FieldId::Debt) + "more than " + std::to_string(kMaxDebts) + " debts";
    for (const Debt& debt : a.debts)
        for (const auto& [id, v] :
             {std::pair{FieldId::Debt, debt.balance}, std::pair{FieldId::Rate, debt.rate},
              std::pair{FieldId::Payment, debt.payment}})
            if (!storedInRange(id, v))
                return holds(FieldId::Debt) +
                       "a debt outside its ranges: " + fieldRangeMessage(field(id));
    return {};
}

// The debts, three values each; false, with the reason, for a field of the wrong type or one
// whose count of values is no multiple of three.
bool readDebts(const Message& m, std::vector<Debt>& debts, std::string* why) {
    std::uint32_t type = 0;
    int count = 0;
    const char* debtKey = key(FieldId::Debt);
    if (m.GetInfo(debtKey, &type, &count) != Status::Ok)
        return true;
    std::string problem;
    if (type != kDoubleType)
        problem = std::string("field \"") + debtKey + "\" has the wrong type";
    else if (count % 3 != 0)
        problem = std::string("field \"") + debtKey + "\" holds no whole number of debts";
    if (!problem.empty()) {
        if (why)
            *why = problem;
        return false;
    }
    debts.clear();
    for (int k = 0; k + 2 < count; k += 3) {
        Debt& debt = debts.emplace_back();
        m.FindDouble(debtKey, k, &debt.balance);
        m.FindDouble(debtKey, k + 1, &debt.rate);
        m.FindDouble(debtKey, k + 2, &debt.payment);
    }
    return true;
}

// The analysis of a document; false, with the reason, when a field has the wrong type, the lump
// sums are no list of them or a value is one no document of this program holds. A document
// without the fields has none.
bool readAnalysis(const Message& m, AnalysisPlan& a, std::string* why) {
    bool ok = true;
    auto check = [&](Status st, const char* name) { ok = ok && acceptable(st, name, why); };
    for (const LoanField& f : analysisFields()) {
        std::int32_t whole = 0;
        switch (f.id) {
        case FieldId::AnalysisModel:
        case FieldId::ExtraEffect:
            whole = f.id == FieldId::AnalysisModel ? std::int32_t(a.model) : std::int32_t(a.effect);
            check(m.FindInt32(f.key, &whole), f.key);
            if (f.id == FieldId::AnalysisModel)
                a.model = AnalysisPlan::Model(whole);
            else
                a.effect = AnalysisPlan::Effect(whole);
            break;
        case FieldId::FinanceCosts:
        case FieldId::FinanceFee:
            check(m.FindBool(f.key, f.id == FieldId::FinanceFee ? &a.financeFee : &a.financeCosts),
                  f.key);
            break;
        case FieldId::Debt:
            ok = ok && readDebts(m, a.debts, why);
            break;
        case FieldId::LumpSums: {
            QString text;
            const Status st = m.FindString(f.key, &text);
            check(st, f.key);
            if (st == Status::Ok && !parseLumpSums(text.toStdString(), a.lumps)) {
                if (why)
                    *why = std::string("field \"") + f.key + "\" holds no list of lump sums";
                return false;
            }
            break;
        }
        default:
            if (f.analysisCount) {
                whole = count32(a.*f.analysisCount);
                check(m.FindInt32(f.key, &whole), f.key);
                a.*f.analysisCount = whole;
            } else {
                double v = analysisValue(f, a);
                check(m.FindDouble(f.key, &v), f.key);
                setAnalysisValue(f, a, v);
            }
        }
    }
    if (!ok)
        return false;
    if (const std::string problem = analysisProblem(a); !problem.empty()) {
        if (why)
            *why = problem;
        return false;
    }
    return true;
}

// What a document holds that no document of this program holds; empty when nothing is.
std::string valueProblem(const LoanDocument& d, std::int32_t series) {
    if (d.loanStart != 0 && !validDay(d.loanStart))
        return "the loan start date is no calendar date";
    if (d.paymentStart != 0 && !validDay(d.paymentStart))
        return "the payment start date is no calendar date";
    if (d.prePaidIntDays < 0)
        return "the prepaid interest days are negative";
    if (d.totalPayPeriods < 0)
        return "the number of payments is negative";
    if (series < std::int32_t(PaymentPlan::Series::Regular) ||
        series > std::int32_t(PaymentPlan::Series::ExistingFixed))
        return "the payment series it names is none of the seven";
    return {};
}

// An unknown that is none of the five quantities; empty when it is one of them.
std::string unknownProblem(const LoanDocument& d) {
    switch (storedSolveFlag(d) & ~std::int32_t(::loan::kAdvance)) {
    case ::loan::kSolvePV:
    case ::loan::kSolveRate:
    case ::loan::kSolveTerm:
    case ::loan::kSolvePayment:
    case ::loan::kSolveFV:
        return {};
    default:
        return "the unknown it names is none of the five quantities";
    }
}

} // namespace

bool parseDocument(const Message& m, LoanDocument& d, std::string* why) {
    bool ok = acceptable(m.FindFloat("LoanFileSchema", &d.schema), "LoanFileSchema", why) &&
              acceptable(m.FindInt32("TabViewSelection", &d.layout.tabSelection),
                         "TabViewSelection", why);
    Message print(0);
    const Status printStatus = m.FindMessage("PrintConfig", &print);
    ok = ok && acceptable(printStatus, "PrintConfig", why);
    if (printStatus == Status::Ok)
        d.layout.printConfig = safePageSettings(print);
    std::int32_t series = 0;
    if (!ok || !readTerms(m, d, series, why) || !readRounding(m, d.rounding, why) ||
        !readAnalysis(m, d.analysis, why) || !readLayout(m, d.layout, why))
        return false;
    std::string problem = valueProblem(d, series);
    if (problem.empty())
        problem = documentAnalysisProblem(d.analysis);
    if (problem.empty()) {
        d.payments.series = PaymentPlan::Series(series);
        // Earlier versions kept a series that starts at the first payment as starting at 0.
        if (d.payments.series != PaymentPlan::Series::Regular && d.payments.startingPeriod == 0)
            d.payments.startingPeriod = 1;
        problem = entryRuleProblem(d);
    }
    if (problem.empty())
        problem = unknownProblem(d);
    if (!problem.empty() && why)
        *why = problem;
    return problem.empty();
}

void applyDocument(const LoanDocument& d, DocumentState& s) {
    ::loan& l = s.loan;
    s.PrePaidIntDays = d.prePaidIntDays;
    s.PointsPaid = d.pointsPaid;
    s.OtherCharges = d.otherCharges;
    l.setPrePaidIntDays(d.prePaidIntDays, false);
    if (d.loanStart != 0) {
        s.LoanStartDate = d.loanStart;
        l.setLoanStartDate(d.loanStart, false);
    }
    if (d.paymentStart != 0) {
        s.PaymentStartdate = d.paymentStart;
        l.setPaymentStartDate(d.paymentStart, false);
    }
    s.DayCountBasis = d.dayCountBasis;
    s.ComputeMethod = d.computeMethod;
    const double years = d.perYear > 0 ? double(d.totalPayPeriods) / d.perYear : 0.0;
    // The terms are stored with the unknown they were solved for, so that solving recomputes only
    // that one: every stored entry (the payment among them) stays as it was saved.
    l.set(d.pv, d.rate, years, d.payment, ::loan::kSolveType(storedSolveFlag(d)), d.perYear,
          d.compoundPerYear, d.fv, s.DayCountBasis, s.ComputeMethod);
    s.Payments = d.payments;
    s.Rates = d.rates;
    s.Analysis = d.analysis;
    s.Rounding = d.rounding;
    s.LoanCalculateFlag = d.calculateFlag;
    s.AutoCalculate = d.autoCalculate;
    s.TableCalculate = d.tableCalculate;
    s.rejectEntriesOutOfRange();
    s.PaymentStartFollows = false;
}

// parseDocument checks this same result, so the flag it accepted is the one applyDocument uses.
std::int32_t storedSolveFlag(const LoanDocument& d) {
    // "SolveFlag" holds the whole flag; "SFflag" its low byte, which holds every valid flag.
    return d.solveFlag ? *d.solveFlag : std::int32_t(d.sfFlag);
}

namespace {

// Copies every value of the field `name` (of `type`) from `from` to `to`. Only numbers, flags and
// rectangles when `numbersOnly`; pointers never, as flattening leaves them out.
void copyField(const Message& from, const std::string& name, std::uint32_t type, int count,
               Message& to, bool numbersOnly) {
    for (int i = 0; i < count; ++i) {
        if (type == kBoolType) {
            bool v;
            if (from.FindBool(name, i, &v) == Status::Ok)
                to.AddBool(name, v);
        } else if (type == kInt8Type) {
            std::int8_t v;
            if (from.FindInt8(name, i, &v) == Status::Ok)
                to.AddInt8(name, v);
        } else if (type == kInt32Type) {
            std::int32_t v;
            if (from.FindInt32(name, i, &v) == Status::Ok)
                to.AddInt32(name, v);
        } else if (type == kFloatType) {
            float v;
            if (from.FindFloat(name, i, &v) == Status::Ok)
                to.AddFloat(name, v);
        } else if (type == kDoubleType) {
            double v;
            if (from.FindDouble(name, i, &v) == Status::Ok)
                to.AddDouble(name, v);
        } else if (type == kRectType) {
            QRectF v;
            if (from.FindRect(name, i, &v) == Status::Ok)
                to.AddRect(name, v);
        } else if (numbersOnly || type == kPointerType) {
            return;
        } else if (type == kStringType) {
            QString v;
            if (from.FindString(name, i, &v) == Status::Ok)
                to.AddString(name, v);
        } else if (type == kMessageType) {
            Message v;
            if (from.FindMessage(name, i, &v) == Status::Ok)
                to.AddMessage(name, v);
        } else if (type == kPathType) {
            QString v;
            if (from.FindRef(name, i, &v) == Status::Ok)
                to.AddRef(name, v);
        } else {
            QByteArray v;
            if (from.FindData(name, type, i, &v) == Status::Ok)
                to.AddData(name, type, v);
        }
    }
}

bool isColumnLayoutKey(std::string_view key) {
    return key == "SchedColPos" || key == "SchedColWidth" || key == "SchedColVisible";
}

// The analysis fields are the state's to write or leave out: a resave never keeps old ones.
bool isAnalysisKey(std::string_view key) {
    for (const LoanField& f : analysisFields())
        if (key == f.key)
            return true;
    return false;
}

} // namespace

Message safePageSettings(const Message& stored) {
    Message safe(stored.what);
    for (int k = 0; k < stored.CountNames(); ++k) {
        std::string name;
        std::uint32_t type = 0;
        int count = 0;
        if (stored.GetInfo(k, &name, &type, &count) == Status::Ok)
            copyField(stored, name, type, count, safe, true);
    }
    return safe;
}

Message resavedDocumentMessage(const DocumentState& state, DocumentLayout layout,
                               const Message& stored) {
    Message print;
    if (stored.FindMessage("PrintConfig", &print) == Status::Ok)
        layout.printConfig = print;
    float schema = 0;
    // An old document's column fields were never in effect; the new schema would make them so.
    const bool oldSchema =
        !(stored.FindFloat("LoanFileSchema", &schema) == Status::Ok && schema > 0.6f);
    if (oldSchema) {
        layout.columnOrder.reset();
        layout.columnWidths.reset();
        layout.columnMask.reset();
    }
    Message m = documentMessage(state, layout);
    for (int k = 0; k < stored.CountNames(); ++k) {
        std::string name;
        std::uint32_t type = 0;
        int count = 0;
        if (stored.GetInfo(k, &name, &type, &count) == Status::Ok && !m.HasField(name) &&
            !(oldSchema && isColumnLayoutKey(name)) && !isAnalysisKey(name))
            copyField(stored, name, type, count, m, false);
    }
    return m;
}

bool writeDocumentFile(const QString& path, const Message& message, QString* error) {
    QByteArray bytes;
    // Flattening comes before the path is touched, so a message that cannot be flattened leaves an
    // existing file as it was.
    if (message.Flatten(&bytes) != Status::Ok) {
        if (error)
            *error = QStringLiteral("the document is too large to be saved");
        return false;
    }
    return writeFileSafely(path, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                           kLoanDocumentType, error);
}

bool readDocumentFile(const QString& path, Message& message, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name was given"));
    // Opened without waiting, so that a FIFO with no writer cannot hold the program up; only a
    // regular file can be a document.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno is read at once, before another call can change it.
    if (fd < 0)
        return fail(qt_error_string(errno));
    // Zeroed so that st_mode can be tested even when fstat fails; the mode is then 0, no
    // directory, and the message is the one for an irregular file.
    struct stat st {};
    // The check looks at the open descriptor, not the path, so it describes the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? qt_error_string(EISDIR)
                                        : QStringLiteral("it is not a regular file"));
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on every return; until then
    // each failing branch must close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    // Refuses an oversized file by its reported size, before any of it is loaded into memory.
    if (file.size() > kMaxFlattenedSize) {
        if (error)
            *error = QStringLiteral("the file is larger than any loan document");
        return false;
    }
    // Asks for one byte above the limit, so a file that grew after the size check shows up as too
    // long and is not silently cut at the limit.
    const QByteArray bytes = file.read(kMaxFlattenedSize + 1);
    Message read(0);
    if (bytes.size() > kMaxFlattenedSize || Message::Unflatten(bytes, read) != Status::Ok) {
        if (error)
            *error = QStringLiteral("the file is not a loan document");
        return false;
    }
    // The caller's message is replaced only after a complete unflatten; on each failure above it
    // keeps its contents.
    message = std::move(read);
    return true;
}

} // namespace amortiva
