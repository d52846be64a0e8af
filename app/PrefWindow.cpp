// The preferences window, its outline of panels and its buttons.
#include "app/PrefWindow.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

#include "document/DocumentState.h"
#include "window/AmortivaWindow.h"

namespace amortiva {

namespace {

struct PanelEntry {
    const char* group; // the group the panel opens, or null when it belongs to the one above
    const char* label;
    std::uint32_t code;
};

constexpr std::array<PanelEntry, 8> kPanels{{
    {"Application", "Styling", pref::PRas},
    {"Computation", "Rounding", pref::PRro},
    {nullptr, "Input Settings", pref::PRse},
    {"Window Settings", "Default Tab", pref::PRdt},
    {nullptr, "Default Lender", pref::PRdl},
    {nullptr, "Schedule Fields", pref::PRsf},
    {"Report", "Output Settings", pref::PRrs},
    {nullptr, "Report Data", pref::PRrd},
}};

struct ButtonEntry {
    const char* label;
    const char* name;
    std::uint32_t code;
};

constexpr std::array<ButtonEntry, 4> kButtons{{
    {"Factory Settings", "PactSettings", pref::PRbf},
    {"Revert Panel", "RevertPanel", pref::PRbr},
    {"Cancel", "CancelButton", pref::PRbc},
    {"Save", "SaveButton", pref::PRbs},
}};

constexpr int kCodeRole = Qt::UserRole;

// A combo box of one choice group, each item carrying its code.
QComboBox* choiceBox(ChoiceGroup group, const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const Choice& c : choices(group))
        box->addItem(QString::fromLatin1(c.label), QVariant::fromValue(c.code));
    return box;
}

void selectCode(QComboBox* box, std::uint32_t c) {
    const int index = box->findData(QVariant::fromValue(c));
    if (index >= 0)
        box->setCurrentIndex(index);
}

std::uint32_t selectedCode(const QComboBox* box) {
    return box->currentData().value<std::uint32_t>();
}

int pageOf(std::uint32_t c) {
    for (std::size_t k = 0; k < kPanels.size(); ++k)
        if (kPanels[k].code == c)
            return int(k);
    return -1;
}

} // namespace

QRect prefWindowFrame(const QRect& askingFrame) {
    return {askingFrame.left() + 110, askingFrame.top() + 50, 490, 275};
}

PrefOutlineListView::PrefOutlineListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("PrefListView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);

    QTreeWidgetItem* group = nullptr;
    for (const PanelEntry& p : kPanels) {
        if (p.group) {
            group = new QTreeWidgetItem(this, {QString::fromLatin1(p.group)});
        }
        auto* item = new QTreeWidgetItem(group, {QString::fromLatin1(p.label)});
        item->setData(0, kCodeRole, QVariant::fromValue(p.code));
    }
    expandAll();
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

QTreeWidgetItem* PrefOutlineListView::item(const QString& label) const {
    const QList<QTreeWidgetItem*> found = findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

void PrefOutlineListView::SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() != 1 || !selected.front()->parent())
        return;
    PostMessage(window(), Message(selected.front()->data(0, kCodeRole).value<std::uint32_t>()));
}

