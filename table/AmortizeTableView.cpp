// The schedule table: its columns, latch, pop-up menu, column state, bulk expansion, clipboard copy
// and export through the save panel.
#include "table/AmortizeTableView.h"

#include <algorithm>

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

#include "codes/CommandCodes.h"
#include "platform/DialogFolder.h"
#include "platform/MenuItems.h"
#include "platform/SafeFile.h"
#include "table/ScheduleIcons.h"

using amortiva::Message;
using amortiva::Status;
namespace code = amortiva::code;

namespace amortiva {

bool MessageLatch::find(const std::string& key, bool& expanded) const {
    return latch_.FindBool(key, &expanded) == Status::Ok;
}

void MessageLatch::add(const std::string& key, bool expanded) {
    latch_.AddBool(key, expanded);
}

} // namespace amortiva

namespace {

using C = CLVColumn;

struct ColumnSpec {
    const char* label;
    float width;
    float minWidth;
    std::uint32_t flags;
};

constexpr std::uint32_t kMovable = C::kSortable;
constexpr ColumnSpec kColumns[AmorTableItem::kColumns] = {
    {amortiva::kColumnTitles[0], 20, 20, C::kExpander | C::kNotMovable | C::kLockedAtStart},
    {amortiva::kColumnTitles[1], 20, 20,
     C::kNotMovable | C::kNotResizable | C::kLockedAtStart | C::kMergeWithRight},
    {amortiva::kColumnTitles[2], 50, 50,
     C::kSortable | C::kNotMovable | C::kNotResizable | C::kLockedAtStart},
    {amortiva::kColumnTitles[3], 45, 20, kMovable | C::kTruncateWithEllipsis},
    {amortiva::kColumnTitles[4], 60, 20, kMovable},
    {amortiva::kColumnTitles[5], 85, 20, kMovable},
    {amortiva::kColumnTitles[6], 80, 20, kMovable},
    {amortiva::kColumnTitles[7], 85, 20, kMovable},
    {amortiva::kColumnTitles[8], 80, 20, kMovable},
    {amortiva::kColumnTitles[9], 80, 20, kMovable},
    {amortiva::kColumnTitles[10], 85, 20, kMovable},
    {amortiva::kColumnTitles[11], 80, 20, kMovable},
    {amortiva::kColumnTitles[12], 85, 20, kMovable},
    {amortiva::kColumnTitles[13], 80, 20, kMovable},
    {amortiva::kColumnTitles[14], 80, 20, kMovable},
    {amortiva::kColumnTitles[15], 80, 20, kMovable},
};
constexpr ColumnSpec kRateColumnSpec{"Rate", 125, 20, C::kNotMovable};

struct ColumnToggle {
    const char* label;
    std::uint32_t code;
};

// The "Schedule Column" items, for columns 3 to 15.
constexpr ColumnToggle kColumnToggles[AmortizeTableView::kToggledColumns] = {
    {"Payment Number", code::ASpn},  {"Date", code::ASda},
    {"Beginning Bal.", code::ASbb},  {"Payment", code::ASpp},
    {"Cumulative Pmt.", code::AScp}, {"Accrued Interest", code::ASai},
    {"Interest Paid", code::ASip},   {"Cumul. Int. Paid", code::ASci},
    {"Principal Paid", code::ASpr},  {"Cumul. Pr. Paid", code::AScu},
    {"Interest Due", code::ASid},    {"Principal Due", code::ASpd},
    {"Ending Balance", code::ASeb},
};

// The pop-up repeats the window's menu shortcuts as labels only: the keys act through the
// window's menu bar, and a second live shortcut here would make both ambiguous.
QString withShortcutLabel(const QString& label, Qt::Key key) {
    return label + '\t' + QKeySequence(Qt::CTRL | key).toString(QKeySequence::NativeText);
}

} // namespace

AmortizeTableView::AmortizeTableView(QWidget* parent) : ColumnListView(parent), Handler(this) {
    setObjectName("AmortizeTableView");
    addColumns();
    SetIcons(QIcon(QPixmap::fromImage(Folder_MICN())), QIcon(QPixmap::fromImage(Paper_MICN())));
    buildPopUpMenu();
    MakeEmpty();
}

AmortizeTableView::~AmortizeTableView() = default;

void AmortizeTableView::addColumns() {
    amortiva::addScheduleColumns(*this);
}

