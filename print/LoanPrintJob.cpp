// The report's print job and its page frame.
#include "print/LoanPrintJob.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPagedPaintDevice>

#include <algorithm>
#include <cstdio>

#include "print/PrintDestination.h"

namespace amortiva {

std::string asctimeText(const std::tm& when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = when.tm_wday >= 0 && when.tm_wday < 7 ? kDays[when.tm_wday] : "???";
    const char* month = when.tm_mon >= 0 && when.tm_mon < 12 ? kMonths[when.tm_mon] : "???";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, when.tm_mday,
                  when.tm_hour, when.tm_min, when.tm_sec, 1900 + when.tm_year);
    return text;
}

// ---------------------------------------------------------------------------------------------
// BorderView

namespace {

constexpr double kBand = 20;
constexpr double kPenSize = 3;
constexpr double kTextSize = 12;
const QColor kBandColour(200, 200, 200, 255);

// Drops the last character, never half of a surrogate pair.
void chopCharacter(QString& text) {
    const qsizetype n = text.size();
    if (n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate())
        text.chop(2);
    else
        text.chop(1);
}

} // namespace

LoanPrintJob::BorderView::BorderView(const QRectF& printableArea, const QString& name,
                                     std::time_t now)
    : area_(printableArea), title_(name) {
    std::tm local{};
    localtime_r(&now, &local);
    date_ = QString::fromStdString(asctimeText(local));
}

QRectF LoanPrintJob::BorderView::ApplicationUsableArea() const {
    const QPointF o = Offset();
    return QRectF(QPointF(area_.left() + o.x(), area_.top() + o.y()),
                  QPointF(area_.right() - o.x(), area_.bottom() - o.y()));
}

void LoanPrintJob::BorderView::Draw(QPainter& painter, double scale, const QFont& font) {
    const double w = area_.width(), h = area_.height();
    auto px = [scale](double v) { return v * scale; };
    auto rect = [&](double x, double y, double rw, double rh) {
        return QRectF(px(x), px(y), px(rw), px(rh));
    };

    const QRectF top = rect(0, 0, w, kBand);
    const QRectF bottom = rect(0, h - kBand, w, kBand);
    painter.fillRect(top, kBandColour);
    painter.fillRect(bottom, kBandColour);

    painter.setPen(QPen(Qt::black, px(kPenSize)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(top);
    painter.drawRect(bottom);
    painter.drawLine(QPointF(0, px(kBand)), QPointF(0, px(h - kBand)));
    painter.drawLine(QPointF(px(w), px(kBand)), QPointF(px(w), px(h - kBand)));

    QFont textFont(font);
    textFont.setPointSizeF(kTextSize);
    painter.setFont(textFont);
    const QFontMetricsF metrics(painter.font(), painter.device());
    auto width = [&](const QString& s) { return metrics.horizontalAdvance(s) / scale; };

    while (!title_.isEmpty() && width(title_) > w - 20)
        chopCharacter(title_);
    painter.drawText(QPointF(px((w - width(title_)) / 2), px(14)), title_);
    painter.drawText(QPointF(px(10), px(h - 6)), date_);
    const QString page = QString::asprintf("Page: %d", int(page_));
    painter.drawText(QPointF(px(w - width(page) - 10), px(h - 6)), page);
}

// ---------------------------------------------------------------------------------------------
// LoanPrintJob

LoanPrintJob::LoanPrintJob(const QString& name, PrintDestination& destination)
    : destination_(destination), name_(name), border_(QRectF(), name, std::time(nullptr)) {
    CreateBorderView();
}

LoanPrintJob::~LoanPrintJob() {
    if (painter_.isActive())
        CancelJob();
}

void LoanPrintJob::CreateBorderView() {
    QRectF area;
    if (QPagedPaintDevice* device = destination_.device())
        area = QRectF(QPointF(0, 0), device->pageLayout().paintRect(QPageLayout::Point).size());
    border_ = BorderView(area, name_, std::time(nullptr));
}

QRectF LoanPrintJob::PrintableRect() {
    CreateBorderView();
    return border_.ApplicationUsableArea();
}

bool LoanPrintJob::BeginJob() {
    device_ = destination_.device();
    if (!device_ || !painter_.begin(device_)) {
        failed_ = true;
        return false;
    }
    scale_ = device_->logicalDpiX() / 72.0;
    return true;
}

bool LoanPrintJob::CanContinue() const {
    return !failed_ && painter_.isActive() && destination_.canContinue();
}

void LoanPrintJob::startPage() {
    if (started_ && !device_->newPage())
        failed_ = true;
    started_ = true;
    newPage_ = false;
    border_.PageNum(firstPage_ + pages_);
    painter_.save();
    border_.Draw(painter_, scale_, font_);
    painter_.restore();
}

void LoanPrintJob::DrawView(const TextView& view, const QFont& font, QPointF where) {
    if (!painter_.isActive())
        return;
    if (newPage_)
        startPage();
    const QPointF at = where * contentScale_ + BorderView::Offset();
    const double k = contentScale_ * scale_;
    const QRectF target(at.x() * scale_, at.y() * scale_, view.frame.width() * k,
                        view.frame.height() * k);
    painter_.setPen(Qt::black);
    QFont drawn(font);
    if (contentScale_ != 1)
        drawn.setPointSizeF(font.pointSizeF() * contentScale_);
    painter_.setFont(drawn);
    // A line wider than its view (the largest amounts in a schedule column) narrows the view's
    // text instead of losing its first digits at the edge; the letters' height, and so the
    // lines' spacing beside the other columns, stays.
    const QFontMetricsF metrics(drawn, painter_.device());
    double widest = 0;
    for (const QString& line : view.text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
    const int flags = int(view.alignment | Qt::AlignTop);
    if (widest > target.width() && target.width() > 0) {
        const double narrowing = target.width() / widest;
        painter_.save();
        painter_.translate(target.topLeft());
        painter_.scale(narrowing, 1);
        painter_.drawText(QRectF(0, 0, widest, target.height()), flags, view.text);
        painter_.restore();
    } else {
        painter_.drawText(target, flags, view.text);
    }
}

void LoanPrintJob::DrawPicture(
    const QRectF& frame, const std::function<void(QPainter& painter, const QRectF& target)>& draw) {
    if (!painter_.isActive())
        return;
    if (newPage_)
        startPage();
    const QPointF at = frame.topLeft() * contentScale_ + BorderView::Offset();
    const double k = contentScale_ * scale_;
    painter_.save();
    draw(painter_, QRectF(at.x() * scale_, at.y() * scale_, frame.width() * k, frame.height() * k));
    painter_.restore();
}

void LoanPrintJob::SpoolPage() {
    newPage_ = true;
    ++pages_;
}

bool LoanPrintJob::CommitJob() {
    if (failed_ || !destination_.canContinue()) {
        CancelJob();
        return false;
    }
    if (painter_.isActive() && !painter_.end()) {
        destination_.abandon();
        return false;
    }
    return destination_.commit();
}

void LoanPrintJob::CancelJob() {
    destination_.abandon();
    if (painter_.isActive())
        painter_.end();
}

} // namespace amortiva
