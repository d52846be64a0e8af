#include "window/RoundingSheet.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

// The preset menu's last item: choices that are no preset.
const QString kCustom = QStringLiteral("Custom");

QString text(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

RoundingSheet::RoundingSheet(const RoundingPolicy& initial, Reconciler reconciler, QWidget* parent)
    : QDialog(parent), reconciler_(std::move(reconciler)) {
    setObjectName(QStringLiteral("RoundingSheet"));
    setWindowTitle(text(field(FieldId::Rounding).label).chopped(1));
    setWindowModality(Qt::WindowModal);
    auto* form = new QFormLayout;
    for (const LoanField& f : roundingFields()) {
        auto* menu = new QComboBox(this);
        menu->setObjectName(text(f.object));
        menu->setToolTip(text(f.tooltip));
        if (f.id == FieldId::Rounding) {
            for (RoundingPreset p : kRoundingPresets)
                menu->addItem(text(presetLabel(p)));
            menu->addItem(kCustom);
        } else {
            for (const char* name : roundingChoiceNames(f.id))
                menu->addItem(text(name));
        }
        form->addRow(text(f.label), menu);
        choices_.emplace_back(f.id, menu);
        connect(menu, &QComboBox::activated, this, [this, id = f.id](int index) {
            if (id == FieldId::Rounding && index < int(std::size(kRoundingPresets)))
                setPolicy(presetPolicy(RoundingPreset(index)));
            else
                setPolicy(policy());
        });
    }
    reconcile_ = new QPushButton(tr("Reconcile…"), this);
    reconcile_->setObjectName(QStringLiteral("Reconcile"));
    reconcile_->setToolTip(tr("Find the rounding that reproduces rows of the lender's statement."));
    connect(reconcile_, &QPushButton::clicked, this, &RoundingSheet::openReconcile);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(reconcile_, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(buttons);
    setPolicy(initial);
}

QComboBox* RoundingSheet::choice(FieldId id) const {
    for (const auto& [f, menu] : choices_)
        if (f == id)
            return menu;
    return nullptr;
}

RoundingPolicy RoundingSheet::policy() const {
    RoundingPolicy p;
    for (const auto& [id, menu] : choices_)
        if (id != FieldId::Rounding)
            setRoundingChoice(id, menu->currentIndex(), p);
    return p;
}

void RoundingSheet::setPolicy(const RoundingPolicy& p) {
    for (const auto& [id, menu] : choices_)
        if (id != FieldId::Rounding)
            menu->setCurrentIndex(roundingChoice(id, p));
    showPreset();
}

void RoundingSheet::showPreset() {
    const RoundingPolicy p = policy();
    const int preset = roundingChoice(FieldId::Rounding, p);
    choice(FieldId::Rounding)->setCurrentIndex(preset < 0 ? int(std::size(kRoundingPresets))
                                                          : preset);
    // The unit and the basis play a part only with a rounded payment and daily accrual.
    choice(FieldId::RoundUnit)->setEnabled(p.payment != RoundingPolicy::Payment::Exact);
    choice(FieldId::AccrualBasis)->setEnabled(p.accrual == RoundingPolicy::Accrual::Daily);
}

void RoundingSheet::openReconcile() {
    auto* dialog = new ReconcileDialog(reconciler_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setPolicy(dialog->picked()); });
    dialog->open();
}

ReconcileDialog::ReconcileDialog(RoundingSheet::Reconciler reconciler, QWidget* parent)
    : QDialog(parent), reconciler_(std::move(reconciler)) {
    setObjectName(QStringLiteral("ReconcileDialog"));
    setWindowTitle(tr("Reconcile with a Statement"));
    setWindowModality(Qt::WindowModal);
    auto* intro = new QLabel(tr("Type three to six rows of the lender's statement: the payment "
                                "number or date (MM/DD/CCYY), the payment, the interest, the "
                                "principal and the balance."),
                             this);
    intro->setWordWrap(true);
    table_ = new QTableWidget(6, 5, this);
    table_->setObjectName(QStringLiteral("StatementRows"));
    table_->setHorizontalHeaderLabels({tr("Payment # or Date"), tr("Payment"), tr("Interest"),
                                       tr("Principal"), tr("Balance")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setTabKeyNavigation(true);
    find_ = new QPushButton(tr("Find"), this);
    find_->setObjectName(QStringLiteral("Find"));
    find_->setDefault(true);
    matches_ = new QListWidget(this);
    matches_->setObjectName(QStringLiteral("Matches"));
    verdict_ = new QLabel(this);
    verdict_->setObjectName(QStringLiteral("Verdict"));
    verdict_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    apply_ = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("Apply"));
    apply_->setEnabled(false);
    connect(find_, &QPushButton::clicked, this, &ReconcileDialog::findMatches);
    connect(matches_, &QListWidget::currentRowChanged, this,
            [this](int row) { apply_->setEnabled(row >= 0); });
    connect(matches_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addWidget(intro);
    root->addWidget(table_);
    root->addWidget(find_, 0, Qt::AlignLeft);
    root->addWidget(verdict_);
    root->addWidget(matches_);
    root->addWidget(buttons);
    resize(640, 480);
}

RoundingPolicy ReconcileDialog::picked() const {
    const int row = matches_->currentRow();
    return row >= 0 && std::size_t(row) < found_.size() ? found_[std::size_t(row)]
                                                         : RoundingPolicy{};
}

void ReconcileDialog::findMatches() {
    matches_->clear();
    found_.clear();
    apply_->setEnabled(false);
    std::vector<StatementRow> rows;
    std::string problem;
    for (int r = 0; r < table_->rowCount() && problem.empty(); ++r) {
        std::vector<std::string> fields;
        bool any = false;
        for (int c = 0; c < table_->columnCount(); ++c) {
            const QTableWidgetItem* item = table_->item(r, c);
            std::string cell = item ? item->text().trimmed().toStdString() : "";
            any = any || !cell.empty();
            fields.push_back(std::move(cell));
        }
        StatementRow row;
        if (any && parseStatementRow(fields, r + 1, "Row", row, problem))
            rows.push_back(row);
    }
    if (problem.empty())
        problem = statementSizeProblem(rows.size());
    ReconcileResult result;
    if (problem.empty()) {
        result = reconciler_(rows);
        problem = result.error;
    }
    if (!problem.empty()) {
        verdict_->setText(QString::fromStdString(problem));
        return;
    }
    found_ = result.matches;
    if (found_.empty()) {
        const StatementRow& row = rows[result.row];
        verdict_->setText(
            tr("No rounding reproduces every row. Nearest: %1; row %2, %3 %4 against %5 (off by "
               "%6).")
                .arg(QString::fromStdString(policyText(result.nearest)))
                .arg(row.line)
                .arg(text(columnName(result.column)))
                .arg(QString::fromStdString(fixedText(result.scheduled + result.difference, 2)))
                .arg(QString::fromStdString(fixedText(result.scheduled, 2)))
                .arg(QString::fromStdString(fixedText(result.difference, 2))));
        return;
    }
    verdict_->setText(tr("Rounding that reproduces every row:"));
    for (const RoundingPolicy& p : found_)
        matches_->addItem(QString::fromStdString(policyText(p)));
    matches_->setCurrentRow(0);
}

} // namespace amortiva
