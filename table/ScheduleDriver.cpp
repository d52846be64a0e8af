// Solving, summary figures and schedule rows shared by the window and the command line.
#include "table/ScheduleDriver.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "table/CellFormat.h"
#include "window/CommandCodes.h"

namespace amortiva {

// Runs a loan's amortization and turns the result into a status, summary figures and display rows.
// amortizeLoan is the entry point: it lets the loan solve itself, captures the solved value, puts
// the old amount back and passes the table to buildScheduleRows when rows are wanted. That
// function writes a text row for each payment and a year row above each year's payments, asking
// the Latch whether the year is open. The latch key is the year row's index, so stored states
// match only while the rows are laid out the same way.
bool MemoryLatch::find(const std::string& key, bool& expanded) const {
    const auto it = first_.find(key);
    if (it == first_.end())
        return false;
    expanded = it->second;
    return true;
}

// A repeated key is appended to entries_ again, while emplace leaves the map untouched, so
// entries() can list a pair that find does not report.
void MemoryLatch::add(const std::string& key, bool expanded) {
    entries_.emplace_back(key, expanded);
    first_.emplace(key, expanded);
}

// Keys are compared as text, so the padding is part of the key: 13 gives four spaces and "13". An
// index wider than six digits is written in full.
std::string latchKey(long index) {
    char key[32];
    std::snprintf(key, sizeof key, "%6ld", index);
    return key;
}

std::string summaryText(const SummaryFigures& f, const CDate& today) {
    CDate ending = today;
    if (f.endingDate != 0)
        ending = long(f.endingDate);
    char date[16];
    ending.cStr(date, "MM/DD/CCYY");
    char text[796];
    // The labels are padded to 19 characters so the left-aligned values line up. Rates are held as
    // fractions and shown in percent: 0.065 prints as 6.500000.
    std::snprintf(text, sizeof text,
                  "%s%-15.3f\n%s%-15.3f\n%s%-15.3f\n%s%-15.3f\n%s%-15.3f\n%s%-15.6f\n%s%-15.6f\n"
                  "%s%-15.6f\n%s%s\n%s%-8ld",
                  "Points paid:       ", f.pointsPaid, "Prepaid interest:  ", f.prepaidInterest,
                  "Amount financed:   ", f.amountFinanced, "Total payments:    ", f.totalPayments,
                  "Total interest:    ", f.totalInterest, "Eff. annual rate:  ", f.effAnRate * 100,
                  "Periodic rate:     ", f.perRate * 100, "Daily rate:        ", f.dailyRate * 100,
                  "Ending date:       ", date, "Total days:        ", long(f.totalDays));
    return text;
}

// SFlag picks the unknown, two neighbouring values for each one. The result reads the loan as it
// stands, so a solved amount must be fetched before the loan amount is put back.
std::optional<SolvedValue> solvedValue(const loan& l) {
    SolvedValue v;
    switch (std::int32_t(l.SFlag)) {
    case 30:
    case 31:
        v = {code::UPba, "UpdatePV", false, l.PV, 0};
        break;
    case 46:
    case 47:
        v = {code::UPar, "UpdateAPR", false, l.NomAnRate * 100, 0};
        break;
    case 54:
    case 55:
        v = {code::UPtp, "UpdateTPP", true, double(l.TotalPayPeriods), l.TotalPayPeriods};
        break;
    case 58:
    case 59:
        v = {code::UPpm, "UpdatePPayment", false, l.PerPayment, 0};
        break;
    case 60:
    case 61:
        v = {code::UPfv, "UpdateFV", false, l.FV, 0};
        break;
    default:
        return std::nullopt;
    }
    return v;
}

std::string solvedValueText(const SolvedValue& v) {
    char text[400];
    if (v.isCount)
        std::snprintf(text, sizeof text, "%15ld", long(v.count));
    else
        std::snprintf(text, sizeof text, "%15.3f", v.value);
    return text;
}

const char* solveStatusMessage(SolveStatus status) {
    switch (status) {
    case SolveStatus::Solved:
        return "";
    case SolveStatus::NoRate:
        return "No annual interest rate solves this loan.";
    case SolveStatus::NoTerm:
        return "No number of payments solves this loan: the payment does not pay off the balance.";
    case SolveStatus::TooManyPayments: {
        // Static, because the returned pointer must outlive the call; the text is built on first
        // use.
        static const std::string text = "The schedule would have more than " +
                                        std::to_string(loan::kMaxPayments) + " payments.";
        return text.c_str();
    }
    }
    return "";
}

namespace {

void setAmount(AmorTableItem::CellBuffer& cell, double value) {
    formatAmount(cell, value);
}

// Copies `length` bytes of `text` into `cell`, cut as snprintf would cut them, and ends it.
void setCell(AmorTableItem::CellBuffer& cell, const char* text, std::size_t length) {
    // Keeps one byte of the cell for the terminator.
    length = std::min(length, sizeof cell - 1);
    std::memcpy(cell, text, length);
    cell[length] = '\0';
}

// "   %6ld      ", written directly: this runs for every row.
void setPaymentNumber(AmorTableItem::CellBuffer& cell, long number) {
    char digits[24];
    // to_chars writes no terminator, so the length comes from the end pointer it returns.
    const char* end = std::to_chars(digits, std::end(digits), number).ptr;
    const std::size_t length = std::size_t(end - digits);
    char text[3 + sizeof digits + 6];
    // Payment 7 has one digit, so the pad is 3 + 5 = 8 and the text 8 + 1 + 6 = 15 characters.
    // From six digits up the pad stays at 3 and the text grows instead.
    const std::size_t pad = 3 + (length < 6 ? 6 - length : 0);
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, length);
    std::memset(text + pad + length, ' ', 6);
    setCell(cell, text, pad + length + 6);
}

// The date as "MM/DD/CCYY" placed with "%-15.10s".
void setDate(AmorTableItem::CellBuffer& cell, const CDate& date) {
    char text[16];
    date.cStr(text, "MM/DD/CCYY");
    // The search stops after ten characters, which gives the precision of the format; the rest is
    // then filled with spaces to a width of 15. The terminator overwritten here is put back by
    // setCell.
    const std::size_t length = std::size_t(std::find(text, text + 10, '\0') - text);
    std::memset(text + length, ' ', 15 - length);
    setCell(cell, text, 15);
}

// Counts from the start date for each row, not from the previous row's date, so an adjustment made
// to one date cannot carry over into the next.
CDate periodDate(const CDate& start, std::int32_t frequency, long periods) {
    CDate d = start;
    d.AddTimePeriod(frequency, periods);
    return d;
}

} // namespace