PrefWindow::PrefWindow(const QRect& frame, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Handler(this), stored_(Preferences::load()) {
    setObjectName(QStringLiteral("PrefWindow"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);

    backView_ = new QWidget(this);
    backView_->setObjectName(QStringLiteral("BackView"));
    backView_->setAutoFillBackground(true);
    QPalette back = backView_->palette();
    back.setColor(QPalette::Window, QColor(216, 216, 216));
    backView_->setPalette(back);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backView_);

    QWidget* scroller = panelList();
    box_ = new QGroupBox(QStringLiteral("Styling"), backView_);
    box_->setObjectName(QStringLiteral("Preference Box"));
    pages_ = new QStackedWidget(box_);
    pages_->setObjectName(QStringLiteral("PreferencePages"));
    for (const PanelEntry& p : kPanels) {
        QWidget* page = p.code == pref::PRse   ? inputSettingsPage()
                        : p.code == pref::PRas ? stylingPage()
                        : p.code == pref::PRsf ? scheduleFieldsPage()
                                               : emptyPage();
        page->setObjectName(QStringLiteral("Page ") + QString::fromLatin1(p.label));
        pages_->addWidget(page);
    }
    auto* boxLayout = new QVBoxLayout(box_);
    boxLayout->addWidget(pages_);
    showPreferences(stored_, 0);

    auto* panes = new QHBoxLayout;
    panes->setSpacing(25);
    panes->addWidget(scroller);
    panes->addWidget(box_, 1);

    QHBoxLayout* buttons = buttonRow();
    auto* column = new QVBoxLayout(backView_);
    column->setContentsMargins(10, 10, 10, 5);
    column->setSpacing(10);
    column->addLayout(panes, 1);
    column->addLayout(buttons);

    setFixedSize(frame.size().expandedTo(minimumSizeHint()));
    move(frame.topLeft());
    show();
}

QWidget* PrefWindow::panelList() {
    auto* scroller = new QFrame(backView_);
    scroller->setObjectName(QStringLiteral("PrefListScroller"));
    scroller->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* scrollerLayout = new QVBoxLayout(scroller);
    scrollerLayout->setContentsMargins(1, 1, 1, 1);
    list_ = new PrefOutlineListView(scroller);
    scrollerLayout->addWidget(list_);
    // Wide enough for the longest label under its group at any font size.
    int labelWidth = 0;
    for (const PanelEntry& p : kPanels)
        labelWidth = std::max(labelWidth,
                              list_->fontMetrics().horizontalAdvance(QString::fromLatin1(p.label)));
    scroller->setFixedWidth(std::max(100, labelWidth + 2 * list_->indentation() +
                                              list_->verticalScrollBar()->sizeHint().width()));
    return scroller;
}

QHBoxLayout* PrefWindow::buttonRow() {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 0, 0, 0);
    buttons->setSpacing(25);
    QPushButton** const buttonSlots[] = {&factoryButton_, &revertButton_, &cancelButton_,
                                         &saveButton_};
    for (std::size_t k = 0; k < kButtons.size(); ++k) {
        const ButtonEntry& b = kButtons[k];
        auto* button = new QPushButton(QString::fromLatin1(b.label), backView_);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        button->setMinimumWidth(95);
        const std::uint32_t c = b.code;
        connect(button, &QPushButton::clicked, this, [this, c] { PostMessage(this, Message(c)); });
        buttons->addWidget(button);
        *buttonSlots[k] = button;
    }
    buttons->addStretch(1);
    return buttons;
}

QWidget* PrefWindow::inputSettingsPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("A new document starts with:"), page));
    method_ = choiceBox(ChoiceGroup::Method, "DefaultMethod", page);
    compounding_ = choiceBox(ChoiceGroup::Compounding, "DefaultCompounding", page);
    paymentFrequency_ = choiceBox(ChoiceGroup::PaymentFrequency, "DefaultPaymentFrequency", page);
    basis_ = choiceBox(ChoiceGroup::Basis, "DefaultBasis", page);
    form->addRow(QStringLiteral("&Method:"), method_);
    form->addRow(QStringLiteral("&Compound frequency:"), compounding_);
    form->addRow(QStringLiteral("&Payment frequency:"), paymentFrequency_);
    form->addRow(QStringLiteral("Day count &basis:"), basis_);
    autoCalculate_ = new QCheckBox(QStringLiteral("&Auto Calculate"), page);
    autoCalculate_->setObjectName(QStringLiteral("DefaultAutoCalculate"));
    form->addRow(autoCalculate_);
    return page;
}

QWidget* PrefWindow::stylingPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    standardFont_ = new QCheckBox(QStringLiteral("The schedule uses the &standard font"), page);
    standardFont_->setObjectName(QStringLiteral("StandardTableFont"));
    fontFamily_ = new QFontComboBox(page);
    fontFamily_->setObjectName(QStringLiteral("TableFontFamily"));
    fontSize_ = new QSpinBox(page);
    fontSize_->setObjectName(QStringLiteral("TableFontSize"));
    fontSize_->setRange(6, 48);
    fontSize_->setSuffix(QStringLiteral(" pt"));
    form->addRow(standardFont_);
    form->addRow(QStringLiteral("Schedule &font:"), fontFamily_);
    form->addRow(QStringLiteral("Font si&ze:"), fontSize_);
    connect(standardFont_, &QCheckBox::toggled, this, [this](bool standard) {
        fontFamily_->setEnabled(!standard);
        fontSize_->setEnabled(!standard);
    });
    return page;
}

QWidget* PrefWindow::scheduleFieldsPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    separators_ = new QCheckBox(QStringLiteral("Amounts show &thousands separators"), page);
    separators_->setObjectName(QStringLiteral("ThousandsSeparators"));
    auto* note = new QLabel(QStringLiteral("In the schedule and the summary, on screen only: "
                                           "exported and copied schedules, reports and documents "
                                           "keep their figures as they are."),
                            page);
    note->setWordWrap(true);
    column->addWidget(separators_);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

