// The PDF file destination of a print run: a QPdfWriter writing into a SafeFile.
#include "print/PrintDestination.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPdfWriter>

namespace amortiva {

PdfFileDestination::PdfFileDestination(const QString& path, const QPageLayout& layout,
                                       const QString& title)
    : file_(path), layout_(layout), title_(title) {}

PdfFileDestination::~PdfFileDestination() {
    // The writer must go before the file it writes into; an uncommitted file is discarded.
    writer_.reset();
    if (file_.isOpen())
        file_.cancelWriting();
}

QPagedPaintDevice* PdfFileDestination::device() {
    if (!opened_) {
        opened_ = true;
        if (!file_.open(QIODevice::WriteOnly)) {
            error_ = QStringLiteral("Cannot write %1: %2")
                         .arg(QFileInfo(file_.fileName()).absoluteFilePath(), file_.errorString());
            return nullptr;
        }
        writer_ = std::make_unique<QPdfWriter>(&file_);
        writer_->setPageLayout(layout_);
        writer_->setTitle(title_);
        writer_->setCreator(QStringLiteral("Amortiva"));
    }
    return writer_.get();
}

bool PdfFileDestination::canContinue() const {
    return writer_ && !file_.hasFailed();
}

bool PdfFileDestination::commit() {
    if (!writer_)
        return false;
    writer_.reset();
    if (!file_.commit()) {
        error_ = QStringLiteral("Cannot write %1: %2")
                     .arg(QFileInfo(file_.fileName()).absoluteFilePath(), file_.errorString());
        return false;
    }
    return true;
}

void PdfFileDestination::abandon() {
    // The writer may still be painted on; what it writes from here on is discarded with the file.
    if (file_.isOpen())
        file_.cancelWriting();
}

QString PdfFileDestination::errorString() const {
    if (!error_.isEmpty())
        return error_;
    if (file_.hasFailed())
        return QStringLiteral("Cannot write %1: %2")
            .arg(QFileInfo(file_.fileName()).absoluteFilePath(), file_.errorString());
    return QString();
}

} // namespace amortiva