void amortiva::addScheduleColumns(ColumnListView& view) {
    for (const ColumnSpec& c : kColumns)
        view.AddColumn(CLVColumn(c.label, c.width, c.flags, c.minWidth));
    const ColumnSpec& rate = kRateColumnSpec;
    view.AddColumn(CLVColumn(rate.label, rate.width, rate.flags, rate.minWidth));
    // Every column shows its header and the widest figure of its cells whole, in whatever font
    // the table and its header have.
    view.SetWidestRow(amortiva::widestScheduleRow());
    for (std::int32_t c = 0; c < view.CountColumns(); ++c)
        view.ColumnAt(c)->SetFollowsFont(true);
    view.SetSortFunction(&AmorTableItem::MyCompare);
}

QAction* AmortizeTableView::addItem(QMenu* menu, const QString& label, std::uint32_t code,
                                    bool checkable) {
    QAction* action = amortiva::AddMessageItem(menu, label, Message(code));
    action->setCheckable(checkable);
    // The mark changes where the message is handled, together with the column.
    amortiva::PostOnTrigger(action, this, [this] { return this; });
    return action;
}

void AmortizeTableView::buildPopUpMenu() {
    popUp_ = new QMenu(this);
    popUp_->setObjectName("SchedPopUpMenu");

    auto submenu = [this](const QString& title, const char* name) {
        QMenu* menu = popUp_->addMenu(title);
        menu->setObjectName(name);
        return menu;
    };

    QMenu* exportMenu = submenu("Export", "SchedExportMenu");
    addItem(exportMenu, QString::fromUtf8("Comma Delimited…"), code::MFec);
    addItem(exportMenu, QString::fromUtf8("Tab Delimited…"), code::MFet);
    popUp_->addSeparator();

    struct Arrangement {
        const char* title;
        const char* name;
        std::uint32_t all, selection;
        Qt::Key key;
    };
    const Arrangement arrangements[] = {
        {"Expand", "SchedExpandMenu", code::STea, code::STes, Qt::Key_E},
        {"Collapse", "SchedCollapseMenu", code::STca, code::STcs, Qt::Key_L},
        {"Invert", "SchedInvertMenu", code::STia, code::STis, Qt::Key_I},
    };
    for (const Arrangement& a : arrangements) {
        QMenu* menu = submenu(a.title, a.name);
        addItem(menu, withShortcutLabel(QString::fromUtf8("All…"), a.key), a.all);
        addItem(menu, QString::fromUtf8("Selection…"), a.selection);
    }
    popUp_->addSeparator();
    addItem(popUp_, withShortcutLabel("Copy", Qt::Key_C), code::COPY);
    popUp_->addSeparator();
    addItem(popUp_, withShortcutLabel("Select All", Qt::Key_A), code::SALL);
    popUp_->addSeparator();

    columnMenu_ = submenu("Schedule Column", "SchedColumnMenu");
    for (int i = 0; i < kToggledColumns; ++i) {
        columnItems_[std::size_t(i)] =
            addItem(columnMenu_, kColumnToggles[i].label, kColumnToggles[i].code, true);
        columnItems_[std::size_t(i)]->setChecked(true);
    }
}

// --- Messages

void AmortizeTableView::MessageReceived(Message& message) {
    if (columnItemIndex(message.what) >= 0) {
        SetColVisibility(message.what);
        return;
    }
    switch (message.what) {
    case code::SALL:
        SelectAll();
        break;
    case code::MFec:
    case code::MFet:
    case code::MFxl:
        requestExport(message.what);
        break;
    case code::SAVE:
        ExportTable(pendingFormat_, message);
        break;
    case code::Cancel:
        // The pending format stays until the next export request replaces it.
        break;
    default:
        Handler::MessageReceived(message);
        break;
    }
}

void AmortizeTableView::notifyWindow() {
    amortiva::PostMessage(window(), Message(code::LOmo));
}

// --- Mouse, menu and focus

void AmortizeTableView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    popUp_->exec(event->globalPos());
}

void AmortizeTableView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The secondary button only opens the pop-up menu (contextMenuEvent), and a click beside
    // every row changes nothing: neither touches the selection.
    if (event->button() == Qt::RightButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    ColumnListView::mousePressEvent(event);
}

