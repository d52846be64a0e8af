// LoanPrintJob: the print job of the loan report. It frames every page that gets content with
// its BorderView (grey bands, outline, the title, the date of the run and the page number),
// shifts all content inside that frame, and counts and numbers the pages it spools. Geometry is
// in points from the top-left corner of the printable area; the job converts to device pixels.
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>

#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace amortiva {

class PrintDestination;

// A block of text at a fixed place: one of the report's text views. Its lines stand a fixed
// pitch apart, whatever the font's own line spacing, so that a page holds the rows it was laid
// out for.
struct TextView {
    static constexpr double kLinePitch = 11; // points from one line's top to the next

    QRectF frame; // in points, relative to the content area
    QString text; // lines separated by '\n'
    Qt::Alignment alignment = Qt::AlignLeft;
    std::vector<bool> boldLines; // per line, from the first; lines beyond it are plain

    // Appends `line` and its line break, in bold or plain.
    void appendLine(const QString& line, bool bold);
    void clear();
};

class LoanPrintJob {
public:
    class BorderView {
    public:
        // A frame for a printable area of the given size (points); the date is `now`, local
        // time, in the locale's short date and time form.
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
    // The area content may use on pages of `layout`, in points from the printable area's corner.
    static QRectF contentArea(const QPageLayout& layout);

    // Makes the frame afresh for the destination's page layout (so its date is the time of this
    // call) and returns the area content may use, in points from the printable area's corner.
    QRectF PrintableRect();

    // Starts painting on the destination. False when it cannot be opened.
    bool BeginJob();
    // False once the destination failed, a new page could not be started, or painting stopped.
    bool CanContinue() const;
    // Draws `view` with its top-left corner at `where` in the content area (moved by Offset);
    // the first drawing of a page starts the page and draws its frame first.
    void DrawView(const TextView& view, const QFont& font, QPointF where);
    // Has `draw` paint into `frame` (points in the content area, placed as DrawView places a
    // view): it gets the painter and the frame in the painter's coordinates. The first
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
    // Draws one line of a view into `target` (device pixels) in the painter's font.
    void drawLine(const QString& line, const QRectF& target, Qt::Alignment alignment);

    PrintDestination& destination_;
    QString name_;
    QFont font_;
    QPagedPaintDevice* device_ = nullptr; // the destination's, while painting
    QPainter painter_;
    BorderView border_;
    double scale_ = 1; // device pixels per point
    bool newPage_ = true;
    bool started_ = false; // a page has been drawn on
    bool failed_ = false;
    std::int32_t pages_ = 0;
    std::int32_t firstPage_ = 1;
};

} // namespace amortiva