void buildScheduleRows(const loanTable& t, const CDate& paymentStart, std::int32_t frequency,
                       Latch& latch, std::vector<AmorTableItem>& rows) {
    rows.clear();
    const long n = long(t.count);
    // Must come before the first beginning balance is read below.
    if (n == 0)
        return;
    // Room for every payment row and a year row for each year, at one row a year at least.
    rows.reserve(std::size_t(n) + std::size_t(n) / 12 + 2);

    AmorTableItem::CellBuffer texts[AmorTableItem::kCells] = {};
    int currentYear = paymentStart.Year;
    int lastYearWithRow = 0;
    // An index and not a reference, since adding rows may move the vector's storage.
    std::size_t insertion = 0;
    double yearStartInterest = 0, yearStartPrincipal = 0, yearStartPayment = 0;
    double yearBeginning = t.BegBalance[0];
    double yearAccrued = 0;

    // The year row of a year is built when the year closes; its slot is held from the start.
    rows.emplace_back();

    // Fills the held slot with the totals of the year that ends with payment r. Cells not
    // overwritten here keep the text of that last payment row, such as the cumulative amounts and
    // the ending balance, so `texts` must still hold row r.
    auto closeYear = [&](long r) {
        AmorTableItem::CellBuffer yearTexts[AmorTableItem::kCells];
        std::memcpy(yearTexts, texts, sizeof yearTexts);
        std::snprintf(yearTexts[AmorTableItem::kYear], AmorTableItem::kCellSize, "%10ld",
                      long(currentYear));
        setAmount(yearTexts[AmorTableItem::kBeginningBalance], yearBeginning);
        // Year totals are differences of running totals: 900 at the close less 500 at the previous
        // close gives 400 for the year.
        setAmount(yearTexts[AmorTableItem::kInterestPaid],
                  t.CumInterestPaid[r] - yearStartInterest);
        setAmount(yearTexts[AmorTableItem::kAccruedInterest], yearAccrued);
        setAmount(yearTexts[AmorTableItem::kPrincipalPaid],
                  t.CumPrincipalPaid[r] - yearStartPrincipal);
        setAmount(yearTexts[AmorTableItem::kPayment], t.CumPayment[r] - yearStartPayment);

        const std::string key = latchKey(long(insertion));
        bool expanded = true;
        if (!latch.find(key, expanded)) {
            // Set again so that a year with no stored state opens expanded whatever the failed
            // lookup did to the variable.
            expanded = true;
            latch.add(key, true);
        }
        rows[insertion] = AmorTableItem(0, true, expanded, yearTexts);
    };

    CDate date = paymentStart;
    for (long r = 0; r < n; ++r) {
        texts[AmorTableItem::kYear][0] = '\0';
        setPaymentNumber(texts[AmorTableItem::kPaymentNumber], r + 1);
        setDate(texts[AmorTableItem::kDate], date);
        setAmount(texts[AmorTableItem::kBeginningBalance], t.BegBalance[r]);
        setAmount(texts[AmorTableItem::kPayment], t.PaymentAmount[r]);
        setAmount(texts[AmorTableItem::kCumulPayment], t.CumPayment[r]);
        setAmount(texts[AmorTableItem::kAccruedInterest], t.AccruedInterest[r]);
        setAmount(texts[AmorTableItem::kInterestPaid], t.InterestPaid[r]);
        setAmount(texts[AmorTableItem::kCumulInterestPaid], t.CumInterestPaid[r]);
        setAmount(texts[AmorTableItem::kPrincipalPaid], t.PrincipalPaid[r]);
        setAmount(texts[AmorTableItem::kCumulPrincipalPaid], t.CumPrincipalPaid[r]);
        setAmount(texts[AmorTableItem::kInterestDue], t.InterestDue[r]);
        setAmount(texts[AmorTableItem::kPrincipalDue], t.PrincipalDue[r]);
        // Interest due is added back to the balance: 1000 less 80 principal plus 5 interest due
        // leaves 925.
        const double ending = t.BegBalance[r] - t.PrincipalPaid[r] + t.InterestDue[r];
        setAmount(texts[AmorTableItem::kEndingBalance], ending);

        yearAccrued += t.AccruedInterest[r];
        rows.emplace_back(1, false, false, texts);

        // Looks one payment ahead, so a year closes right after its last payment, while that row's
        // texts and running totals are at hand.
        const CDate next = periodDate(paymentStart, frequency, r + 1);
        if (next.Year != currentYear) {
            closeYear(r);
            lastYearWithRow = currentYear;
            currentYear = next.Year;
            yearStartInterest = t.CumInterestPaid[r];
            yearStartPrincipal = t.CumPrincipalPaid[r];
            yearStartPayment = t.CumPayment[r];
            yearBeginning = ending;
            yearAccrued = 0;
            // Taken before the slot is added, so it is the slot's own index. With twelve payments
            // in the first year, the rows take 0 to 12 and the next year row sits at 13.
            insertion = rows.size();
            rows.emplace_back();
        }
        date = next;
    }

    // Twelve monthly payments from March leave January and February under an open slot, closed
    // here. Twelve from January have already closed their year and opened a slot with nothing
    // below it, which is dropped.
    if (currentYear != lastYearWithRow && rows.size() > insertion + 1)
        closeYear(n - 1);
    else
        rows.pop_back(); // the slot held for a year that got no payments
}