void AmortizeTableView::focusOutEvent(QFocusEvent* event) {
    // The pop-up menu, the menu bar and other windows take the keyboard only for a while: a
    // "Copy" chosen from a menu still needs the selection. Focus moving to another view drops it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MenuBarFocusReason &&
        event->reason() != Qt::ActiveWindowFocusReason)
        DeselectAll();
    ColumnListView::focusOutEvent(event);
}

// --- Kit hooks: every change the user makes is a change to the document.

void AmortizeTableView::SortingChanged() {
    notifyWindow();
}

void AmortizeTableView::DisplayOrderChanged(const std::int32_t* order) {
    (void)order;
    notifyWindow();
}

void AmortizeTableView::ColumnWidthChanged(std::int32_t column, float width) {
    (void)column;
    (void)width;
    notifyWindow();
}

void AmortizeTableView::ExpanderToggled(std::int32_t fullIndex, bool expanded) {
    setLatchValue(fullIndex, expanded);
    notifyWindow();
}

// --- Latch and expansion

void AmortizeTableView::setLatchValue(std::int32_t fullIndex, bool expanded) {
    latch_.ReplaceBool(amortiva::latchKey(fullIndex), expanded);
}

void AmortizeTableView::GetLatchArray(Message& out) {
    out.MakeEmpty();
    const std::int32_t count = FullListCountItems();
    for (std::int32_t i = 0; i < count; ++i)
        if (const AmorTableItem* row = FullListItemAt(i); row->isSuperItem())
            out.AddBool(amortiva::latchKey(i), row->expanded);
    latch_ = out;
}

void AmortizeTableView::Expand(std::int32_t fullIndex, bool notify) {
    setLatchValue(fullIndex, true);
    ColumnListView::Expand(fullIndex);
    if (notify)
        notifyWindow();
}

void AmortizeTableView::Collapse(std::int32_t fullIndex, bool notify) {
    setLatchValue(fullIndex, false);
    ColumnListView::Collapse(fullIndex);
    if (notify)
        notifyWindow();
}

bool AmortizeTableView::IsSuperItem(std::int32_t fullIndex) const {
    const AmorTableItem* row = FullListItemAt(fullIndex);
    return row && row->isSuperItem();
}

bool AmortizeTableView::Arrange(int mode, std::int32_t scheduleItemCount) {
    if (mode < kExpandAll || mode > kInvertSelection)
        return false;
    const int action = (mode - 1) % 3; // 0 expand, 1 collapse, 2 invert
    auto arrange = [this, action](std::int32_t fullIndex) {
        if (!IsSuperItem(fullIndex))
            return;
        if (action == 0 || (action == 2 && !IsExpanded(fullIndex)))
            Expand(fullIndex, false);
        else
            Collapse(fullIndex, false);
    };
    if (mode <= kInvertAll) {
        const std::int32_t count = std::min(scheduleItemCount, FullListCountItems());
        for (std::int32_t i = 0; i < count; ++i)
            arrange(i);
    } else {
        // Last to first: opening or closing a row moves only the visible indices after it.
        const std::vector<std::int32_t> selected = CurrentSelection();
        for (auto v = selected.rbegin(); v != selected.rend(); ++v)
            arrange(FullListIndexOfVisible(*v));
    }
    notifyWindow();
    return true;
}

// --- Columns

int AmortizeTableView::columnItemIndex(std::uint32_t code) const {
    for (int i = 0; i < kToggledColumns; ++i)
        if (kColumnToggles[i].code == code)
            return i;
    return -1;
}

void AmortizeTableView::SetColVisibility(std::uint32_t code) {
    const int item = columnItemIndex(code);
    if (item < 0)
        return;
    QAction* action = columnItems_[std::size_t(item)];
    const bool show = !action->isChecked();
    ColumnAt(item + kFirstToggledColumn)->SetShown(show);
    action->setChecked(show);
    notifyWindow();
}

void AmortizeTableView::SetColVisibility(std::int32_t mask, std::int32_t count) {
    count = std::clamp(count, 0, std::min(CountColumns(), 32));
    for (std::int32_t c = 0; c < count; ++c) {
        const bool shown = (std::uint32_t(mask) >> c) & 1u;
        ColumnAt(c)->SetShown(shown);
        if (c >= kFirstToggledColumn && c - kFirstToggledColumn < kToggledColumns)
            columnItems_[std::size_t(c - kFirstToggledColumn)]->setChecked(shown);
    }
}

