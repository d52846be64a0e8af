// The chart figures of the schedule rows, and the thinning of a line to its plot's width.
#include "chart/ChartData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calendar/CDate.h"

namespace amortiva {

LoanChartData loanChartData(const std::vector<RowValues>& values,
                            const std::vector<double>& annualRates, const PaymentPlan& payments,
                            const RatePlan& rates) {
    LoanChartData data;
    data.showsPlan = payments.series != PaymentPlan::Series::Regular || rates.adjustable;
    std::size_t paymentRows = 0;
    for (const RowValues& v : values)
        paymentRows += std::isnan(v[AmorTableItem::kPaymentNumber]) ? 0 : 1;
    data.balance.reserve(paymentRows);
    if (data.showsPlan) {
        data.payment.reserve(paymentRows);
        data.rate.reserve(paymentRows);
    }
    for (const RowValues& v : values) {
        const double date = v[AmorTableItem::kDate];
        if (std::isnan(v[AmorTableItem::kPaymentNumber])) {
            data.years.push_back(ChartYear{int(v[AmorTableItem::kYear]), date,
                                           v[AmorTableItem::kInterestPaid],
                                           v[AmorTableItem::kPrincipalPaid]});
            continue;
        }
        const std::size_t k = data.balance.size();
        data.balance.push_back(ChartPoint{date, v[AmorTableItem::kEndingBalance]});
        if (data.showsPlan) {
            data.payment.push_back(ChartPoint{date, v[AmorTableItem::kPayment]});
            data.rate.push_back(
                ChartPoint{date, k < annualRates.size() ? annualRates[k] * 100 : 0.0});
        }
    }
    return data;
}

std::vector<ChartPoint> thinToColumns(const std::vector<ChartPoint>& points, int columns) {
    if (columns < 1)
        columns = 1;
    if (points.size() <= std::size_t(columns))
        return points;
    const double x0 = points.front().x;
    const double span = points.back().x - x0;
    std::vector<ChartPoint> kept;
    kept.reserve(std::size_t(columns) * 4);
    auto columnOf = [&](double x) {
        if (!(span > 0))
            return 0;
        return std::clamp(int((x - x0) / span * columns), 0, columns - 1);
    };
    std::size_t first = 0;
    while (first < points.size()) {
        const int column = columnOf(points[first].x);
        std::size_t last = first, low = first, high = first;
        while (last + 1 < points.size() && columnOf(points[last + 1].x) == column) {
            ++last;
            if (points[last].y < points[low].y)
                low = last;
            if (points[last].y > points[high].y)
                high = last;
        }
        // The four in the order they come, each once.
        std::size_t picks[4] = {first, low, high, last};
        std::sort(picks, picks + 4);
        for (int p = 0; p < 4; ++p)
            if (p == 0 || picks[p] != picks[p - 1])
                kept.push_back(points[picks[p]]);
        first = last + 1;
    }
    return kept;
}

std::size_t nearestPoint(const std::vector<ChartPoint>& points, double x) {
    if (points.empty())
        return std::string::npos;
    const auto after = std::lower_bound(points.begin(), points.end(), x,
                                        [](const ChartPoint& p, double v) { return p.x < v; });
    if (after == points.begin())
        return 0;
    if (after == points.end())
        return points.size() - 1;
    const auto before = after - 1;
    return std::size_t((x - before->x <= after->x - x ? before : after) - points.begin());
}

std::vector<ChartPoint> analysisBalances(const AnalysisSide& side, std::int32_t frequency) {
    auto yearOf = [](const CDate& d) {
        const double first = CDate(1, 1, d.Year).JulianDay();
        const double next = CDate(1, 1, d.Year + 1).JulianDay();
        return d.Year + (d.JulianDay() - first) / (next - first);
    };
    std::vector<ChartPoint> points;
    points.reserve(side.balances.size() + 1);
    const CDate first = CDate::fromJulianDay(side.firstPaymentDate);
    CDate before = first;
    before.SubTimePeriod(frequency, 1);
    points.push_back({yearOf(before), side.startingBalance});
    for (std::size_t k = 0; k < side.balances.size(); ++k) {
        CDate d = first;
        d.AddTimePeriod(frequency, long(k));
        points.push_back({yearOf(d), side.balances[k]});
    }
    return points;
}

} // namespace amortiva
