// Driving a document window in tests as a person would: typing into Loan tab fields, entering
// dates, choosing menu items, and letting the queued messages run and the calculations end.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "app/AmortivaApp.h"
#include "input/DateInputControl.h"
#include "input/NumberInputControl.h"
#include "input/TextControl.h"
#include "window/AmortivaWindow.h"

namespace windowtest {

// Waits until no document window has a calculation under way (each window calculates on a
// worker thread and shows the result when it is done), and lets what the results queue run.
// False when one is still calculating after `timeoutMs`.
inline bool waitForCalculations(int timeoutMs = 60000) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        AmortivaWindow* busy = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<AmortivaWindow*>(top); w && w->isComputing())
                busy = w;
        if (!busy)
            break;
        if (deadline.hasExpired())
            return false;
        QSignalSpy idle(busy, &AmortivaWindow::computationIdle);
        if (busy->isComputing())
            idle.wait(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    for (int k = 0; k < 4; ++k)
        QCoreApplication::processEvents();
    return true;
}

// Lets the messages queued by the last step, and the ones they queue, run, calculations
// included.
inline void settle() {
    for (int k = 0; k < 4; ++k)
        QCoreApplication::processEvents();
    QVERIFY2(waitForCalculations(), "a calculation did not end in time");
}

// A new untitled window, shown and active, as File > New opens it.
inline AmortivaWindow* openNewWindow() {
    auto* w = AmortivaApp::instance()->OpenNewDocument();
    (void)QTest::qWaitForWindowExposed(w);
    w->activateWindow();
    return w;
}

// Types `text` into a field over what it held, leaving the focus there.
inline void typeOver(amortiva::TextControl* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Types `text` into a field over what it held and presses Enter.
inline void enter(amortiva::TextControl* field, const QString& text) {
    typeOver(field, text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
}

// The same, without waiting for a calculation the entry starts.
inline void enterWithoutWaiting(amortiva::TextControl* field, const QString& text) {
    typeOver(field, text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Types `text` into a field over what it held, and leaves the focus there: nothing is committed.
inline void typeOnly(amortiva::TextControl* field, const QString& text) {
    typeOver(field, text);
    settle();
}

// Puts a date into a date field and presses Enter.
inline void typeDate(amortiva::DateInputControl* field, long julianDay) {
    field->SetValue(julianDay);
    field->lineEdit()->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
}

// Chooses the menu item that sends `code`.
inline void choose(AmortivaWindow* w, std::uint32_t code) {
    QAction* a = w->action(code);
    QVERIFY(a);
    a->trigger();
    settle();
}

// Closes every document window without asking, as a test's cleanup does.
inline void closeAllWindows() {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<AmortivaWindow*>(t)) {
            w->state().AutoCalculate = false;
            w->Quit();
        }
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

// The number field of `box` labelled `label` ("Starting Period:"); null for none.
inline amortiva::NumberInputControl* fieldLabelled(QWidget* box, const QString& label) {
    for (amortiva::NumberInputControl* field : box->findChildren<amortiva::NumberInputControl*>())
        if (field->Label() == label)
            return field;
    return nullptr;
}

} // namespace windowtest
