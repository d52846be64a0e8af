// Benchmarks of the calculation core: solve, amortize and build the schedule rows of monthly and
// daily loans under each method, beside a baseline that runs the same actuarial recurrence in a
// bare loop and writes the same 14 cells with std::to_chars. Items are payment rows; after the
// console table a second table gives each full path's time per row as a multiple of its baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <span>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "calendar/CDate.h"
#include "engine/Disclosure.h"
#include "engine/StructuredSchedule.h"
#include "engine/loan.h"
#include "schedule/AmorTableItem.h"
#include "schedule/ScheduleDriver.h"

namespace {

// One loan size: payments per year (compounding and basis follow) and the term.
struct Shape {
    const char* name;
    int perYear;
    double years;
};

constexpr Shape kShapes[] = {
    {"monthly-360", 12, 30},
    {"daily-10950", 365, 30},
    {"daily-36500", 365, 100},
};

struct Method {
    const char* name;
    int code;
};

constexpr Method kMethods[] = {
    {"actuarial", loan::kActuarial},
    {"us-rule", loan::kUSRule},
    {"rule-of-78", loan::kRuleOf78},
};

constexpr double kAmount = 250'000;
constexpr double kRate = 0.0675;
const CDate kLoanStart(1, 15, 2024);

// One period after the loan start, so the first period is regular.
long paymentStart(const Shape& s) {
    CDate d = kLoanStart;
    d.AddTimePeriod(s.perYear, 1);
    return d.JulianDay();
}

// The loan as a document would hold it, solved once for `unknown`; `payment` matters only when
// the payment is known.
loan makeLoan(const Shape& s, int method, loan::kSolveType unknown, double payment) {
    loan l(kLoanStart.JulianDay(), paymentStart(s), 365, method);
    l.set(kAmount, kRate, s.years, payment, unknown, s.perYear, s.perYear, 0, 365, method);
    return l;
}

double solvedPayment(const Shape& s) {
    return makeLoan(s, loan::kActuarial, loan::kSolvePayment, 0).PerPayment;
}

amortiva::AmortizeResult fullPath(const Shape& s, int method, loan::kSolveType unknown,
                                  double payment) {
    loan l = makeLoan(s, method, unknown, payment);
    amortiva::MemoryLatch latch;
    const amortiva::ScheduleInputs inputs{std::int32_t(paymentStart(s)), 0, 0};
    return amortiva::amortizeLoan(l, inputs, true, latch);
}

// Time per row, as a counter shown in seconds.
benchmark::Counter perRow(double rows) {
    return benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}

void BM_Full(benchmark::State& state, const Shape& s, int method, loan::kSolveType unknown) {
    const double payment = solvedPayment(s);
    const amortiva::AmortizeResult once = fullPath(s, method, unknown, payment);
    const auto payments =
        std::count_if(once.rows.begin(), once.rows.end(),
                      [](const AmorTableItem& row) { return !row.isSuperItem(); });
    if (payments == 0) {
        state.SkipWithError("the loan did not solve");
        return;
    }
    for (auto _ : state) {
        amortiva::AmortizeResult r = fullPath(s, method, unknown, payment);
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(payments));
    state.counters["per_row"] = perRow(double(payments));
}

// The baseline: the actuarial recurrence on the solved payment and periodic rate, each row's 14
// cells written straight into a preallocated array, dates stepped by a day or month counter.
struct BaselineRow {
    bool yearRow;
    char cells[AmorTableItem::kCells][AmorTableItem::kCellSize];
};

void putPadded(char* cell, const char* text, std::size_t length, std::size_t width) {
    const std::size_t pad = length < width ? width - length : 0;
    std::memset(cell, ' ', pad);
    std::memcpy(cell + pad, text, length);
    cell[pad + length] = '\0';
}

void putAmount(char* cell, double v) {
    char text[64];
    const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3).ptr;
    const char* start = text;
    // A value that shows as zero carries no minus sign.
    if (text[0] == '-' && std::all_of(static_cast<const char*>(text) + 1, end,
                                      [](char c) { return c == '0' || c == '.'; }))
        ++start;
    putPadded(cell, start, std::size_t(end - start), 15);
}

