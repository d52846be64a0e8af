// The Analysis tab: the model menu, the model's entries and the rate-index fields.
#include "input/AnalysisInputBox.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "codes/CommandCodes.h"
#include "input/FormFields.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "input/TextControl.h"
#include "platform/MenuItems.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

using Model = AnalysisPlan::Model;
using Effect = AnalysisPlan::Effect;

constexpr int kModelDivider = 135, kModelText = 75, kModelColumn = 210;
constexpr int kRateDivider = 145, kRateText = 90, kRateColumn = 235;
// Entries in a model column before the next one takes them.
constexpr std::size_t kColumnEntries = 4;

// The rate index's fields, from the top; the interval below them is kept nowhere.
constexpr FieldId kRateIndexFields[] = {FieldId::Index, FieldId::Margin, FieldId::IndexChange};
constexpr FormFieldSpec kIntervalField{
    "IndexAdjustmentInterval", "Index Adjustment Interval:", 'f', "0.000",
    "Not used yet: the rate changes at the Interest tab's intervals, and this entry changes "
    "nothing."};

// The "Model:" menu, in the order of AnalysisPlan::Model.
constexpr PatternItem kModelItems[] = {{"None", code::AMno},
                                       {"Loan Comparison", code::AMlc},
                                       {"Refinancing", code::AMre},
                                       {"Debt Consolidation", code::AMdc},
                                       {"Extra Payment", code::AMep}};
constexpr PatternItem kEffectItems[] = {{"Shorter Term", code::AEst},
                                        {"Lower Payment", code::AElp}};
constexpr PatternItem kCostItems[] = {{"Paid in Cash", code::AEca}, {"Financed", code::AEfi}};

// A debt's cell as the table shows it: three decimals, the rate in percent.
QString debtCell(double value) {
    return QString::fromStdString(fixedText(value, 3));
}

// The number a cell holds, "." as the decimal point; false for a blank cell or one that is no
// number.
bool cellNumber(const QTableWidgetItem* item, double& value) {
    bool ok = false;
    value = item ? item->text().trimmed().toDouble(&ok) : 0;
    return ok;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A list's box: its label above it, its add buttons and its remove button below.
void layOutList(QWidget* box, const QString& label, QWidget* list, QPushButton* add,
                QPushButton* remove, QPushButton* addMore) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    if (addMore)
        buttons->addWidget(addMore);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, box));
    layout->addWidget(list);
    layout->addLayout(buttons);
}

void markLabel(MenuField* menu, const char* label) {
    if (!menu)
        return;
    for (QAction* item : menu->Menu()->actions())
        if (item->text() == QLatin1String(label))
            MarkItem(menu->Menu(), item);
    menu->MenuButton()->setText(menu->MarkedLabel());
}

} // namespace

AnalysisInputBox::AnalysisInputBox(const QString& name, QWidget* parent)
    : QWidget(parent), Handler(this) {
    setObjectName(name);
    QFrame* box = makeFancyBox(this, name + QStringLiteral("Box"));

    m_modelField = makePatternField(box, QStringLiteral("AnalysisBoxMenu"),
                                    QStringLiteral("Model:"), 35, kModelItems);

    // The first model column keeps its width while empty, so the rate-index fields stay where
    // they are for the models of few entries; the second shows only with entries in it.
    m_modelColumns[0] = makeFieldColumn(box, QStringLiteral("ModelColumn"), kModelColumn);
    m_modelColumns[1] = makeFieldColumn(box, QStringLiteral("ModelColumn2"), 0);
    m_modelColumns[1]->hide();
    m_rateColumn = makeFieldColumn(box, QStringLiteral("RateIndexColumn"), kRateColumn);
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_modelColumns[0]);
    columns->addSpacing(layoutUnits(this, 20));
    columns->addWidget(m_modelColumns[1]);
    // The wide gap of the arrangement gives way first when the tab is narrow.
    columns->addSpacerItem(
        new QSpacerItem(layoutUnits(this, 190), 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    columns->addWidget(m_rateColumn);
    columns->addStretch(1);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4),
                                  layoutUnits(this, 10), layoutUnits(this, 8));
    boxLayout->addWidget(m_modelField, 0, Qt::AlignLeft);
    boxLayout->addLayout(columns);
    boxLayout->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4), layoutUnits(this, 11),
                              layoutUnits(this, 4));
    outer->addWidget(box);

    SetRateIndex();
}

