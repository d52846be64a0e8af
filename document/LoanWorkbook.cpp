// The lines of the workbook's Loan sheet, and the workbook written through a private folder.
#include "document/LoanWorkbook.h"

#include <array>

#include "document/LoanDocumentFile.h"
#include "document/LoanFields.h"
#include "platform/SafeFile.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

using Kind = WorkbookLine::Kind;

WorkbookLine line(std::string label, Kind kind, double number) {
    return WorkbookLine{std::move(label), kind, number, {}};
}

WorkbookLine textLine(std::string label, std::string text) {
    return WorkbookLine{std::move(label), Kind::Text, 0, std::move(text)};
}

WorkbookLine dateLine(std::string label, std::int32_t julianDay) {
    char text[16] = {};
    CDate::fromJulianDay(julianDay).cStr(text, "MM/DD/CCYY");
    return WorkbookLine{std::move(label), Kind::Date, double(julianDay), text};
}

// The terms of the solved loan and the settings, labelled as the tabs and menus label them.
void addTerms(std::vector<WorkbookLine>& lines, const DocumentState& doc, const ::loan& l) {
    lines.push_back(line(fieldName(field(FieldId::Amount)), Kind::Amount, l.PV));
    lines.push_back(line(fieldName(field(FieldId::Rate)), Kind::Percent, l.NomAnRate));
    lines.push_back(line(fieldName(field(FieldId::Payment)), Kind::Amount, l.PerPayment));
    lines.push_back(line(fieldName(field(FieldId::Payments)), Kind::Count, l.TotalPayPeriods));
    lines.push_back(line(fieldName(field(FieldId::EndingBalance)), Kind::Amount, l.FV));
    lines.push_back(line(fieldName(field(FieldId::Points)), Kind::Amount, doc.PointsPaid));
    lines.push_back(line(fieldName(field(FieldId::OtherCharges)), Kind::Amount, doc.OtherCharges));
    lines.push_back(dateLine(fieldName(field(FieldId::LoanStart)), doc.LoanStartDate));
    lines.push_back(dateLine(fieldName(field(FieldId::PaymentStart)), doc.PaymentStartdate));
    lines.push_back(line(fieldName(field(FieldId::PrepaidDays)), Kind::Count, doc.PrePaidIntDays));
    constexpr std::array<const char*, 4> kSettingLabels = {"Method", "Compounding",
                                                           "Payment Frequency", "Day Basis"};
    const std::array<std::uint32_t, 4> codes = doc.settingCodes();
    for (std::size_t k = 0; k < codes.size(); ++k) {
        ChoiceGroup group{};
        if (const Choice* c = findChoice(codes[k], &group))
            lines.push_back(textLine(kSettingLabels[std::size_t(group)], c->label));
    }
    lines.push_back(textLine(fieldName(field(FieldId::Rounding)), policyText(doc.Rounding)));
}

// The payment series and the rate plan, each field in use with its value.
void addPlans(std::vector<WorkbookLine>& lines, const DocumentState& doc, const ::loan& l) {
    const PaymentPlan& p = doc.Payments;
    const RatePlan& r = doc.Rates;
    if (p.series != PaymentPlan::Series::Regular)
        lines.push_back(textLine("Payment Series", seriesText(p, l.TotalPayPeriods)));
    if (r.adjustable)
        lines.push_back(textLine("Rate Plan", "Adjustable"));
    for (const LoanField& f : planFields()) {
        if (!f.planNumber() || !fieldInUse(f, p, r))
            continue;
        const Kind kind = f.percent()       ? Kind::Percent
                          : f.storedWhole() ? Kind::Count
                                            : Kind::Amount;
        lines.push_back(line(fieldName(f), kind,
                             f.storedWhole() ? double(planCount(f, p, r)) : planValue(f, p, r)));
    }
}