// A running sum carrying the rounding of each addition (Neumaier), as the schedule's totals are.
struct RunningSum {
    double sum = 0, lost = 0;
    double add(double v) {
        const double t = sum + v;
        lost += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
        return sum + lost;
    }
};

void putWhole(char* cell, long v, std::size_t width) {
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, v).ptr;
    putPadded(cell, text, std::size_t(end - text), width);
}

void putTwo(char* at, int v) {
    at[0] = char('0' + v / 10);
    at[1] = char('0' + v % 10);
}

void putDate(char* cell, int month, int day, int year) {
    std::memcpy(cell, "MM/DD/CCYY     ", 16);
    putTwo(cell, month);
    putTwo(cell + 3, day);
    putTwo(cell + 6, year / 100);
    putTwo(cell + 8, year % 100);
}

int daysInMonth(int month, int year) {
    return month == 2 && CDate::isLeapYear(year) ? 29 : CDate::DaysOfMonth[month];
}

// Payment dates from a start: every month on the start's day (cut to shorter months) or every
// day.
class DateCounter {
public:
    DateCounter(const CDate& start, bool monthly)
        : monthly_(monthly), day_(start.Day), month_(start.Month), year_(start.Year),
          startDay_(start.Day) {}
    int month() const { return month_; }
    int day() const { return day_; }
    int year() const { return year_; }
    void next() {
        if (monthly_) {
            if (++month_ > 12) {
                month_ = 1;
                ++year_;
            }
            day_ = std::min(startDay_, daysInMonth(month_, year_));
        } else if (++day_ > daysInMonth(month_, year_)) {
            day_ = 1;
            if (++month_ > 12) {
                month_ = 1;
                ++year_;
            }
        }
    }

private:
    bool monthly_;
    int day_, month_, year_, startDay_;
};

