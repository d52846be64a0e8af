// The figures the loan charts draw, taken from the schedule rows the table shows: each payment's
// ending balance, payment and annual rate against its date, and each year row's interest and
// principal. Also the thinning of a long line to the points a plot of a given width can show.
// Qt-free, so that the figures can be checked against the rows without a display.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// One point of a line: x is a date as a Julian day number, y the figure.
struct ChartPoint {
    double x = 0;
    double y = 0;
};

// One year row: its year, its date (the date cell of the row: the year's last payment, as a
// Julian day number), and the interest and principal paid in the year.
struct ChartYear {
    int year = 0;
    double date = 0;
    double interest = 0;
    double principal = 0;
};

struct LoanChartData {
    std::vector<ChartPoint> balance; // per payment: its ending balance
    std::vector<ChartPoint> payment; // per payment: the payment
    std::vector<ChartPoint> rate;    // per payment: the annual rate in effect, in percent
    std::vector<ChartYear> years;    // per year row, in schedule order
    // A payment series or an adjustable rate: the payment and the rate are drawn too.
    bool showsPlan = false;

    bool empty() const { return balance.empty(); }
};

// The chart figures of the rows' values (amortizeLoan's, payment rows and year rows in schedule
// order) and the annual rate of each payment (fractions, one per payment row; missing ones count
// as 0). The payment and the rate are drawn when `payments` is a series or `rates` adjusts.
LoanChartData loanChartData(const std::vector<RowValues>& values,
                            const std::vector<double>& annualRates, const PaymentPlan& payments,
                            const RatePlan& rates);

// `points` (in ascending x) cut down to what a plot `columns` pixels wide shows: the points are
// shared out over the columns by x, and of each column the first, the last, the lowest and the
// highest point stay, in their order. A line of no more points than columns stays as it is.
std::vector<ChartPoint> thinToColumns(const std::vector<ChartPoint>& points, int columns);

// The index of the point whose x lies nearest to `x` in `points` (ascending x); npos when there
// are none.
std::size_t nearestPoint(const std::vector<ChartPoint>& points, double x);

// The balance after each payment of one side of an analysis, against its date as a year with
// its fraction (07/02/2024 is 2024.5), one period of `frequency` between the payments, the
// balance before the first payment first.
std::vector<ChartPoint> analysisBalances(const AnalysisSide& side, std::int32_t frequency);

} // namespace amortiva
