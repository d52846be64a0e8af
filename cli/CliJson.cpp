// The json output of amortiva-cli.
#include "cli/CliJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "codes/CommandCodes.h"
#include "document/LoanFields.h"
#include "engine/StructuredSchedule.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

// Shortest text that reads back as the same double; null for values that are not finite. A
// negative zero is written as 0.
void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0)
        v = 0;
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, v);
    out.append(text, result.ptr);
}

void appendString(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// Appends "key":value pairs to one json text, a comma before each but the first of an object.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : o(out) {}
    void open(const char* text) {
        o += text;
        first = true;
    }
    void key(std::string_view k) {
        if (!first)
            o += ',';
        first = false;
        appendString(o, k);
        o += ':';
    }
    void num(std::string_view k, double v) {
        key(k);
        appendNumber(o, v);
    }
    void integer(std::string_view k, long long v) {
        key(k);
        o += std::to_string(v);
    }
    void flag(std::string_view k, bool v) {
        key(k);
        o += v ? "true" : "false";
    }
    void string(std::string_view k, std::string_view v) {
        key(k);
        appendString(o, v);
    }

private:
    std::string& o;
    bool first = true;
};

const char* json(FieldId id) {
    return field(id).json;
}

void appendLoan(JsonWriter& w, const loan& l, double otherCharges) {
    w.open("{\"loan\":{");
    w.integer(json(FieldId::LoanStart), l.LoanStartDate.JulianDay());
    w.integer(json(FieldId::PaymentStart), l.PaymentStartDate.JulianDay());
    w.num(json(FieldId::Amount), l.PV);
    w.num(json(FieldId::Rate), l.NomAnRate);
    w.num(json(FieldId::Payment), l.PerPayment);
    w.num(json(FieldId::EndingBalance), l.FV);
    w.num("FVAdjust", l.FVAdjust);
    w.integer("SFlag", std::int32_t(l.SFlag));
    w.num("Years", l.Years);
    w.integer(json(FieldId::Frequency), l.NPPerYear);
    w.integer(json(FieldId::Compounding), l.CompoundPerYear);
    w.integer(json(FieldId::Basis), l.DayCountBasis);
    w.integer(json(FieldId::PrepaidDays), l.PrePaidIntDays);
    w.num(json(FieldId::OtherCharges), otherCharges);
    w.integer(json(FieldId::Payments), l.TotalPayPeriods);
    w.num("EffAnRate", l.EffAnRate);
    w.num("PerRate", l.PerRate);
    w.num("DailyRate", l.DailyRate);
    w.num("AccumInt", l.AccumInt);
    w.integer(json(FieldId::Method), l.ComputeMethod);
    w.flag("Solved", l.Solved);
}

// The plans, every field of the table once; rates and percents as fractions like NomAnRate.
void appendPlans(JsonWriter& w, const PaymentPlan& p, const RatePlan& r) {
    w.open("},\"paymentPlan\":{");
    w.string(json(FieldId::Series), seriesName(p.series));
    for (const LoanField& f : planFields()) {
        if (f.kind == FieldKind::Flag) {
            w.open("},\"ratePlan\":{");
            w.flag(f.json, r.adjustable);
        } else if (f.storedWhole()) {
            w.integer(f.json, planCount(f, p, r));
        } else {
            w.num(f.json, planValue(f, p, r));
        }
    }
}

// The rounding policy: the preset's label (null for none) and each choice by its name.
// With rounding, "residual": the last payment less the regular one (last payment "adjust") or
// the balance left beyond the ending balance ("level"); null for exact figures or no schedule.
void appendRounding(JsonWriter& w, std::string& o, const RoundingPolicy& p,
                    const std::optional<RoundingResidual>& residual) {
    o += "},\"rounding\":";
    w.open("{");
    RoundingPreset preset;
    if (presetOf(p, preset)) {
        w.string(json(FieldId::Rounding), presetLabel(preset));
    } else {
        w.key(json(FieldId::Rounding));
        o += "null";
    }
    for (const LoanField& f : roundingFields())
        if (f.id != FieldId::Rounding)
            w.string(f.json, roundingChoiceNames(f.id)[std::size_t(roundingChoice(f.id, p))]);
    if (residual) {
        w.num("residual", residual->amount);
    } else {
        w.key("residual");
        o += "null";
    }
}

