// The open panel's filter: folders and loan documents are shown, everything else is hidden.
#pragma once

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QString>

// True when `path` is a loan document: its user.mime_type attribute names the document type, or
// its first bytes are a flattened loan message's magic.
bool isLoanDocument(const QString& path);

class LoanFileFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
