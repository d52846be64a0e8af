// LoanPrintJob: the print job of the loan report. It frames every page that gets content with
// its BorderView (grey bands, outline, the title, the date of the run and the page number),
// shifts all content inside that frame, and counts and numbers the pages it spools. Geometry is
// in points from the top-left corner of the printable area; the job converts to device pixels.
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class QPagedPaintDevice;

namespace amortiva {

class PrintDestination;

// The C library's asctime text of `when` without its final newline: "Www Mmm dd hh:mm:ss yyyy".
std::string asctimeText(const std::tm& when);

// A block of text at a fixed place: one of the report's text views.
struct TextView {
    QRectF frame; // in points, relative to the content area
    QString text; // lines separated by '\n'
    Qt::Alignment alignment = Qt::AlignLeft;
};

class LoanPrintJob {
public:
    class BorderView {
    public:
        // A frame for a printable area of the given size (points); the date is `now`, local time.
        BorderView(const QRectF& printableArea, const QString& name, std::time_t now);

        // Paints the frame with the painter's origin at the printable area's top-left corner;
        // `scale` is device pixels per point, `font` the plain font whose face the texts use.
        void Draw(QPainter& painter, double scale, const QFont& font);

        static QPointF Offset() { return {7, 25}; }
        QRectF ApplicationUsableArea() const;
        void PageNum(std::int32_t page) { page_ = page; }

        // The title as drawn so far: shortened from the end once it had to be.
        const QString& title() const { return title_; }
        const QString& dateText() const { return date_; }

    private:
        QRectF area_;
        QString title_;
        QString date_;
        std::int32_t page_ = 0;
    };

    // A job named `name` (the document's title) printing to `destination`, which it does not own.
    LoanPrintJob(const QString& name, PrintDestination& destination);
    ~LoanPrintJob();
    LoanPrintJob(const LoanPrintJob&) = delete;
    LoanPrintJob& operator=(const LoanPrintJob&) = delete;

    // The first page the user asked for: page numbers count up from it (below 1 counts as 1).
    void setFirstPage(std::int32_t page) { firstPage_ = page < 1 ? 1 : page; }
    // The plain font the frame's texts are drawn in (at 12 points).
    void setFont(const QFont& font) { font_ = font; }
    // Content is drawn at this scale (1: its own size), positions and text alike, from the
    // content area's corner; the frame keeps its size.
    void setContentScale(double scale) { contentScale_ = scale > 0 ? scale : 1; }
    double contentScale() const { return contentScale_; }

    // Makes the frame afresh for the destination's page layout (so its date is the time of this
    // call) and returns the area content may use, in points from the printable area's corner.
    QRectF PrintableRect();

    // Starts painting on the destination. False when it cannot be opened.
    bool BeginJob();
    // False once the destination failed, a new page could not be started, or painting stopped.
    bool CanContinue() const;
    // Draws `view` with its top-left corner at `where` in the content area (scaled by the
    // content scale, then moved by Offset);
    // the first drawing of a page starts the page and draws its frame first.
    void DrawView(const TextView& view, const QFont& font, QPointF where);
    // Has `draw` paint into `frame` (points in the content area, placed and scaled as DrawView
    // places a view): it gets the painter and the frame in the painter's coordinates. The first
    // drawing of a page starts the page and draws its frame first.
    void DrawPicture(const QRectF& frame,
                     const std::function<void(QPainter& painter, const QRectF& target)>& draw);
    // Ends the current page: the next drawing starts a new one.
    void SpoolPage();
    // Ends painting and delivers the run. False when the destination could not deliver it.
    bool CommitJob();
    // Ends painting and discards the run.
    void CancelJob();

    std::int32_t pagesSpooled() const { return pages_; }
    const BorderView& borderView() const { return border_; }

private:
    void CreateBorderView();
    void startPage();

    PrintDestination& destination_;
    QString name_;
    QFont font_;
    QPagedPaintDevice* device_ = nullptr; // the destination's, while painting
    QPainter painter_;
    BorderView border_;
    double scale_ = 1; // device pixels per point
    double contentScale_ = 1;
    bool newPage_ = true;
    bool started_ = false; // a page has been drawn on
    bool failed_ = false;
    std::int32_t pages_ = 0;
    std::int32_t firstPage_ = 1;
};

} // namespace amortiva
