// The workbook writer on rows made by hand: a collapsed year hides its payments under a collapsed
// summary row, an expanded one shows them, amounts take thousands separators when asked, and a schedule longer than a sheet is refused rather
// than cut short.
#include "schedule/ScheduleWorkbook.h"
#include "tests/core/WorkbookParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <unistd.h>

using namespace amortiva;

namespace {

std::string sheetXml(const std::string& file) {
    return workbooktest::part(file, "xl/worksheets/sheet1.xml");
}

AmorTableItem row(bool year, bool expanded) {
    AmorTableItem item;
    item.superItem = year;
    item.level = year ? 0 : 1;
    item.expanded = expanded;
    return item;
}

RowValues values(double year, double payment) {
    RowValues v;
    v.fill(std::nan(""));
    v[AmorTableItem::kYear] = year;
    v[AmorTableItem::kPaymentNumber] = payment;
    v[AmorTableItem::kEndingBalance] = 1000 - payment;
    return v;
}

using WorkbookFile = workbooktest::ScratchFolder;

TEST_F(WorkbookFile, ACollapsedYearHidesItsPaymentsBelowItsSummaryRow) {
    const std::vector<AmorTableItem> rows = {row(true, false), row(false, false),
                                             row(false, false), row(true, true), row(false, true)};
    const std::vector<RowValues> rowValues = {values(2024, NAN), values(NAN, 1), values(NAN, 2),
                                              values(2025, NAN), values(NAN, 3)};
    WorkbookContent content;
    content.rows = &rows;
    content.values = &rowValues;
    content.columns = allColumns();
    content.grouped = true;
    const std::string file = dir_ + "/rows.xlsx";
    std::string error;
    ASSERT_TRUE(writeScheduleWorkbook(file.c_str(), dir_.c_str(), content, &error)) << error;
    const std::string xml = sheetXml(file);
    struct Expect {
        int row;
        const char* attributes;
    };
    const Expect expected[] = {{2, R"( collapsed="1")"},
                               {3, R"( hidden="1" outlineLevel="1")"},
                               {4, R"( hidden="1" outlineLevel="1")"},
                               {5, ""},
                               {6, R"( outlineLevel="1")"}};
    for (const Expect& e : expected) {
        const std::regex tag("<row r=\"" + std::to_string(e.row) + "\"([^>]*)>");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml, m, tag)) << e.row;
        EXPECT_EQ(m[1].str(), e.attributes) << e.row;
    }
    EXPECT_NE(xml.find(R"(<c r="A5" s="2"><v>2025</v></c>)"), std::string::npos);
    // Thousands separators when asked for.
    EXPECT_NE(workbooktest::part(file, "xl/styles.xml").find(R"(formatCode="#,##0.000")"),
              std::string::npos);
}

// A sorted table's order lists the rows in the sheet; the charts still read them by date, each at
// the sheet row it went to.
TEST_F(WorkbookFile, SortedRowsKeepTheChartsInTheSchedulesOrder) {
    const std::vector<AmorTableItem> rows = {row(true, true), row(false, true), row(false, true)};
    std::vector<RowValues> rowValues = {values(2024, NAN), values(NAN, 1), values(NAN, 2)};
    for (std::size_t k = 0; k < rowValues.size(); ++k) {
        rowValues[k][AmorTableItem::kDate] = 2460311 + 31 * double(k); // from 01/01/2024
        rowValues[k][AmorTableItem::kInterestPaid] = 10;
        rowValues[k][AmorTableItem::kPrincipalPaid] = 20;
    }
    const std::vector<std::int32_t> order = {0, 2, 1};
    WorkbookContent content;
    content.rows = &rows;
    content.values = &rowValues;
    content.columns = allColumns();
    content.order = &order;
    const std::string file = dir_ + "/sorted.xlsx";
    std::string error;
    ASSERT_TRUE(writeScheduleWorkbook(file.c_str(), dir_.c_str(), content, &error)) << error;
    EXPECT_NE(sheetXml(file).find(R"(<c r="B3" s="2"><v>2</v></c>)"), std::string::npos);
    const std::string charts = workbooktest::part(file, "xl/worksheets/sheet3.xml");
    const std::size_t first = charts.find("<f>Schedule!$N$4</f><v>999</v>");
    const std::size_t second = charts.find("<f>Schedule!$N$3</f><v>998</v>");
    ASSERT_NE(first, std::string::npos) << charts;
    ASSERT_NE(second, std::string::npos) << charts;
    EXPECT_LT(first, second);
}

TEST_F(WorkbookFile, MoreRowsThanASheetHoldsAreRefused) {
    const std::vector<AmorTableItem> rows(1048576, row(false, true));
    const std::vector<RowValues> rowValues(rows.size(), values(NAN, 1));
    WorkbookContent content;
    content.rows = &rows;
    content.values = &rowValues;
    const std::string file = dir_ + "/long.xlsx";
    std::string error;
    EXPECT_FALSE(writeScheduleWorkbook(file.c_str(), dir_.c_str(), content, &error));
    EXPECT_NE(error.find("more rows than a spreadsheet's sheet holds"), std::string::npos) << error;
    EXPECT_NE(::access(file.c_str(), F_OK), 0);
}

TEST(SpreadsheetDay, CountsAsSpreadsheetsDoFromMarch1900) {
    const std::pair<std::int32_t, double> cases[] = {
        {2451545, 36526}, // 01/01/2000
        {2415080, 61},    // 03/01/1900
        {2415079, 0},     // 02/28/1900: before the spreadsheets' count agrees with the calendar
        {5373484, 2958465}}; // 12/31/9999
    for (const auto& [julianDay, day] : cases)
        EXPECT_EQ(spreadsheetDay(julianDay), day) << julianDay;
}

} // namespace