std::int32_t AmortizeTableView::GetColVisibility(std::int32_t count) const {
    count = std::clamp(count, 0, std::min(CountColumns(), 32));
    std::uint32_t mask = 0;
    for (std::int32_t c = 0; c < count; ++c)
        if (ColumnAt(c)->IsShown())
            mask |= 1u << c;
    return std::int32_t(mask);
}

void AmortizeTableView::SetColumnsWidth(const float* widths, std::int32_t count) {
    count = std::clamp(count, 0, CountColumns());
    for (std::int32_t c = 0; c < count; ++c) {
        if (widths[c] == StandardWidth(c))
            ColumnAt(c)->SetFollowsFont(true);
        else
            ColumnAt(c)->SetWidth(widths[c]);
    }
}

void AmortizeTableView::GetColumnsWidth(float* widths, std::int32_t count) const {
    count = std::clamp(count, 0, CountColumns());
    for (std::int32_t c = 0; c < count; ++c) {
        const CLVColumn* column = ColumnAt(c);
        widths[c] = column->FollowsFont() ? StandardWidth(c) : column->Width();
    }
}

float AmortizeTableView::StandardWidth(std::int32_t column) {
    return column >= 0 && column < AmorTableItem::kColumns ? kColumns[column].width : 0;
}

void AmortizeTableView::GetDisplayOrder(std::int32_t order[]) const {
    std::array<std::int32_t, AmorTableItem::kColumns + 1> all{};
    ColumnListView::GetDisplayOrder(all.data());
    std::copy_n(all.begin(), AmorTableItem::kColumns, order);
}

bool AmortizeTableView::SetDisplayOrder(const std::int32_t order[]) {
    std::array<std::int32_t, AmorTableItem::kColumns + 1> all{};
    std::copy_n(order, AmorTableItem::kColumns, all.begin());
    all.back() = kRateColumn;
    return ColumnListView::SetDisplayOrder(all.data());
}

// --- Rows as text

amortiva::LineFormat AmortizeTableView::CurrentLineFormat(char separator) const {
    amortiva::LineFormat format;
    GetDisplayOrder(format.displayOrder);
    format.separator = separator;
    format.visibleMask = std::uint32_t(GetColVisibility(AmorTableItem::kColumns));
    return format;
}

