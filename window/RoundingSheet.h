// The rounding sheet of a document window: the preset and the five choices of how the figures
// are rounded, and the reconcile, which finds the choices that reproduce rows of a lender's
// statement and applies one.
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <vector>

#include "document/LoanFields.h"
#include "engine/Reconcile.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace amortiva {

class RoundingSheet : public QDialog {
    Q_OBJECT
public:
    // What the reconcile tries the statement's rows against: the document's loan as solved (a
    // row's problem told as "Row <its line>: ...").
    using Reconciler = std::function<ReconcileResult(const std::vector<StatementRow>&)>;

    RoundingSheet(const RoundingPolicy& policy, Reconciler reconciler, QWidget* parent = nullptr);

    // The policy the choices show.
    RoundingPolicy policy() const;
    void setPolicy(const RoundingPolicy& policy);

    QComboBox* choice(FieldId id) const; // the preset's or a choice's menu
    QPushButton* reconcileButton() const { return reconcile_; }

private:
    void showPreset();
    void openReconcile();

    std::vector<std::pair<FieldId, QComboBox*>> choices_;
    QPushButton* reconcile_;
    Reconciler reconciler_;
    bool showing_ = false;
};

// The reconcile: a table of three to six statement rows, "Find", what reproduces them (or the
// nearest miss) and "Apply", which gives the sheet the policy picked.
class ReconcileDialog : public QDialog {
    Q_OBJECT
public:
    ReconcileDialog(RoundingSheet::Reconciler reconciler, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QListWidget* matches() const { return matches_; }
    QLabel* verdict() const { return verdict_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* applyButton() const { return apply_; }
    // The policy picked in the list (valid once Apply is enabled).
    RoundingPolicy picked() const;

private:
    void findMatches();

    RoundingSheet::Reconciler reconciler_;
    QTableWidget* table_;
    QListWidget* matches_;
    QLabel* verdict_;
    QPushButton* find_;
    QPushButton* apply_;
    std::vector<RoundingPolicy> found_;
};

} // namespace amortiva
