// AmortizeTableView: the document window's schedule table. The 16 schedule columns on the column
// list view, the latch of expanded years that survives every refill, the right-click pop-up menu,
// column visibility and widths for the document, bulk expand/collapse, and the rows as delimited
// text for the clipboard and for export files chosen in a save panel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Handler.h"
#include "platform/Message.h"
#include "schedule/ScheduleDriver.h"
#include "schedule/ScheduleExport.h"
#include "table/ColumnListView.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QMenu;

namespace amortiva {

// The schedule driver's view of a latch message: one bool per year row, named by its latch key.
class MessageLatch final : public Latch {
public:
    explicit MessageLatch(Message& latch) : latch_(latch) {}
    bool find(const std::string& key, bool& expanded) const override;
    void add(const std::string& key, bool expanded) override;

private:
    Message& latch_;
};

// Gives `view` the schedule's columns (the 16 cells and the rate), each as wide as its widest
// figure, sorted as the schedule table sorts them.
void addScheduleColumns(ColumnListView& view);
} // namespace amortiva

class AmortizeTableView : public ColumnListView, public amortiva::Handler {
    Q_OBJECT
public:
    // Columns 3 to 15 can be hidden from the pop-up menu's "Schedule Column" submenu; column c
    // is item c - kFirstToggledColumn there.
    static constexpr int kFirstToggledColumn = 3;
    static constexpr int kToggledColumns = AmorTableItem::kColumns - kFirstToggledColumn;
    // After the 16 schedule columns, and fixed there: the annual rate in effect and the marks of
    // what changes at the row. It is no cell of the rows, and so no column of the lines export,
    // copy and printing write, nor of a document's column layout.
    static constexpr int kRateColumn = AmorTableItem::kColumns;

    // Bulk expand/collapse of year rows for the window's Expand, Collapse and Invert commands.
    enum ArrangeMode {
        kExpandAll = 1,
        kCollapseAll,
        kInvertAll,
        kExpandSelection,
        kCollapseSelection,
        kInvertSelection,
    };

    explicit AmortizeTableView(QWidget* parent = nullptr);
    ~AmortizeTableView() override;

    // Column toggles ('ASpn'..'ASeb'), 'SALL', the export requests 'MFec'/'MFet'/'MFxl', the save
    // panel's 'SAVE' and B_CANCEL. Anything else goes up the handler chain to the window.
    void MessageReceived(amortiva::Message& message) override;

    // --- The latch: a bool per year row, named latchKey(full-list index), true when expanded.
    // The window hands DriverLatch() to the row builder, which reads it and adds missing keys.
    const amortiva::Message& Latch() const { return latch_; }
    void SetLatch(const amortiva::Message& latch) { latch_ = latch; }
    amortiva::Latch& DriverLatch() { return driverLatch_; }
    // Rewrites `out` with the current state of every year row, and makes that the latch.
    void GetLatchArray(amortiva::Message& out);

    // Open or close the year row at `fullIndex`, updating its latch value (a key the latch lacks
    // is not added); `notify` posts 'LOmo' to the window. These hide the kit's Expand/Collapse so
    // that every change the program makes keeps the latch in step.
    void Expand(std::int32_t fullIndex, bool notify);
    void Collapse(std::int32_t fullIndex, bool notify);
    bool IsSuperItem(std::int32_t fullIndex) const;

    // Modes 1-3 visit full-list rows 0 to scheduleItemCount - 1; modes 4-6 the selected rows from
    // the last selected to the first. Payment rows are skipped; each change keeps the latch; then
    // one 'LOmo' goes to the window. False, and nothing done, for any other mode.
    bool Arrange(int mode, std::int32_t scheduleItemCount);

    // --- Columns. Bit c of a mask is column c; widths are indexed by column.
    // The display order of the 16 schedule columns, AmorTableItem::kColumns entries: the
    // "Rate" column stays after them. SetDisplayOrder refuses an order the kit refuses.
    void GetDisplayOrder(std::int32_t order[]) const;
    bool SetDisplayOrder(const std::int32_t order[]);
    // Toggles the column of a "Schedule Column" item and its mark; posts 'LOmo' to the window.
    void SetColVisibility(std::uint32_t code);
    // Shows columns 0..count-1 as the mask says and marks their items to match; posts nothing.
    void SetColVisibility(std::int32_t mask, std::int32_t count);
    std::int32_t GetColVisibility(std::int32_t count) const;
    // Widths as documents keep them. A column the user has not sized follows the font (CLVColumn)
    // and is kept as its standard width, the one it has had in documents from the start: a
    // standard width read back makes the column follow the font again, any other width is the
    // user's own and stays.
    void SetColumnsWidth(const float* widths, std::int32_t count);
    void GetColumnsWidth(float* widths, std::int32_t count) const;
    static float StandardWidth(std::int32_t column);

