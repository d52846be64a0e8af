// amortiva-screenshot: opens a new document window at its default size on the running display,
// enters a 30-year loan (250000.000 at 6.5 % from 03/15/2024), calculates it and writes what the
// display shows of the window as a PNG. Usage: amortiva-screenshot OUTPUT.png
// take-screenshot.sh runs it on a virtual X display for the README's picture.
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cstdio>

#include "app/AmortivaApp.h"
#include "calendar/CDate.h"
#include "input/DateInputControl.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "window/AmortivaWindow.h"

namespace {

// Lets the window handle what the last step posted.
void settle() {
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents();
}

// As a person types a figure and presses Enter.
void enter(amortiva::TextControl* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->setText(text);
    field->Invoke();
    settle();
}

void enterDate(amortiva::DateInputControl* field, int month, int day, int year) {
    field->lineEdit()->setFocus();
    field->SetValue(CDate(month, day, year).JulianDay());
    field->Invoke();
    settle();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: amortiva-screenshot OUTPUT.png\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    AmortivaApp app(argc, argv);
    AmortivaWindow* window = app.OpenNewDocument();
    // The fields take typing once the window has the keyboard.
    window->activateWindow();
    for (int k = 0; k < 200 && !window->isActiveWindow(); ++k) {
        settle();
        QThread::msleep(10);
    }

    amortiva::LoanInputBox* loan = window->loanBox();
    enterDate(loan->loanStartDate(), 3, 15, 2024);
    enterDate(loan->paymentStartDate(), 4, 15, 2024);
    enter(loan->loanBalance(), QStringLiteral("250000"));
    enter(loan->annualRate(), QStringLiteral("6.5"));
    enter(loan->numberOfPayments(), QStringLiteral("360"));
    loan->calculateButton()->click();
    settle();
    loan->loanBalance()->lineEdit()->setFocus();
    loan->loanBalance()->lineEdit()->deselect();

    int result = 1;
    // The display draws the window after the loop has run for a while.
    QTimer::singleShot(1500, &app, [&] {
        const QPixmap picture = window->screen()->grabWindow(window->winId());
        if (picture.isNull() || !picture.save(output, "PNG"))
            std::fprintf(stderr, "amortiva-screenshot: could not write %s\n", argv[1]);
        else
            result = 0;
        window->state().AutoCalculate = false;
        QCoreApplication::exit(result);
    });
    app.exec();
    return result;
}
