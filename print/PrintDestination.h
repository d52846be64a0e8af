// Where the pages of one print run go: a paged paint device, whether it can go on taking pages,
// and what finishing or abandoning the run means for it. A PDF file is written beside its final
// name and takes that name only when the run commits, so a stopped run leaves no half report
// and never replaces an earlier one.
#pragma once

#include <QtCore/QString>
#include <QtGui/QPageLayout>

#include <memory>

#include "platform/SafeFile.h"

class QPagedPaintDevice;
class QPdfWriter;

namespace amortiva {

class PrintDestination {
public:
    virtual ~PrintDestination() = default;

    // The device to paint on; null when the destination could not be opened.
    virtual QPagedPaintDevice* device() = 0;
    // False once the device has failed or its user has cancelled the run.
    virtual bool canContinue() const = 0;
    // Called after painting has ended on a complete run. False when the output could not be
    // delivered.
    virtual bool commit() = 0;
    // Called instead of commit when the run stopped early, before painting ends: nothing of it
    // may be delivered.
    virtual void abandon() = 0;
    // Why the destination failed, for the user; empty when it did not.
    virtual QString errorString() const = 0;
};

// A PDF file with the given page layout. The file appears (or replaces an earlier one) on commit;
// a device or FIFO named as the file is written as the pages come.
class PdfFileDestination : public PrintDestination {
public:
    PdfFileDestination(const QString& path, const QPageLayout& layout, const QString& title);
    ~PdfFileDestination() override;

    QPagedPaintDevice* device() override;
    bool canContinue() const override;
    bool commit() override;
    void abandon() override;
    QString errorString() const override;

private:
    SafeFile file_;
    QPageLayout layout_;
    QString title_;
    std::unique_ptr<QPdfWriter> writer_;
    bool opened_ = false;
    QString error_;
};

} // namespace amortiva
