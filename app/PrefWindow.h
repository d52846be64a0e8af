// The preferences window: an outline of four groups and eight panels on the left, the box of the
// selected panel under the panel's name on the right, and four buttons along the bottom.
// "Input Settings" holds the settings a new document starts with, "Styling" the schedule table's
// font, "Schedule Fields" whether its and the summary's amounts show thousands separators; the
// other panels have nothing to set yet. "Save" stores what the panels show and closes, "Cancel"
// closes without storing, "Revert Panel" puts the shown panel back to what is stored, "Factory
// Settings" puts every panel to the program's own settings (stored only on "Save").
#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <cstdint>

#include "codes/CommandCodes.h"
#include "platform/Handler.h"
#include "window/Preferences.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace amortiva {

// The window's own command codes: one per panel, one per button.
namespace pref {
inline constexpr std::uint32_t PRas = fourCC("PRas"); // "Styling"
inline constexpr std::uint32_t PRro = fourCC("PRro"); // "Rounding"
inline constexpr std::uint32_t PRse = fourCC("PRse"); // "Input Settings"
inline constexpr std::uint32_t PRdt = fourCC("PRdt"); // "Default Tab"
inline constexpr std::uint32_t PRdl = fourCC("PRdl"); // "Default Lender"
inline constexpr std::uint32_t PRsf = fourCC("PRsf"); // "Schedule Fields"
inline constexpr std::uint32_t PRrs = fourCC("PRrs"); // "Output Settings"
inline constexpr std::uint32_t PRrd = fourCC("PRrd"); // "Report Data"
inline constexpr std::uint32_t PRbf = fourCC("PRbf"); // "Factory Settings"
inline constexpr std::uint32_t PRbr = fourCC("PRbr"); // "Revert Panel"
inline constexpr std::uint32_t PRbc = fourCC("PRbc"); // "Cancel"
inline constexpr std::uint32_t PRbs = fourCC("PRbs"); // "Save"
} // namespace pref

// The preferences window's frame for the frame of the window that asked: 490 by 275, its top
// left corner 110 right of and 50 below the asking window's.
QRect prefWindowFrame(const QRect& askingFrame);

// The outline of panels. Picking a panel item posts its code to the window; a group item or an
// empty selection does nothing.
class PrefOutlineListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit PrefOutlineListView(QWidget* parent);

    // The item of a group or panel label; null when there is none.
    QTreeWidgetItem* item(const QString& label) const;

    void SelectionChanged();
};

class PrefWindow : public QWidget, public Handler {
    Q_OBJECT
public:
    // A window at `frame`, modal to the application, not resizable, a window of `parent`'s
    // (the window that asked); shows itself and deletes itself when closed.
    PrefWindow(const QRect& frame, const QString& title, QWidget* parent = nullptr);

    void MessageReceived(Message& message) override;

    void SetPrefAppStyling();
    void SetPrefRounding();
    void SetPrefInput();
    void SetPrefDefaultTab();
    void SetPrefDefaultLender();
    void SetPrefScheduleFields();
    void SetPrefReportLayout();
    void SetPrefReportData();

    PrefOutlineListView* outline() const { return list_; }
    QGroupBox* panelBox() const { return box_; }
    // The panel shown (its code) and its page.
    std::uint32_t currentPanel() const { return panel_; }
    QWidget* currentPage() const;
    // The preferences as the panels show them.
    Preferences shownPreferences() const;

protected:
    bool event(QEvent* e) override;
    // Escape cancels, as in any dialog.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showPanel(std::uint32_t code);
    // Shows `p` in the controls of `panel`, or of every panel for 0.
    void showPreferences(const Preferences& p, std::uint32_t panel);
    void save();
    // The list of panels in its frame, and the row of buttons under the panels.
    QWidget* panelList();
    QHBoxLayout* buttonRow();
    QWidget* inputSettingsPage();
    QWidget* stylingPage();
    QWidget* scheduleFieldsPage();
    QWidget* emptyPage();

    Preferences stored_;
    std::uint32_t panel_ = pref::PRas;
    QStackedWidget* pages_ = nullptr;
    QComboBox* method_ = nullptr;
    QComboBox* compounding_ = nullptr;
    QComboBox* paymentFrequency_ = nullptr;
    QComboBox* basis_ = nullptr;
    QCheckBox* autoCalculate_ = nullptr;
    QCheckBox* standardFont_ = nullptr;
    QFontComboBox* fontFamily_ = nullptr;
    QSpinBox* fontSize_ = nullptr;
    QCheckBox* separators_ = nullptr;

    PrefOutlineListView* list_ = nullptr;
    QPushButton* factoryButton_ = nullptr;
    QPushButton* revertButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QGroupBox* box_ = nullptr;
    QWidget* backView_ = nullptr;
};

} // namespace amortiva