void AnalysisInputBox::SetRateIndex() {
    QList<TextControl*> column;
    for (std::size_t i = 0; i < m_rateIndex.size(); ++i) {
        // The interval is kept nowhere and read by nothing: its field fires nothing.
        m_rateIndex[i] = i < std::size(kRateIndexFields)
                             ? makeFormField(m_rateColumn, field(kRateIndexFields[i]), kRateDivider,
                                             kRateText, code::ATen)
                             : makeFormField(m_rateColumn, kIntervalField, kRateDivider, kRateText);
        columnLayout(m_rateColumn)->addWidget(m_rateIndex[i]);
        column.append(m_rateIndex[i]);
    }
    alignDividers(column);
}

void AnalysisInputBox::GetRateIndex(RatePlan& plan) const {
    PaymentPlan unused;
    for (std::size_t i = 0; i < std::size(kRateIndexFields); ++i) {
        const LoanField& f = field(kRateIndexFields[i]);
        setPlanValue(f, unused, plan, enteredPlanValue(m_rateIndex[i], f));
    }
}

void AnalysisInputBox::SetRateIndex(const RatePlan& plan) {
    const PaymentPlan unused;
    for (std::size_t i = 0; i < std::size(kRateIndexFields); ++i) {
        const LoanField& f = field(kRateIndexFields[i]);
        showPlanValue(m_rateIndex[i], f, planValue(f, unused, plan));
    }
}

NumberInputControl* AnalysisInputBox::entryField(FieldId id) const {
    for (const auto& [row, number] : m_numbers)
        if (row == id)
            return number;
    return nullptr;
}

void AnalysisInputBox::harvest() const {
    for (const auto& [id, number] : m_numbers)
        setAnalysisValue(field(id), m_plan, enteredPlanValue(number, field(id)));
    if (m_lumpSums) {
        const bool read = parseLumpSums(m_lumpSums->Text().toStdString(), m_plan.lumps);
        m_lumpSums->SetProblem(
            read ? QString()
                 : QStringLiteral("Lump Sums must be PAYMENT:AMOUNT items, a payment from 1 and "
                                  "an amount from 0, with a comma between them."));
    }
    if (m_effect)
        m_plan.effect = m_effect->MarkedLabel() == QLatin1String(kEffectItems[1].label)
                            ? Effect::LowerPayment
                            : Effect::ShorterTerm;
    if (m_costs)
        m_plan.financeCosts = m_costs->MarkedLabel() == QLatin1String(kCostItems[1].label);
    if (m_fee)
        m_plan.financeFee = m_fee->MarkedLabel() == QLatin1String(kCostItems[1].label);
    if (m_debts) {
        // A row of three numbers is a debt; a row left blank or half typed is none yet.
        std::vector<Debt> debts;
        for (int r = 0; r < m_debts->rowCount(); ++r) {
            Debt d;
            if (cellNumber(m_debts->item(r, 0), d.balance) &&
                cellNumber(m_debts->item(r, 1), d.rate) &&
                cellNumber(m_debts->item(r, 2), d.payment)) {
                d.rate = fromGiven(field(FieldId::Rate), d.rate);
                debts.push_back(d);
            }
        }
        m_plan.debts = std::move(debts);
    }
}

QWidget* AnalysisInputBox::makeDebts(QWidget* column) {
    auto* box = new QWidget(column);
    box->setObjectName(QStringLiteral("Debts"));
    m_debts = new QTableWidget(0, 3, box);
    m_debts->setObjectName(QStringLiteral("DebtsTable"));
    m_debts->setHorizontalHeaderLabels(
        {tr("Balance"), tr("Annual Rate (%)"), tr("Monthly Payment")});
    m_debts->verticalHeader()->setDefaultSectionSize(layoutUnits(this, 18));
    m_debts->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_debts->setToolTip(QString::fromUtf8(field(FieldId::Debt).tooltip));
    m_debts->setTabKeyNavigation(true);
    const std::size_t rows = std::clamp(m_plan.debts.size(), kMinDebts, kMaxDebts);
    m_debts->setRowCount(int(rows));
    for (std::size_t r = 0; r < m_plan.debts.size() && r < rows; ++r) {
        const Debt& d = m_plan.debts[r];
        const double values[] = {d.balance, toGiven(field(FieldId::Rate), d.rate), d.payment};
        for (int c = 0; c < 3; ++c)
            m_debts->setItem(int(r), c, new QTableWidgetItem(debtCell(values[c])));
    }
    connect(m_debts, &QTableWidget::itemChanged, this, [this] { tellChanged(); });
    auto* add = makeButton(box, QStringLiteral("AddDebtButton"), tr("Add Debt"));
    auto* remove = makeButton(box, QStringLiteral("RemoveDebtButton"), tr("Remove Debt"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_debts->rowCount() < int(kMaxDebts))
            m_debts->insertRow(m_debts->rowCount());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_debts->rowCount() <= int(kMinDebts))
            return;
        const int row = m_debts->currentRow();
        m_debts->removeRow(row >= 0 ? row : m_debts->rowCount() - 1);
        tellChanged();
    });
    layOutList(box, tr("Debts:"), m_debts, add, remove, nullptr);
    box->setMinimumWidth(layoutUnits(this, 330));
    return box;
}

