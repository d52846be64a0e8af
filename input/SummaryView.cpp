// The summary view's size from its text and font.
#include "input/SummaryView.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QAbstractTextDocumentLayout>

#include <algorithm>
#include <cmath>

namespace amortiva {

SummaryView::SummaryView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A new text may need another size.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
}

void SummaryView::SetRoomFor(const QString& widest) {
    room_ = widest;
    updateGeometry();
}

QSize SummaryView::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal width = 0;
    int count = 0;
    for (const QString& text : {toPlainText(), room_}) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        // A final line break starts no line of its own.
        count = std::max(count, int(lines.size()) - (lines.size() > 1 && lines.back().isEmpty()));
    }
    // The document's margin on every side, the frame, and the cursor's pixel at a line's end.
    const qreal margin = 2 * document()->documentMargin();
    const QMargins frame = contentsMargins();
    return QSize(int(std::ceil(width + margin)) + frame.left() + frame.right() + cursorWidth() + 1,
                 int(std::ceil(count * lineHeight() + margin)) + frame.top() + frame.bottom() + 1);
}

qreal SummaryView::lineHeight() const {
    // The view lays its lines out at heights of its own, which in some faces (Noto Sans Mono
    // among them) are a pixel more than the font's line spacing: take the height of a laid-out
    // line of the text itself. Every line is a block of one line in one font.
    const QTextBlock first = document()->firstBlock();
    qreal height = document()->documentLayout()->blockBoundingRect(first).height();
    if (const QTextLayout* layout = first.layout(); layout && layout->lineCount() > 1)
        height /= layout->lineCount();
    return std::max(height, QFontMetricsF(font()).lineSpacing());
}

QSize SummaryView::minimumSizeHint() const {
    // Less than the text needs only where the window gives no more; the scroll bars then show
    // the rest.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.averageCharWidth() * 12)),
                 int(std::ceil(metrics.lineSpacing() * 3)));
}

void SummaryView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

} // namespace amortiva