// Writes the schedule of `n` payments of `pmt` at periodic rate `i` into `rows` (sized by the
// caller) and returns the number of rows written. The balances are worked back from the paid-off
// end into `balances` (n + 1 doubles, sized by the caller), as the schedule works them; the
// first row's interest is the amount's, each later row's the rest of its payment.
std::size_t baselineSchedule(double pv, double i, double pmt, long n, const CDate& start,
                             bool monthly, std::vector<BaselineRow>& rows,
                             std::vector<double>& balances) {
    using C = AmorTableItem;
    balances[std::size_t(n)] = 0;
    for (long k = n - 1; k >= 1; --k)
        balances[std::size_t(k)] = (balances[std::size_t(k) + 1] + pmt) / (1 + i);
    std::size_t used = 0;
    std::size_t yearSlot = used++;
    DateCounter date(start, monthly);
    RunningSum cumPayment, cumInterest, cumPrincipal;
    double payments = 0, interest = 0, principal = 0;
    double yearBeginning = pv, yearPayment = 0, yearInterest = 0, yearPrincipal = 0;
    double yearAccrued = 0;
    // Where the first row's balance, worked forward, meets the balances worked back: the
    // difference fades out over the later rows.
    const double first = n > 1 ? pv - (pmt - pv * i) : 0;
    const double gap = n > 1 ? first - balances[1] : 0;
    const double span = double(n - 1);
    double b = pv;
    for (long r = 0; r < n; ++r) {
        double after, h, p;
        if (r == 0) {
            h = b * i;
            p = pmt - h;
            after = first;
        } else {
            after = r + 1 < n ? balances[std::size_t(r) + 1] + gap * (double(n - r - 1) / span) : 0;
            p = b - after;
            h = pmt - p;
        }
        const double due = 0;
        const double ending = b - p + due;
        payments = cumPayment.add(pmt);
        interest = cumInterest.add(h);
        principal = cumPrincipal.add(p);
        BaselineRow& row = rows[used++];
        row.yearRow = false;
        std::memcpy(row.cells[C::kYear], "               ", 16);
        putWhole(row.cells[C::kPaymentNumber], r + 1, 9);
        std::memcpy(row.cells[C::kPaymentNumber] + 9, "      ", 7);
        putDate(row.cells[C::kDate], date.month(), date.day(), date.year());
        putAmount(row.cells[C::kBeginningBalance], b);
        putAmount(row.cells[C::kPayment], pmt);
        putAmount(row.cells[C::kCumulPayment], payments);
        putAmount(row.cells[C::kAccruedInterest], h);
        putAmount(row.cells[C::kInterestPaid], h);
        putAmount(row.cells[C::kCumulInterestPaid], interest);
        putAmount(row.cells[C::kPrincipalPaid], p);
        putAmount(row.cells[C::kCumulPrincipalPaid], principal);
        putAmount(row.cells[C::kInterestDue], due);
        putAmount(row.cells[C::kPrincipalDue], after);
        putAmount(row.cells[C::kEndingBalance], ending);
        b = after;
        yearAccrued += h;

        const int year = date.year();
        date.next();
        if (date.year() != year || r == n - 1) {
            BaselineRow& y = rows[yearSlot];
            y = row;
            y.yearRow = true;
            putWhole(y.cells[C::kYear], year, 10);
            std::memcpy(y.cells[C::kPaymentNumber], "               ", 16);
            putAmount(y.cells[C::kBeginningBalance], yearBeginning);
            putAmount(y.cells[C::kPayment], payments - yearPayment);
            putAmount(y.cells[C::kAccruedInterest], yearAccrued);
            putAmount(y.cells[C::kInterestPaid], interest - yearInterest);
            putAmount(y.cells[C::kPrincipalPaid], principal - yearPrincipal);
            yearBeginning = ending;
            yearPayment = payments;
            yearInterest = interest;
            yearPrincipal = principal;
            yearAccrued = 0;
            if (r != n - 1)
                yearSlot = used++;
        }
    }
    return used;
}

// Where the baseline's cells first differ from the full path's, or "" when they are the same
// (year rows included), so the two do the same work.
std::string baselineMismatch(const std::vector<BaselineRow>& base, std::size_t used,
                             const std::vector<AmorTableItem>& full) {
    if (used != full.size())
        return "row counts differ";
    for (std::size_t r = 0; r < used; ++r) {
        if (base[r].yearRow != full[r].isSuperItem())
            return "row " + std::to_string(r) + " kind differs";
        for (int k = 0; k < AmorTableItem::kCells; ++k)
            if (std::strcmp(base[r].cells[k], full[r].cell(k)) != 0)
                return "row " + std::to_string(r) + " cell " + std::to_string(k) + ": '" +
                       base[r].cells[k] + "' vs '" + full[r].cell(k) + "'";
    }
    return "";
}