QWidget* AnalysisInputBox::makeCompared(QWidget* column) {
    auto* box = new QWidget(column);
    box->setObjectName(QStringLiteral("ComparedDocuments"));
    m_compared = new QListWidget(box);
    m_compared->setObjectName(QStringLiteral("ComparedList"));
    m_compared->setToolTip(tr("The loan documents this loan is compared with: one to three."));
    auto* add = makeButton(box, QStringLiteral("AddComparedButton"), tr("Add Document…"));
    auto* remove = makeButton(box, QStringLiteral("RemoveComparedButton"), tr("Remove"));
    connect(add, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, tr("Compare With"), QString(), tr("Loan documents (*.amortiva);;All files (*)"));
        if (!path.isEmpty())
            AddComparedDocument(path);
    });
    auto* open = makeButton(box, QStringLiteral("AddOpenWindowButton"), tr("Add Open Window"));
    connect(open, &QPushButton::clicked, this, [this, open] {
        QMenu menu(open);
        menu.setObjectName(QStringLiteral("OpenWindowsMenu"));
        const std::vector<QString> paths =
            m_openDocuments ? m_openDocuments() : std::vector<QString>{};
        for (const QString& path : paths)
            menu.addAction(QFileInfo(path).completeBaseName(), this,
                           [this, path] { AddComparedDocument(path); })
                ->setToolTip(path);
        if (paths.empty())
            menu.addAction(tr("No other saved document is open"))->setEnabled(false);
        menu.exec(open->mapToGlobal(QPoint(0, open->height())));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_compared->currentRow();
        if (row < 0 || std::size_t(row) >= m_comparedPaths.size())
            return;
        m_comparedPaths.erase(m_comparedPaths.begin() + row);
        showCompared();
        tellChanged();
    });
    layOutList(box, tr("Compare With:"), m_compared, add, remove, open);
    box->setMinimumWidth(layoutUnits(this, 250));
    showCompared();
    return box;
}

void AnalysisInputBox::showCompared() {
    if (!m_compared)
        return;
    m_compared->clear();
    for (const QString& path : m_comparedPaths) {
        auto* item = new QListWidgetItem(QFileInfo(path).completeBaseName(), m_compared);
        item->setToolTip(path);
    }
}

void AnalysisInputBox::AddComparedDocument(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_comparedPaths.size() + 1 >= kMaxComparedLoans ||
        std::find(m_comparedPaths.begin(), m_comparedPaths.end(), absolute) !=
            m_comparedPaths.end())
        return;
    m_comparedPaths.push_back(absolute);
    showCompared();
    tellChanged();
}

void AnalysisInputBox::tellChanged() {
    Message changed(code::ADch);
    Handler::MessageReceived(changed);
}

void AnalysisInputBox::GetAnalysis(AnalysisPlan& plan) const {
    harvest();
    plan = m_plan;
}

void AnalysisInputBox::SetAnalysis(const AnalysisPlan& plan) {
    m_plan = plan;
    const auto m = std::size_t(plan.model);
    if (m < std::size(kModelItems))
        markLabel(m_modelField, kModelItems[m].label);
    SetModel(plan.model);
}

void AnalysisInputBox::DeleteInputCtrl() {
    for (QWidget* widget : m_modelWidgets)
        delete widget;
    m_modelWidgets.clear();
    m_numbers.clear();
    m_lumpSums = nullptr;
    m_effect = nullptr;
    m_costs = nullptr;
    m_fee = nullptr;
    m_debts = nullptr;
    m_compared = nullptr;
}

