// The preferences window, its outline of panels and its buttons.
#include "app/PrefWindow.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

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

PrefWindow::PrefWindow(const QRect& frame, const QString& title)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      Handler(this) {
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

    box_ = new QGroupBox(QStringLiteral("Styling"), backView_);
    box_->setObjectName(QStringLiteral("Preference Box"));

    auto* panes = new QHBoxLayout;
    panes->setSpacing(25);
    panes->addWidget(scroller);
    panes->addWidget(box_, 1);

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

    auto* column = new QVBoxLayout(backView_);
    column->setContentsMargins(10, 10, 10, 5);
    column->setSpacing(10);
    column->addLayout(panes, 1);
    column->addLayout(buttons);

    setFixedSize(frame.size().expandedTo(minimumSizeHint()));
    move(frame.topLeft());
    show();
}

bool PrefWindow::event(QEvent* e) {
    return handleEvent(e) || QWidget::event(e);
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
    case pref::PRbc:
        PostMessage(this, Message(code::QuitRequested));
        break;
    case code::QuitRequested:
        close();
        break;
    default:
        // "Factory Settings", "Revert Panel" and "Save" have nothing to act on yet.
        Handler::MessageReceived(message);
        break;
    }
}

void PrefWindow::showPanel(std::uint32_t c) {
    for (const PanelEntry& p : kPanels)
        if (p.code == c)
            box_->setTitle(QString::fromLatin1(p.label));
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
