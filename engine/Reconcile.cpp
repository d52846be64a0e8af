#include "engine/Reconcile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/RowSums.h"

namespace amortiva {

namespace {

using Policy = RoundingPolicy;

std::string lineText(int line, const char* what = "Line") {
    return std::string(what) + " " + std::to_string(line) + ": ";
}

// An amount with two decimals and "." as the point, whatever the locale.
std::string centsText(double v) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The fields of a line: split at commas, semicolons and tabs outside double quotes, each trimmed
// and its quotes taken off.
std::vector<std::string> fieldsOf(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';' || c == '\t'))
            fields.emplace_back();
        else
            fields.back() += c;
    }
    for (std::string& f : fields)
        f = std::string(trimmed(f));
    return fields;
}

bool figure(const std::string& typed, double& v) {
    const std::string text = ungrouped(typed);
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, end, v);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(v);
}

// A payment number, or a date as MM/DD/CCYY or CCYY-MM-DD.
bool paymentOrDate(const std::string& text, StatementRow& row) {
    long n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && ptr == text.data() + text.size()) {
        row.payment = n;
        return true;
    }
    int a = 0, b = 0, c = 0;
    char s1 = 0, s2 = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &a, &s1, &b, &s2, &c, &rest) != 5 || s1 != s2 ||
        (s1 != '/' && s1 != '-'))
        return false;
    const CDate d = s1 == '/' ? CDate(a, b, c) : CDate(b, c, a);
    if (!d.isValid() || d.Year < 1)
        return false;
    row.date = d.JulianDay();
    return true;
}

struct Miss {
    double worst = std::numeric_limits<double>::infinity();
    std::size_t row = 0;
    StatementColumn column = StatementColumn::Payment;
    double difference = 0, scheduled = 0;
};

// How far the rows of `t` miss the statement: the largest difference, where it is.
Miss missOf(const loanTable& t, const std::vector<StatementRow>& rows,
            const std::vector<long>& index) {
    Miss m;
    m.worst = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const long r = index[k];
        const bool have = r < long(t.count);
        const std::size_t i = std::size_t(r);
        const double scheduled[] = {have ? t.PaymentAmount[i] : 0, have ? t.InterestPaid[i] : 0,
                                    have ? t.PrincipalPaid[i] : 0, have ? t.PrincipalDue[i] : 0};
        const double given[] = {rows[k].amount, rows[k].interest, rows[k].principal,
                                rows[k].balance};
        for (int c = 0; c < 4; ++c) {
            const double d = given[c] - scheduled[c];
            if (std::fabs(d) > m.worst || !std::isfinite(d))
                m = {std::fabs(d), k, StatementColumn(c), d, scheduled[c]};
        }
    }
    return m;
}

// Every combination of the choices but the last payment's, last payment "adjust".
std::vector<Policy> combinations() {
    std::vector<Policy> out;
    Policy p;
    for (int pay = 0; pay < 4; ++pay)
        for (double unit : {0.01, 1.0}) {
            if (pay == 0 && unit == 1)
                continue; // an exact payment has no unit
            for (int interest = 0; interest < 4; ++interest)
                for (int accrual = 0; accrual < 4; ++accrual) {
                    p.payment = Policy::Payment(pay), p.unit = unit;
                    p.interest = Policy::Interest(interest);
                    p.accrual = accrual == 0 ? Policy::Accrual::Periodic : Policy::Accrual::Daily;
                    p.basis = accrual == 0 ? Policy::Basis::Days365 : Policy::Basis(accrual - 1);
                    out.push_back(p);
                }
        }
    return out;
}

} // namespace

std::string ungrouped(std::string_view text) {
    // [sign] 1 to 3 digits, then groups of ",ddd", then at most a point and decimals.
    std::size_t k = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t lead = k;
    while (k < text.size() && std::isdigit((unsigned char)text[k]))
        ++k;
    bool grouped = k > lead && k - lead <= 3, anyGroup = false;
    while (grouped && k < text.size() && text[k] == ',') {
        std::size_t digits = 0;
        for (++k; k < text.size() && std::isdigit((unsigned char)text[k]); ++k)
            ++digits;
        grouped = digits == 3;
        anyGroup = true;
    }
    if (!grouped || !anyGroup || (k < text.size() && text[k] != '.') ||
        text.find(',', k) != std::string_view::npos)
        return std::string(text);
    std::string out;
    for (char c : text)
        if (c != ',')
            out += c;
    return out;
}

const char* columnName(StatementColumn c) {
    static const char* const names[] = {"payment", "interest", "principal", "balance"};
    return names[std::size_t(c)];
}