void appendSolvedAndSummary(JsonWriter& w, std::string& o, const AmortizeResult& r,
                            const std::string& text) {
    o += "},\"solved\":";
    if (r.solved) {
        w.open("{");
        w.string("code", codeText(r.solved->code));
        w.string("field", r.solved->field);
        if (r.solved->isCount)
            w.integer("value", r.solved->count);
        else
            w.num("value", r.solved->value);
        o += '}';
    } else {
        o += "null";
    }
    const SummaryFigures& s = r.summary;
    w.open(",\"summary\":{");
    w.num("pointsPaid", s.pointsPaid);
    w.num("prepaidInterest", s.prepaidInterest);
    w.num("amountFinanced", s.amountFinanced);
    w.num("totalPayments", s.totalPayments);
    w.num("totalInterest", s.totalInterest);
    w.num("interestCapitalized", s.interestCapitalized);
    w.num("effAnRate", s.effAnRate);
    w.num("perRate", s.perRate);
    w.num("dailyRate", s.dailyRate);
    w.integer("endingDate", s.endingDate);
    w.integer("totalDays", s.totalDays);
    w.string("text", text);
    o += "},\"disclosure\":";
    if (s.disclosure) {
        // Rates in percent, as the regulation states them.
        const Disclosure& d = *s.disclosure;
        w.open("{");
        w.num("apr", d.apr * 100);
        w.num("financeCharge", d.financeCharge);
        w.num("amountFinanced", d.amountFinanced);
        w.num("totalOfPayments", d.totalOfPayments);
        w.num("prepaidFinanceCharges", d.prepaidCharges);
        w.flag("irregular", d.irregular);
        w.num("tolerance", d.tolerance * 100);
        o += '}';
    } else {
        o += "null";
    }
}

// A json array of one object per item, `members` writing the members of each.
template <class T, class Members>
void appendObjects(JsonWriter& w, std::string& o, const std::vector<T>& items, Members members) {
    o += '[';
    for (std::size_t k = 0; k < items.size(); ++k) {
        w.open(k ? ",{" : "{");
        members(items[k], k);
        o += '}';
    }
    o += ']';
}

// The analysis asked for, every field of the table once (rates as fractions).
void appendAnalysisPlan(JsonWriter& w, std::string& o, const AnalysisPlan& a) {
    w.open("\"analysisPlan\":{");
    for (const LoanField& f : analysisFields())
        switch (f.id) {
        case FieldId::AnalysisModel:
            w.string(f.json, analysisModelName(a.model));
            break;
        case FieldId::ExtraEffect:
            w.string(f.json, analysisEffectName(a.effect));
            break;
        case FieldId::FinanceCosts:
            w.flag(f.json, a.financeCosts);
            break;
        case FieldId::FinanceFee:
            w.flag(f.json, a.financeFee);
            break;
        case FieldId::Debt:
            w.key(f.json);
            appendObjects(w, o, a.debts, [&w](const Debt& d, std::size_t) {
                w.num("balance", d.balance);
                w.num("rate", d.rate);
                w.num("payment", d.payment);
            });
            break;
        case FieldId::LumpSums:
            w.string(f.json, lumpSumsText(a.lumps));
            break;
        default:
            if (f.analysisCount)
                w.integer(f.json, a.*f.analysisCount);
            else
                w.num(f.json, analysisValue(f, a));
        }
    o += '}';
}

void appendSide(JsonWriter& w, std::string& o, const char* name, const AnalysisSide& s) {
    o += ',';
    appendString(o, name);
    w.open(":{");
    w.num("payment", s.payment);
    w.integer("payments", s.payments);
    w.num("totalInterest", s.totalInterest);
    w.num("totalPayments", s.totalPayments);
    w.integer("payoffDate", s.payoffDate);
    o += '}';
}

// The answer of Extra Payment or Refinancing: its figures by their names (null for none), then
// the two sides.
void appendAnswer(JsonWriter& w, std::string& o, const AnalysisResult& a) {
    w.open(",\"analysis\":{");
    for (const AnalysisFigure& f : a.figures)
        if (f.kind == AnalysisFigure::Kind::Amount || !f.known())
            w.num(f.json, f.value);
        else
            w.integer(f.json, (long long)f.value);
    appendSide(w, o, "keep", a.keep);
    appendSide(w, o, "new", a.fresh);
    o += '}';
}

// The value of figure `f` in column `k` under its json name: a count as an integer, a rate in
// percent; a flag is left to its model.
void appendFigure(JsonWriter& w, const FigureRow& f, std::size_t k) {
    const double v = f.values[k];
    switch (f.kind) {
    case FigureKind::Count:
        w.integer(f.json, (long long)v);
        break;
    case FigureKind::Percent:
        w.num(f.json, v * 100);
        break;
    case FigureKind::Amount:
        w.num(f.json, v);
        break;
    case FigureKind::Flag:
        break;
    }
}