QWidget* PrefWindow::emptyPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Nothing to set here yet."), page));
    column->addStretch(1);
    return page;
}

QWidget* PrefWindow::currentPage() const {
    return pages_->currentWidget();
}

void PrefWindow::showPreferences(const Preferences& p, std::uint32_t panel) {
    if (panel == 0 || panel == pref::PRse) {
        selectCode(method_, p.method);
        selectCode(compounding_, p.compounding);
        selectCode(paymentFrequency_, p.paymentFrequency);
        selectCode(basis_, p.basis);
        autoCalculate_->setChecked(p.autoCalculate);
    }
    if (panel == 0 || panel == pref::PRas) {
        const QFont standard = QApplication::font();
        const QFont font = p.font(standard);
        standardFont_->setChecked(p.tableFont.isEmpty());
        fontFamily_->setEnabled(!p.tableFont.isEmpty());
        fontSize_->setEnabled(!p.tableFont.isEmpty());
        fontFamily_->setCurrentFont(font);
        fontSize_->setValue(font.pointSize() > 0 ? font.pointSize() : 10);
    }
    if (panel == 0 || panel == pref::PRsf)
        separators_->setChecked(p.thousandsSeparators);
}

Preferences PrefWindow::shownPreferences() const {
    Preferences p;
    p.method = selectedCode(method_);
    p.compounding = selectedCode(compounding_);
    p.paymentFrequency = selectedCode(paymentFrequency_);
    p.basis = selectedCode(basis_);
    p.autoCalculate = autoCalculate_->isChecked();
    if (!standardFont_->isChecked()) {
        QFont font = fontFamily_->currentFont();
        font.setPointSize(fontSize_->value());
        p.tableFont = font.toString();
    }
    p.thousandsSeparators = separators_->isChecked();
    return p;
}

void PrefWindow::save() {
    stored_ = shownPreferences();
    stored_.save();
    // The font and the separators show in every open schedule at once; the settings of a new
    // document wait for the next new document.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* document = qobject_cast<AmortivaWindow*>(top))
            document->ApplyDisplayPreferences();
}

bool PrefWindow::event(QEvent* e) {
    return handleEvent(e) || QWidget::event(e);
}

void PrefWindow::keyPressEvent(QKeyEvent* e) {
    // A key no widget of the window took comes here.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        PostMessage(this, Message(pref::PRbc));
        return;
    }
    QWidget::keyPressEvent(e);
}

void PrefWindow::MessageReceived(Message& message) {
    switch (message.what) {
    case pref::PRas:
        SetPrefAppStyling();
        break;
    case pref::PRro:
        SetPrefRounding();
        break;
    case pref::PRse:
        SetPrefInput();
        break;
    case pref::PRdt:
        SetPrefDefaultTab();
        break;
    case pref::PRdl:
        SetPrefDefaultLender();
        break;
    case pref::PRsf:
        SetPrefScheduleFields();
        break;
    case pref::PRrs:
        SetPrefReportLayout();
        break;
    case pref::PRrd:
        SetPrefReportData();
        break;
    case pref::PRbf:
        showPreferences(Preferences::factory(), 0);
        break;
    case pref::PRbr:
        showPreferences(stored_, panel_);
        break;
    case pref::PRbs:
        save();
        PostMessage(this, Message(code::QuitRequested));
        break;
    case pref::PRbc:
        PostMessage(this, Message(code::QuitRequested));
        break;
    case code::QuitRequested:
        close();
        break;
    default:
        Handler::MessageReceived(message);
        break;
    }
}

void PrefWindow::showPanel(std::uint32_t c) {
    const int page = pageOf(c);
    if (page < 0)
        return;
    panel_ = c;
    box_->setTitle(QString::fromLatin1(kPanels[std::size_t(page)].label));
    pages_->setCurrentIndex(page);
}

void PrefWindow::SetPrefAppStyling() {
    showPanel(pref::PRas);
}
void PrefWindow::SetPrefRounding() {
    showPanel(pref::PRro);
}
void PrefWindow::SetPrefInput() {
    showPanel(pref::PRse);
}
void PrefWindow::SetPrefDefaultTab() {
    showPanel(pref::PRdt);
}
void PrefWindow::SetPrefDefaultLender() {
    showPanel(pref::PRdl);
}
void PrefWindow::SetPrefScheduleFields() {
    showPanel(pref::PRsf);
}
void PrefWindow::SetPrefReportLayout() {
    showPanel(pref::PRrs);
}
void PrefWindow::SetPrefReportData() {
    showPanel(pref::PRrd);
}

} // namespace amortiva