bool parseStatement(std::string_view text, std::vector<StatementRow>& rows, std::string& error) {
    rows.clear();
    int line = 0;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view raw = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++line;
        if (raw.empty())
            continue;
        const std::vector<std::string> f = fieldsOf(raw);
        StatementRow row;
        row.line = line;
        const bool header = first && !paymentOrDate(f[0], row);
        first = false;
        if (header)
            continue;
        if (!parseStatementRow(f, line, "Line", row, error))
            return false;
        rows.push_back(row);
    }
    error = statementSizeProblem(rows.size());
    return error.empty();
}

std::string statementSizeProblem(std::size_t rows) {
    if (rows >= 3 && rows <= 6)
        return {};
    return "A statement is three to six rows; this one has " + std::to_string(rows) + ".";
}

bool parseStatementRow(const std::vector<std::string>& f, int line, const char* what,
                       StatementRow& row, std::string& error) {
    row.line = line;
    if (f.size() != 5) {
        error = lineText(line, what) + "a row is five figures (payment number or date, payment, "
                                       "interest, principal, balance); this one has " +
                std::to_string(f.size()) + ".";
        return false;
    }
    if (!paymentOrDate(f[0], row)) {
        error = lineText(line, what) + "'" + f[0] +
                "' is neither a payment number nor a date (MM/DD/CCYY or CCYY-MM-DD).";
        return false;
    }
    double* figures[] = {&row.amount, &row.interest, &row.principal, &row.balance};
    for (std::size_t k = 0; k < 4; ++k)
        if (!figure(f[k + 1], *figures[k])) {
            error = lineText(line, what) + "the " + columnName(StatementColumn(k)) + " '" +
                    f[k + 1] + "' is not a figure.";
            return false;
        }
    return true;
}

ReconcileResult reconcile(const loan& solved, const StructuredSchedule& exact,
                          const PaymentPlan& plan, const std::vector<StatementRow>& rows,
                          const char* what) {
    ReconcileResult out;
    const RoundingWalker walker(solved, exact, plan);
    const long n = walker.rows();
    // Each row's place in the schedule.
    std::vector<long> index;
    for (const StatementRow& row : rows) {
        long r = row.payment - 1;
        if (row.date != 0)
            for (r = 0; r < n && walker.rowDate(r) != row.date; ++r) {
            }
        const std::string where =
            row.line ? lineText(row.line, what) : lineText(int(index.size() + 1), "Row");
        if (row.date == 0 && (r < 0 || r >= n)) {
            out.error = where + "payment " + std::to_string(row.payment) +
                        " is outside the schedule (payments 1 to " + std::to_string(n) + ").";
            return out;
        }
        if (r >= n) {
            out.error = where + "the date falls on no payment of the schedule.";
            return out;
        }
        // A payment further from the loan's than any rounding takes it is another loan's.
        const double regular = exact.table.PaymentAmount[std::size_t(r)];
        if (r + 1 < n && std::fabs(row.amount - regular) > 1 + 1e-9) {
            out.error = where + "the payment " + centsText(row.amount) + " is not this loan's (" +
                        centsText(regular) + "): the statement is of another loan.";
            return out;
        }
        index.push_back(r);
    }
    Miss nearest;
    for (Policy p : combinations()) {
        const loanTable t = walker.walk(p);
        ++out.walks;
        const Miss m = missOf(t, rows, index);
        if (m.worst < 0.005)
            out.matches.push_back(p);
        // Under "level" the rows differ from these only from the last one on: walked again
        // when a row reaches it and the rows before it match.
        std::vector<StatementRow> before;
        std::vector<long> beforeIndex;
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (index[k] + 1 < long(t.count))
                before.push_back(rows[k]), beforeIndex.push_back(index[k]);
        p.last = Policy::Last::Level;
        const bool early = missOf(t, before, beforeIndex).worst < 0.005;
        if (early && before.size() == rows.size()) {
            out.matches.push_back(p);
        } else if (early && out.walks < kMaxReconcileWalks) {
            ++out.walks;
            const Miss level = missOf(walker.walk(p), rows, index);
            if (level.worst < 0.005)
                out.matches.push_back(p);
            else if (m.worst >= 0.005 && level.worst < nearest.worst)
                nearest = level, out.nearest = p;
        }
        p.last = Policy::Last::Adjust;
        if (m.worst >= 0.005 && m.worst < nearest.worst)
            nearest = m, out.nearest = p;
    }
    if (out.matches.empty()) {
        out.row = nearest.row;
        out.column = nearest.column;
        out.difference = nearest.difference;
        out.scheduled = nearest.scheduled;
    }
    return out;
}

} // namespace amortiva
