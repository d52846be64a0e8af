// The chart image of amortiva-cli, drawn by the same code as the window's charts and the report's.
#include "cli/CliChart.h"

#include <ostream>

#include "chart/LoanCharts.h"
#include "cli/CliApp.h"
#include "cli/CliGui.h"
#include "platform/SafeFile.h"

namespace amortiva {

// Draws the whole image in memory and touches the file only afterwards, so a failed drawing leaves
// whatever is at the path as it was.
int writeChartImage(const HeadlessGui& gui, const LoanChartData& data, const ChartRequest& request,
                    std::ostream& err) {
    if (!gui.ready(request.path, err))
        return kExitFailure;
    // The path arrives as bytes in the local encoding and is decoded as such.
    const QString path = QString::fromLocal8Bit(request.path.c_str());
    const QString title = drawnOutputTitle(request.path, request.documentPath);
    const bool svg = request.svg;
    const QByteArray bytes =
        loanChartImage(data, QSize(request.width, request.height),
                       svg ? ChartImageFormat::Svg : ChartImageFormat::Png, title);
    if (bytes.isEmpty()) {
        err << "amortiva-cli: cannot write " << request.path << ": the charts could not be drawn\n";
        return kExitFailure;
    }
    QString error;
    // The view is given its length explicitly, because PNG data may contain zero bytes. The MIME
    // type repeats the SVG or PNG choice made for the drawing.
    if (!writeFileSafely(path, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                         svg ? "image/svg+xml" : "image/png", &error)) {
        err << "amortiva-cli: cannot write " << request.path << ": " << error.toStdString() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace amortiva