void addSummary(std::vector<WorkbookLine>& lines, const SummaryFigures& s, const CDate& today) {
    lines.push_back(line("Points paid", Kind::Amount, s.pointsPaid));
    lines.push_back(line("Prepaid interest", Kind::Amount, s.prepaidInterest));
    lines.push_back(line("Amount financed", Kind::Amount, s.amountFinanced));
    lines.push_back(line("Total payments", Kind::Amount, s.totalPayments));
    lines.push_back(line("Total interest", Kind::Amount, s.totalInterest));
    if (showsNonZero(s.interestCapitalized))
        lines.push_back(line("Int. capitalized", Kind::Amount, s.interestCapitalized));
    lines.push_back(line("Eff. annual rate", Kind::Percent, s.effAnRate));
    lines.push_back(line("Periodic rate", Kind::Percent, s.perRate));
    lines.push_back(line("Daily rate", Kind::Percent, s.dailyRate));
    lines.push_back(dateLine("Ending date", s.endingDate ? s.endingDate : today.JulianDay()));
    lines.push_back(line("Total days", Kind::Count, s.totalDays));
    // The lending disclosure, as the summary gives it.
    if (s.disclosure) {
        const Disclosure& d = *s.disclosure;
        lines.push_back(d.aprKnown() ? line("Annual percentage rate", Kind::Percent, d.apr)
                                     : textLine("Annual percentage rate", aprText(d)));
        lines.push_back(line("Finance charge", Kind::Amount, d.financeCharge));
        lines.push_back(line("Total of payments", Kind::Amount, d.totalOfPayments));
        lines.push_back(textLine("Transaction", d.irregular ? "irregular" : "regular"));
    }
    if (s.rounding)
        lines.push_back(line(s.rounding->kind == RoundingPolicy::Last::Adjust ? "Last pmt. adjusted"
                                                                          : "Balance left",
                             Kind::Amount, s.rounding->amount));
    if (s.plan) {
        lines.push_back(line("Highest payment", Kind::Amount, s.plan->highestPayment));
        lines.push_back(line("Lowest payment", Kind::Amount, s.plan->lowestPayment));
        lines.push_back(line("Highest rate", Kind::Percent, s.plan->highestRate));
        lines.push_back(line("Lowest rate", Kind::Percent, s.plan->lowestRate));
    }
}

// The Borrower's and Lender's texts that are filled in.
void addTexts(std::vector<WorkbookLine>& lines,
              const std::vector<std::pair<std::string, std::string>>& texts) {
    constexpr std::array<const char*, 9> kBorrowerLabels = {
        "Borrower",       "Borrower Address", "Borrower City", "Borrower State", "Borrower ZIP",
        "Borrower Phone", "Borrower Fax",     "Account",       "Borrower Notes"};
    constexpr std::array<const char*, 9> kLenderLabels = {
        "Lender",       "Lender Address", "Lender City", "Lender State", "Lender ZIP",
        "Lender Phone", "Lender Fax",     "Branch",      "Lender Notes"};
    auto add = [&](const std::array<const char*, 9>& keys,
                   const std::array<const char*, 9>& labels) {
        for (std::size_t k = 0; k < keys.size(); ++k)
            for (const auto& [key, text] : texts)
                if (key == keys[k] && !text.empty())
                    lines.push_back(textLine(labels[k], text));
    };
    add(kLenderKeys, kLenderLabels);
    add(kBorrowerKeys, kBorrowerLabels);
}

} // namespace

std::vector<WorkbookLine> loanSheetLines(const DocumentState& doc, const ::loan& loan,
                                         const SummaryFigures& summary,
                                         const LoanWorkbookRequest& request, const CDate& today) {
    std::vector<WorkbookLine> lines;
    addTerms(lines, doc, loan);
    addPlans(lines, doc, loan);
    addSummary(lines, summary, today);
    addTexts(lines, request.texts);
    return lines;
}

bool writeLoanWorkbook(const QString& path, const DocumentState& doc,
                       const WorkbookSchedule& schedule, const LoanWorkbookRequest& request,
                       const CDate& today, QString* error) {
    WorkbookContent content;
    content.rows = &schedule.rows;
    content.values = &schedule.values;
    content.annualRates = &schedule.annualRates;
    content.columns = request.columns;
    content.grouped = request.grouped;
    content.charts = request.charts;
    content.order = request.order;
    content.loan = loanSheetLines(doc, schedule.loan, schedule.summary, request, today);
    return writeFileThroughFolder(
        path,
        [&content](const std::string& file, const std::string& folder, QString* why) {
            std::string reason;
            const bool written =
                writeScheduleWorkbook(file.c_str(), folder.c_str(), content, &reason);
            if (!written && why)
                *why = QString::fromStdString(reason);
            return written;
        },
        kWorkbookMimeType, error);
}

} // namespace amortiva