void AmortizeTableView::Copy() {
    if (CurrentSelection().empty())
        return;
    // The rows that were selected show other figures than the entries give: once the new ones
    // are there, they are chosen afresh.
    if (checkSchedule("Copy", [this] { noteRowsRecomputed(); }) != ScheduleCheck::Current)
        return;
    const std::vector<std::int32_t> selected = CurrentSelection();
    const std::string text = amortiva::scheduleLines(
        std::int32_t(selected.size()),
        [this, &selected](std::int32_t i) { return ItemAt(selected[std::size_t(i)]); },
        CurrentLineFormat('\t'));
    auto* data = new QMimeData;
    data->setData("text/plain", QByteArray(text.data(), qsizetype(text.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

void AmortizeTableView::noteRowsRecomputed() {
    auto* note = new QMessageBox(QMessageBox::Information, "Copy",
                                 "The schedule showed figures of earlier entries and has been "
                                 "computed again. Select the rows to copy once more.",
                                 QMessageBox::Ok, window());
    note->setObjectName("CopyRecomputedAlert");
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->open();
}

void AmortizeTableView::requestExport(std::uint32_t format) {
    if (checkSchedule("Export", [this, format] { requestExport(format); }) !=
        ScheduleCheck::Current)
        return;
    pendingFormat_ = format;
    if (!savePanel_) {
        // The window's, shown without modality: it blocks no window while it is open.
        savePanel_ = std::make_unique<QFileDialog>(window());
        savePanel_->setWindowModality(Qt::NonModal);
        savePanel_->setObjectName("ExportPanel");
        savePanel_->setOption(QFileDialog::DontUseNativeDialog);
        savePanel_->setAcceptMode(QFileDialog::AcceptSave);
        savePanel_->setFileMode(QFileDialog::AnyFile);
        savePanel_->setLabelText(QFileDialog::Accept, "Export");
        // Off unless asked for, so that the files existing readers take stay as they were.
        headerBox_ = new QCheckBox("Column titles as the first line", savePanel_.get());
        headerBox_->setObjectName("ExportHeaderBox");
        // On unless asked otherwise: the spreadsheet's own charts over the Schedule sheet.
        chartsBox_ = new QCheckBox("Charts sheet", savePanel_.get());
        chartsBox_->setObjectName("ExportChartsBox");
        chartsBox_->setChecked(true);
        if (auto* grid = qobject_cast<QGridLayout*>(savePanel_->layout())) {
            grid->addWidget(headerBox_, grid->rowCount(), 0, 1, grid->columnCount());
            grid->addWidget(chartsBox_, grid->rowCount(), 0, 1, grid->columnCount());
        }
        connect(savePanel_.get(), &QDialog::finished, this,
                [this](int result) { savePanelFinished(result); });
    }
    // The document's name ("Loan" for "Loan.amortiva"), without the title's modified-state mark.
    QString title = window()->property("documentName").toString();
    if (title.isEmpty())
        title = window()->windowTitle().remove(QStringLiteral("[*]"));
    // The suffix that says what the file holds: comma-separated values, plain text or a workbook.
    const bool workbook = format == code::MFxl;
    const QString suffix = format == code::MFec ? QStringLiteral("csv")
                           : workbook           ? QStringLiteral("xlsx")
                                                : QStringLiteral("txt");
    savePanel_->setDefaultSuffix(suffix);
    savePanel_->setNameFilters({format == code::MFec ? QStringLiteral("Comma delimited (*.csv)")
                                : workbook ? QStringLiteral("Workbook (*.xlsx)")
                                           : QStringLiteral("Tab delimited (*.txt)"),
                                QStringLiteral("All files (*)")});
    headerBox_->setVisible(!workbook);
    chartsBox_->setVisible(workbook);
    // In the document's folder, else where a file was last chosen.
    savePanel_->setDirectory(
        amortiva::dialogFolder(window()->property("documentFolder").toString()));
    savePanel_->selectFile(QStringLiteral("%1 schedule.%2").arg(title, suffix));
    savePanel_->show();
    savePanel_->raise();
}

// Answers the way the platform's save panel does, through the table's own queue.
void AmortizeTableView::savePanelFinished(int result) {
    const QStringList files = savePanel_->selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty()) {
        amortiva::PostMessage(this, Message(code::Cancel));
        return;
    }
    const QFileInfo chosen(files.first());
    amortiva::rememberDialogFolder(chosen.absolutePath());
    Message save(code::SAVE);
    save.AddRef("directory", chosen.absolutePath());
    save.AddString("name", chosen.fileName());
    save.AddBool("header", headerBox_ && headerBox_->isChecked());
    save.AddBool("charts", chartsBox_ && chartsBox_->isChecked());
    amortiva::PostMessage(this, std::move(save));
}

bool AmortizeTableView::ExportTable(std::uint32_t format, const Message& saveRequest) {
    QString directory, name;
    if (saveRequest.FindRef("directory", &directory) != Status::Ok ||
        saveRequest.FindString("name", &name) != Status::Ok || name.isEmpty())
        return false;
    const QString path = QDir(directory).filePath(name);
    // The entries may have changed while the panel was up.
    if (checkSchedule("Export", [this, format, saveRequest] {
            ExportTable(format, saveRequest);
        }) != ScheduleCheck::Current)
        return false;

    bool header = false;
    saveRequest.FindBool("header", &header);

    QString error;
    if (format == code::MFxl) {
        bool charts = true;
        saveRequest.FindBool("charts", &charts);
        const bool written = workbookWriter_ && workbookWriter_(path, charts, &error);
        if (!written)
            showExportError(path, error);
        return written;
    }
    const bool written = amortiva::writeFileSafely(
        path,
        [this, format, header](const amortiva::PieceWriter& write) {
            const amortiva::LineFormat lines = CurrentLineFormat(amortiva::separatorFor(format));
            if (header && !write(amortiva::headerLine(lines)))
                return false;
            return amortiva::writeScheduleLines(
                FullListCountItems(), [this](std::int32_t i) { return FullListItemAt(i); }, lines,
                write);
        },
        "text/plain", &error);
    if (!written) {
        showExportError(path, error);
        return false;
    }
    return true;
}

void AmortizeTableView::showExportError(const QString& path, const QString& reason) {
    auto* alert = new QMessageBox(QMessageBox::Warning, "Export",
                                  QStringLiteral("The schedule could not be exported to \"%1\".")
                                      .arg(QDir::toNativeSeparators(path)),
                                  QMessageBox::Ok, window());
    alert->setObjectName("ExportErrorAlert");
    alert->setInformativeText(reason);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
