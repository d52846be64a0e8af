// SummaryView: the read-only text view of the Loan tab's summary. It asks for the room its text
// takes in its own font (every line whole, no scroll bar), and shows scroll bars only where the
// window leaves it less.
#pragma once

#include <QtWidgets/QPlainTextEdit>

namespace amortiva {

class SummaryView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SummaryView(QWidget* parent = nullptr);

    // Room for `widest` as well as for the present text, so that a longer text to come fits
    // where the window was made for the room.
    void SetRoomFor(const QString& widest);

    // The size that shows every line of the present text, and of the room asked for, whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The height the view gives one line of its text.
    qreal lineHeight() const;

    QString room_;
};

} // namespace amortiva
