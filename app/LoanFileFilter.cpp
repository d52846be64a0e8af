// Recognising loan documents by their type attribute or their magic bytes.
#include "app/LoanFileFilter.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFileSystemModel>

#include <sys/xattr.h>

#include "app/AmortivaApp.h"
#include "platform/Message.h"

bool isLoanDocument(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    char type[128];
    const ssize_t n = ::getxattr(native.constData(), "user.mime_type", type, sizeof type - 1);
    if (n > 0 && QByteArray(type, int(n)) == kDocumentMimeType)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(qint64(amortiva::kFlattenedMagic.size()));
    return head == QByteArray(amortiva::kFlattenedMagic.data(),
                              qsizetype(amortiva::kFlattenedMagic.size()));
}

bool LoanFileFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!model)
        return true;
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    const QFileInfo info = model->fileInfo(index);
    if (info.isSymLink())
        return false;
    if (info.isDir())
        return true;
    return isLoanDocument(info.absoluteFilePath());
}