void appendComparison(JsonWriter& w, std::string& o, const ComparisonResult& r) {
    const std::vector<FigureRow> figures = r.figures();
    w.open(",\"analysis\":{\"loans\":");
    appendObjects(w, o, r.loans, [&](const LoanCost& l, std::size_t k) {
        w.integer("number", (long long)(k + 1));
        w.string("name", l.name);
        for (const FigureRow& f : figures)
            appendFigure(w, f, k);
    });
    w.integer("cheapest", (long long)(r.cheapest + 1));
    o += '}';
}

void appendConsolidation(JsonWriter& w, std::string& o, const ConsolidationResult& r,
                         const ConsolidationTerms& t) {
    const std::vector<FigureRow> figures = r.figures();
    w.open(",\"analysis\":{");
    w.num("newAmount", consolidationAmount(t));
    // The figures of both ways in "keep" and "new"; one of the new way alone beside them.
    for (std::size_t k = 0; k < 2; ++k) {
        w.key(k == 0 ? "keep" : "new");
        w.open("{");
        for (const FigureRow& f : figures)
            if (!std::isnan(f.values[0]))
                appendFigure(w, f, k);
        o += '}';
    }
    for (const FigureRow& f : figures)
        if (std::isnan(f.values[0]))
            appendFigure(w, f, 1);
    w.key("payoffs");
    appendObjects(w, o, r.payoffs, [&w](const DebtPayoff& p, std::size_t) {
        w.integer("months", p.months);
        w.num("interest", p.interest);
        w.num("paid", p.paid);
    });
    o += '}';
}

void appendRows(std::string& o, const AmortizeResult& r, const std::vector<RowValues>& values) {
    o += ",\"rows\":[";
    bool first = true;
    std::size_t payment = 0; // payment rows met so far
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        const AmorTableItem& row = r.rows[k];
        if (!first)
            o += ',';
        first = false;
        o += "{\"level\":";
        o += std::to_string(row.level);
        o += ",\"cells\":[";
        for (int c = 0; c < AmorTableItem::kCells; ++c) {
            if (c)
                o += ',';
            appendString(o, row.cell(c));
        }
        // The same figures as numbers; null where the cell is blank.
        o += "],\"values\":[";
        for (int c = 0; c < AmorTableItem::kCells; ++c) {
            if (c)
                o += ',';
            appendNumber(o, k < values.size() ? values[k][std::size_t(c)] : std::nan(""));
        }
        // Interest the payments did not cover, added to the principal (a year row: the year's).
        o += "],\"interestCapitalized\":";
        appendNumber(o, row.capitalized);
        // A payment row's annual rate in effect (a fraction) and what changed at it.
        if (!row.superItem && payment < r.annualRates.size()) {
            o += ",\"annualRate\":";
            appendNumber(o, r.annualRates[payment]);
            o += ",\"marks\":[";
            const std::uint8_t m = r.marks[payment];
            const char* separator = "";
            for (const auto& [mark, markName] :
                 {std::pair{kPaymentChange, "paymentChange"}, std::pair{kRateChange, "rateChange"},
                  std::pair{kNegativeAmortization, "negativeAmortization"}})
                if (m & mark) {
                    o += separator;
                    appendString(o, markName);
                    separator = ",";
                }
            o += ']';
            ++payment;
        }
        o += '}';
    }
    o += "]}\n";
}

} // namespace

std::string jsonOutput(const AmortizeResult& r, const std::vector<RowValues>& values,
                       const std::string& text, const PaymentPlan& payments, const RatePlan& rates,
                       double otherCharges, const RoundingPolicy& rounding,
                       const std::string& analysis) {
    std::string o;
    JsonWriter w(o);
    appendLoan(w, r.loan, otherCharges);
    appendPlans(w, payments, rates);
    appendRounding(w, o, rounding, r.summary.rounding);
    appendSolvedAndSummary(w, o, r, text);
    o += ',';
    o += analysis;
    appendRows(o, r, values);
    return o;
}

std::string analysisJson(const AnalysisPlan& plan, AnalysisFiguresJson figures) {
    std::string o;
    JsonWriter w(o);
    appendAnalysisPlan(w, o, plan);
    if (figures.answer)
        appendAnswer(w, o, *figures.answer);
    else if (figures.comparison)
        appendComparison(w, o, *figures.comparison);
    else if (figures.consolidation)
        appendConsolidation(w, o, *figures.consolidation, plan.consolidationTerms());
    else
        o += ",\"analysis\":null";
    return o;
}

} // namespace amortiva