AmortizeResult amortizeLoan(loan& l, const ScheduleInputs& in, bool fill, Latch& latch) {
    AmortizeResult result;
    const std::int32_t frequency = l.NPPerYear;
    // Saved before amortize, which may replace the amount with a solved one.
    const double pv0 = l.PV;

    loanTable table = l.amortize();

    // A failed solve is reported ahead of the payment limit.
    if (l.unknown() == loan::kSolveRate && !l.Solved)
        result.status = SolveStatus::NoRate;
    else if (l.unknown() == loan::kSolveTerm && !l.Solved)
        result.status = SolveStatus::NoTerm;
    else if (l.TotalPayPeriods > loan::kMaxPayments)
        result.status = SolveStatus::TooManyPayments;
    // Has to run before setPV below, or a solved loan amount would be lost.
    if (result.status == SolveStatus::Solved)
        result.solved = solvedValue(l);

    // When the loan amount is the unknown, the summary is of the amount just solved; the loan
    // itself goes back to the amount it held before this run.
    const double amount = l.unknown() == loan::kSolvePV ? l.PV : pv0;
    l.setPV(pv0, false);

    const bool haveRows = result.status == SolveStatus::Solved && table.count > 0;
    const CDate paymentStart = CDate::fromJulianDay(in.paymentStartDate);
    CDate ending = paymentStart;
    if (haveRows)
        ending.AddTimePeriod(frequency, long(table.count) - 1);

    SummaryFigures& s = result.summary;
    // With an amount of 200000, 1.5 points cost 3000; ten prepaid days at a daily rate of 0.0002
    // cost 400, which leaves 196600 financed.
    s.pointsPaid = amount * in.pointsPaid / 100;
    s.prepaidInterest = amount * in.prePaidIntDays * l.DailyRate;
    s.amountFinanced = amount - s.pointsPaid - s.prepaidInterest;
    // Without rows both totals stay zero, and there is no last entry to read.
    if (haveRows) {
        const std::size_t last = table.count - 1;
        s.totalPayments = table.CumPrincipalPaid[last] + table.CumInterestPaid[last];
        s.totalInterest = table.CumInterestPaid[last];
    }
    s.effAnRate = l.EffAnRate;
    s.perRate = l.PerRate;
    s.dailyRate = l.DailyRate;
    s.endingDate = ending.JulianDay();
    s.totalDays = ending.JulianDay() - in.paymentStartDate;

    if (fill && haveRows)
        buildScheduleRows(table, paymentStart, frequency, latch, result.rows);
    return result;
}

} // namespace amortiva
