// The page settings a document keeps (its "PrintConfig" message): paper, orientation, margins and
// the printer, and the page layout they stand for. Settings read from a document are checked:
// a paper size or margins that make no sense give way to the defaults instead of reaching the
// printer.
//
// Fields: "PaperName" (string), "PaperSize" (rect 0, 0, width, height in points, portrait),
// "Orientation" (int32: 0 portrait, 1 landscape), "Margins" (rect holding the left, top, right and
// bottom margins in points as its four values), "Printer" (string, only when one was chosen),
// "ReportCharts" (bool: false when the report leaves its page of charts out; only written then).
#pragma once

#include <QtCore/QString>
#include <QtGui/QPageLayout>

#include "platform/Message.h"

namespace amortiva {

inline constexpr std::uint32_t kPageSettingsCode = fourCC("PRst");

// The least width and height, in points, of the area inside the margins that the report fills:
// its frame's bands with the title, and its footer with the date and the page number side by
// side; the report is scaled to the width of a narrower page.
inline constexpr double kMinReportPage = 252;
// Why the report cannot fill a page of `layout`; empty when it can.
QString reportPageProblem(const QPageLayout& layout);

// The layout of a report when nothing was set up: `paper` in landscape, so that the report's
// 752-point width fits, with 10-point margins.
QPageLayout defaultReportLayout(const QPageSize& paper);
// The paper of the user's locale: Letter where the locale measures in U.S. units, else A4.
QPageSize localePaper();

// The settings message of a layout and a printer name (empty: none).
Message pageSettingsMessage(const QPageLayout& layout, const QString& printerName);

// The layout `settings` describe; each part that is missing or unusable comes from `fallback`.
QPageLayout pageLayoutFrom(const Message& settings, const QPageLayout& fallback);
// The printer `settings` name; empty when none.
QString printerNameFrom(const Message& settings);

// Whether the report prints its page of charts: as `settings` say, and on without settings or
// without the field.
bool reportChartsFrom(const Message* settings);
void setReportCharts(Message& settings, bool charts);

} // namespace amortiva