void AnalysisInputBox::SetModel(Model model) {
    DeleteInputCtrl();
    m_plan.model = model;
    std::array<QList<TextControl*>, 2> columns;
    QList<QWidget*> focus;
    for (const LoanField& f : analysisFields()) {
        if (f.id == FieldId::AnalysisModel || !analysisFieldInUse(f, m_plan))
            continue;
        const std::size_t c = m_modelWidgets.size() < kColumnEntries ? 0 : 1;
        QWidget* column = m_modelColumns[c];
        QWidget* made = nullptr;
        if (f.id == FieldId::Debt) {
            made = makeDebts(m_modelColumns[1]);
            column = m_modelColumns[1];
            focus.append(m_debts);
        } else if (f.id == FieldId::ExtraEffect || f.id == FieldId::FinanceCosts ||
                   f.id == FieldId::FinanceFee) {
            const bool effect = f.id == FieldId::ExtraEffect, fee = f.id == FieldId::FinanceFee;
            MenuField* menu = makePatternField(column, QString::fromLatin1(f.object),
                                               effect ? QString::fromLatin1(f.label)
                                               : fee  ? QStringLiteral("Fee:")
                                                      : QStringLiteral("Costs:"),
                                               50,
                                               effect ? std::span<const PatternItem>(kEffectItems)
                                                      : std::span<const PatternItem>(kCostItems));
            menu->setToolTip(QString::fromUtf8(f.tooltip));
            (effect ? m_effect : fee ? m_fee : m_costs) = menu;
            markLabel(menu, effect ? kEffectItems[m_plan.effect == Effect::LowerPayment].label
                            : fee  ? kCostItems[m_plan.financeFee].label
                                   : kCostItems[m_plan.financeCosts].label);
            made = menu;
            focus.append(menu->MenuButton());
        } else if (f.kind == FieldKind::Text) {
            m_lumpSums = new TextControl(
                QString::fromLatin1(f.object), QString::fromLatin1(f.label),
                QString::fromStdString(lumpSumsText(m_plan.lumps)), Message(code::ATen), column);
            m_lumpSums->SetDivider(kModelDivider);
            m_lumpSums->SetTextWidth(kModelText);
            m_lumpSums->SetAlignment(Qt::AlignRight, Qt::AlignLeft);
            m_lumpSums->SetDescription(QString::fromUtf8(f.tooltip));
            columns[c].append(m_lumpSums);
            made = m_lumpSums;
            focus.append(m_lumpSums);
        } else {
            NumberInputControl* number =
                makeFormField(column, f, kModelDivider, kModelText, code::ATen);
            showPlanValue(number, f, analysisValue(f, m_plan));
            m_numbers.emplace_back(f.id, number);
            columns[c].append(number);
            made = number;
            focus.append(number);
        }
        columnLayout(column)->addWidget(made);
        made->show();
        m_modelWidgets.push_back(made);
    }
    if (model == Model::Comparison) {
        QWidget* compared = makeCompared(m_modelColumns[1]);
        columnLayout(m_modelColumns[1])->addWidget(compared);
        compared->show();
        m_modelWidgets.push_back(compared);
        focus.append(m_compared);
    }
    for (const QList<TextControl*>& column : columns)
        alignDividers(column);
    m_modelColumns[1]->setVisible(m_modelWidgets.size() > kColumnEntries || m_debts || m_compared);
    // The model's columns come before the rate index beside them.
    QWidget* first = m_modelField->MenuButton();
    for (QWidget* w : focus) {
        chainFocus(first, {w});
        first = w;
        while (first->focusProxy())
            first = first->focusProxy();
    }
}

void AnalysisInputBox::SetNone() {
    harvest();
    SetModel(Model::None);
}

void AnalysisInputBox::SetLoanComparison() {
    harvest();
    SetModel(Model::Comparison);
}

void AnalysisInputBox::SetRefinancing() {
    harvest();
    SetModel(Model::Refinancing);
}

void AnalysisInputBox::SetDebtConsolidation() {
    harvest();
    SetModel(Model::Consolidation);
}

void AnalysisInputBox::SetExtraPayment() {
    harvest();
    SetModel(Model::ExtraPayment);
}

void AnalysisInputBox::MessageReceived(Message& message) {
    switch (message.what) {
    case code::AMno:
        SetNone();
        break;
    case code::AMlc:
        SetLoanComparison();
        break;
    case code::AMre:
        SetRefinancing();
        break;
    case code::AMdc:
        SetDebtConsolidation();
        break;
    case code::AMep:
        SetExtraPayment();
        break;
    case code::AEst:
    case code::AElp:
        m_plan.effect = message.what == code::AElp ? Effect::LowerPayment : Effect::ShorterTerm;
        break;
    case code::AEca:
    case code::AEfi:
        (m_plan.model == Model::Consolidation ? m_plan.financeFee : m_plan.financeCosts) =
            message.what == code::AEfi;
        break;
    case code::ADch:
        break; // sent up by this tab, handed back by the window

    default:
        Handler::MessageReceived(message);
    }
}

} // namespace amortiva