void BM_Baseline(benchmark::State& state, const Shape& s) {
    const loan l = makeLoan(s, loan::kActuarial, loan::kSolvePayment, 0);
    const long n = l.TotalPayPeriods;
    const CDate start = CDate::fromJulianDay(paymentStart(s));
    const bool monthly = s.perYear == 12;
    std::vector<BaselineRow> rows(std::size_t(n) + std::size_t(n) / 12 + 2);
    std::vector<double> balances(std::size_t(n) + 1);

    const std::size_t used =
        baselineSchedule(l.PV, l.PerRate, l.PerPayment, n, start, monthly, rows, balances);
    const std::string mismatch =
        baselineMismatch(rows, used, fullPath(s, loan::kActuarial, loan::kSolvePayment, 0).rows);
    if (!mismatch.empty()) {
        state.SkipWithError(("baseline differs from the full path: " + mismatch).c_str());
        return;
    }

    for (auto _ : state) {
        benchmark::DoNotOptimize(
            baselineSchedule(l.PV, l.PerRate, l.PerPayment, n, start, monthly, rows, balances));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_row"] = perRow(double(n));
}

void BM_SolveRate(benchmark::State& state) {
    const Shape& s = kShapes[0];
    const double payment = solvedPayment(s);
    loan l = makeLoan(s, loan::kActuarial, loan::kSolveRate, payment);
    for (auto _ : state) {
        l.NomAnRate = 0;
        benchmark::DoNotOptimize(l.recalc());
        benchmark::DoNotOptimize(l.NomAnRate);
    }
}

void BM_SolveTerm(benchmark::State& state) {
    const Shape& s = kShapes[0];
    const double payment = solvedPayment(s);
    loan l = makeLoan(s, loan::kActuarial, loan::kSolveTerm, payment);
    for (auto _ : state) {
        l.Years = 0;
        benchmark::DoNotOptimize(l.recalc());
        benchmark::DoNotOptimize(l.TotalPayPeriods);
    }
}

// The engine alone on the plain schedule: solve and rows, no cells.
void BM_PlainEngine(benchmark::State& state, const Shape& s) {
    for (auto _ : state) {
        loan l = makeLoan(s, loan::kActuarial, loan::kSolvePayment, 0);
        loanTable t = l.amortize();
        benchmark::DoNotOptimize(t.PrincipalDue.data());
    }
    const long n = makeLoan(s, loan::kActuarial, loan::kSolvePayment, 0).TotalPayPeriods;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_row"] = perRow(double(n));
}

// The disclosure alone on the solved plain schedule: the total of payments and the annual
// percentage rate of its payments, one point charged up front so that the rate is searched for.
void BM_Disclosure(benchmark::State& state, const Shape& s) {
    loan l = makeLoan(s, loan::kActuarial, loan::kSolvePayment, 0);
    const loanTable t = l.amortize();
    amortiva::DisclosureTerms terms;
    terms.amount = l.PV;
    terms.prepaidCharges = l.PV / 100;
    terms.loanDate = l.LoanStartDate;
    terms.firstPayment = CDate::fromJulianDay(paymentStart(s));
    terms.frequency = l.NPPerYear;
    terms.guess = l.NomAnRate;
    const std::span<const double> payments(t.PaymentAmount.data(), t.count);
    const double end = t.PrincipalDue[t.count - 1] + t.InterestDue[t.count - 1];
    if (!amortiva::disclose(terms, payments, end).aprKnown()) {
        state.SkipWithError("no rate");
        return;
    }
    for (auto _ : state) {
        const amortiva::Disclosure d = amortiva::disclose(terms, payments, end);
        benchmark::DoNotOptimize(d.apr);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(t.count));
    state.counters["per_row"] = perRow(double(t.count));
}

// The structured schedule: the regular payment solved on the rows of a payment series or an
// adjustable rate (recast at each change), and the rows with their rates and marks.
enum class Plan { InterestOnlyYears, GraduatedPayments, ArmRecast };

struct Plans {
    amortiva::PaymentPlan payments;
    amortiva::RatePlan rates;
};

Plans plansOf(const Shape& s, Plan plan) {
    Plans p;
    amortiva::PaymentPlan& payments = p.payments;
    amortiva::RatePlan& rates = p.rates;
    switch (plan) {
    case Plan::InterestOnlyYears: // the first five years interest only
        payments.series = amortiva::PaymentPlan::Series::InterestOnly;
        payments.numberOfPeriods = 5 * s.perYear;
        break;
    case Plan::GraduatedPayments: // rising by 2 % a year for ten years, from the regular payment
        payments.series = amortiva::PaymentPlan::Series::PercentStep;
        payments.percentChange = 0.02;
        payments.numberPerLevel = s.perYear;
        payments.numberOfPeriods = 10 * s.perYear;
        break;
    case Plan::ArmRecast: // 5/1 with 2/2/5 limits, the worst case: recast at each change
        rates.adjustable = true;
        rates.initialChangePeriod = 5 * s.perYear;
        rates.changeInterval = s.perYear;
        rates.maxInitialChange = rates.maxSubsequentChange = 0.02;
        rates.rateCapFloor = 0.05;
        break;
    }
    return p;
}

// The engine's structured schedule of `s` under `method` with the plans given.
void runStructured(benchmark::State& state, const Shape& s, int method,
                   const amortiva::PaymentPlan& payments, const amortiva::RatePlan& rates) {
    long n = 0;
    for (auto _ : state) {
        loan l = makeLoan(s, method, loan::kSolvePayment, 0);
        const amortiva::StructuredSchedule r = amortiva::amortize(l, payments, rates);
        if (!l.Solved) {
            state.SkipWithError("the loan did not solve");
            return;
        }
        n = r.table.count;
        benchmark::DoNotOptimize(r.table.PrincipalDue.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_row"] = perRow(double(n));
}

void BM_Structured(benchmark::State& state, const Shape& s, Plan plan) {
    const auto [payments, rates] = plansOf(s, plan);
    runStructured(state, s, loan::kActuarial, payments, rates);
}

// The structured schedule through the driver, as the window and amortiva-cli compute it: the
// solve, the rows with their cells and the summary.
void BM_FullStructured(benchmark::State& state, const Shape& s, Plan plan) {
    const auto [payments, rates] = plansOf(s, plan);
    const amortiva::ScheduleInputs inputs(std::int32_t(paymentStart(s)), 0, 0, payments, rates);
    std::int64_t n = 0;
    for (auto _ : state) {
        loan l = makeLoan(s, loan::kActuarial, loan::kSolvePayment, 0);
        amortiva::MemoryLatch latch;
        amortiva::AmortizeResult r = amortiva::amortizeLoan(l, inputs, true, latch);
        if (r.status != amortiva::SolveStatus::Solved) {
            state.SkipWithError("the loan did not solve");
            return;
        }
        n = std::int64_t(r.annualRates.size());
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_row"] = perRow(double(n));
}

// Each full-path benchmark and the baseline it is measured against, by name, in the order
// registered.
std::vector<std::pair<std::string, std::string>>& baselineOf() {
    static std::vector<std::pair<std::string, std::string>> names;
    return names;
}

// A rate change at every payment, daily: the regular payment recast at each of them. The
// rate moves by 1e-7 a day from 5 %, so every change is a recast of the payments left.
amortiva::RatePlan changingEveryPayment() {
    amortiva::RatePlan rates;
    rates.adjustable = true;
    rates.initialChangePeriod = 1;
    rates.changeInterval = 1;
    rates.initialRateIndex = 0.05;
    rates.indexChange = 1e-7;
    return rates;
}

void BM_RecastEveryPayment(benchmark::State& state, Shape s, int method) {
    runStructured(state, s, method, {}, changingEveryPayment());
}

// The recast cases, by count, and the plain engine at the largest count to measure them by.
void registerRecasts() {
    static constexpr Shape kCounts[] = {{"daily-10000", 365, 10000.0 / 365},
                                        {"daily-40000", 365, 40000.0 / 365},
                                        {"daily-100000", 365, 100000.0 / 365}};
    const std::string plain = std::string("engine/") + kCounts[2].name + "/plain";
    benchmark::RegisterBenchmark(plain.c_str(), BM_PlainEngine, kCounts[2]);
    for (const Shape& s : kCounts)
        for (const Method& m : {kMethods[0], kMethods[1]}) {
            const std::string name = std::string("recast-every-payment/") + s.name + "/" + m.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_RecastEveryPayment, s, m.code)
                ->Unit(benchmark::kMillisecond);
            baselineOf().emplace_back(name, plain);
        }
}

void registerAll() {
    for (const Shape& s : kShapes) {
        const std::string baseline = std::string("baseline/") + s.name;
        benchmark::RegisterBenchmark(baseline.c_str(), BM_Baseline, s);
        for (const Method& m : kMethods) {
            const std::string name = std::string("full/") + s.name + "/" + m.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Full, s, m.code, loan::kSolvePayment);
            baselineOf().emplace_back(name, baseline);
        }
        if (s.perYear == 12) {
            const std::string name = std::string("full/") + s.name + "/actuarial-rate-unknown";
            benchmark::RegisterBenchmark(name.c_str(), BM_Full, s, int(loan::kActuarial),
                                         loan::kSolveRate);
            baselineOf().emplace_back(name, baseline);
        }
    }
    // The structured schedules against the plain full path and the plain engine, daily.
    const Shape& daily = kShapes[2];
    const std::string engine = std::string("engine/") + daily.name + "/plain";
    benchmark::RegisterBenchmark(engine.c_str(), BM_PlainEngine, daily);
    // The annual percentage rate against building the schedule it is of.
    const std::string disclosure = std::string("disclosure/") + daily.name;
    benchmark::RegisterBenchmark(disclosure.c_str(), BM_Disclosure, daily);
    baselineOf().emplace_back(disclosure, engine);
    baselineOf().emplace_back(disclosure, std::string("full/") + daily.name + "/actuarial");
    const std::pair<const char*, Plan> plans[] = {{"interest-only-5y", Plan::InterestOnlyYears},
                                                  {"graduated-10y", Plan::GraduatedPayments},
                                                  {"arm-5-1-recast", Plan::ArmRecast}};
    for (const auto& [planName, plan] : plans) {
        const std::string name = std::string("structured/") + daily.name + "/" + planName;
        benchmark::RegisterBenchmark(name.c_str(), BM_Structured, daily, plan);
        baselineOf().emplace_back(name, std::string("full/") + daily.name + "/actuarial");
        baselineOf().emplace_back(name, engine);
        const std::string full = std::string("full/") + daily.name + "/structured-" + planName;
        benchmark::RegisterBenchmark(full.c_str(), BM_FullStructured, daily, plan);
        baselineOf().emplace_back(full, std::string("full/") + daily.name + "/actuarial");
    }
    benchmark::RegisterBenchmark("solve/rate/monthly-360", BM_SolveRate);
    benchmark::RegisterBenchmark("solve/term/monthly-360", BM_SolveTerm);
    registerRecasts();
}

// The console table, then each full path's time per row against its baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("per_row");
            if (run.error_occurred || run.run_type != Run::RT_Iteration ||
                counter == run.counters.end())
                continue;
            const double ns = counter->second.value * 1e9;
            auto [it, added] = perRowNs_.emplace(run.benchmark_name(), ns);
            if (!added)
                it->second = std::min(it->second, ns);
        }
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        char line[160];
        std::snprintf(line, sizeof line, "\n%-44s %12s %12s %7s  %s\n", "full path", "ns/row",
                      "baseline", "ratio", "against");
        out << line;
        for (const auto& [name, baseline] : baselineOf()) {
            const auto full = perRowNs_.find(name), base = perRowNs_.find(baseline);
            if (full == perRowNs_.end() || base == perRowNs_.end())
                continue;
            std::snprintf(line, sizeof line, "%-44s %12.1f %12.1f %7.2f  %s\n", name.c_str(),
                          full->second, base->second, full->second / base->second,
                          baseline.c_str());
            out << line;
        }
    }

private:
    std::map<std::string, double> perRowNs_;
};

} // namespace

int main(int argc, char** argv) {
    registerAll();
    // Another output format asked for gets the library's own reporter and no ratio table.
    bool console = true;
    for (int k = 1; k < argc; ++k)
        if (std::string_view(argv[k]).starts_with("--benchmark_format=") &&
            std::string_view(argv[k]) != "--benchmark_format=console")
            console = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (console) {
        RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                                     : RatioReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