    // --- Rows as text.
    // The layout of the lines export, copy and printing write: the current display order and
    // visibility, with `separator` between fields.
    amortiva::LineFormat CurrentLineFormat(char separator) const;
    // The table is read-only.
    void Cut() {}
    void Paste() {}
    // The selected rows, lowest first, as tab-delimited "text/plain" on the clipboard. With no
    // row selected the clipboard is left alone.
    void Copy();
    // Writes every row of the full list, in the table's order, to the file named by the save
    // request's "directory" and "name": comma-delimited for 'MFec', tab-delimited otherwise,
    // headed by a line of column titles when the request's "header" is true.
    // The file is replaced only once it is completely written; on failure an alert names the
    // file and the reason, any earlier file stays as it was, and the result is false. While the
    // schedule is being computed the result is false too, and the file is written once it is.
    // For 'MFxl' the file is the workbook the window writes (SetWorkbookWriter), with its Charts
    // sheet when the request's "charts" is true.
    bool ExportTable(std::uint32_t format, const amortiva::Message& saveRequest);
    // Writes the workbook at `path`; false with the reason in `error`.
    using WorkbookWriter = std::function<bool(const QString& path, bool charts, QString* error)>;
    void SetWorkbookWriter(WorkbookWriter writer) { workbookWriter_ = std::move(writer); }

    // Asked before an export and a copy (with the command's name) whether the rows shown are
    // those of the document's present entries. Computing: they are being computed afresh, and
    // the given step runs (on this thread) once they are; Refused: after telling the user why.
    // Without a check, the rows are taken as they are.
    enum class ScheduleCheck { Current, Computing, Refused };
    using ScheduleCheckFunction =
        std::function<ScheduleCheck(const QString& command, std::function<void()> retry)>;
    void SetScheduleCheck(ScheduleCheckFunction check) { scheduleCheck_ = std::move(check); }

    QMenu* PopUpMenu() const { return popUp_; }
    QMenu* ColumnMenu() const { return columnMenu_; }
    std::uint32_t PendingExportFormat() const { return pendingFormat_; }

protected:
    bool event(QEvent* event) override {
        return handleEvent(event) || ColumnListView::event(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void SortingChanged() override;
    void DisplayOrderChanged(const std::int32_t* order) override;
    void ColumnWidthChanged(std::int32_t column, float width) override;
    void ExpanderToggled(std::int32_t fullIndex, bool expanded) override;

private:
    void addColumns();
    void buildPopUpMenu();
    QAction* addItem(QMenu* menu, const QString& label, std::uint32_t code, bool checkable = false);
    int columnItemIndex(std::uint32_t code) const;
    void setLatchValue(std::int32_t fullIndex, bool expanded);
    void notifyWindow();
    void requestExport(std::uint32_t format);
    void savePanelFinished(int result);
    void showExportError(const QString& path, const QString& reason);

    ScheduleCheck checkSchedule(const QString& command, std::function<void()> retry) const {
        return scheduleCheck_ ? scheduleCheck_(command, std::move(retry)) : ScheduleCheck::Current;
    }
    // Tells that the rows selected for a copy have been computed again.
    void noteRowsRecomputed();
    ScheduleCheckFunction scheduleCheck_;
    WorkbookWriter workbookWriter_;
    amortiva::Message latch_;
    amortiva::MessageLatch driverLatch_{latch_};
    // A window of its own, made on the first export and kept for the next (it remembers its
    // folder); the view deletes it.
    std::unique_ptr<QFileDialog> savePanel_;
    QCheckBox* headerBox_ = nullptr; // on the panel: a first line of column titles
    QCheckBox* chartsBox_ = nullptr; // on the panel, for a workbook: its Charts sheet
    std::uint32_t pendingFormat_ = 0;
    QMenu* popUp_ = nullptr;
    QMenu* columnMenu_ = nullptr;
    std::array<QAction*, kToggledColumns> columnItems_{};
};
