// Saving and opening the document of a window, and the save panel.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <utility>

#include "codes/CommandCodes.h"
#include "document/LoanDocumentFile.h"
#include "document/LoanWorkbook.h"
#include "input/ContactInputBox.h"
#include "input/InputTabView.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/TextControl.h"
#include "platform/DialogFolder.h"
#include "table/AmortizeTableView.h"
#include "table/ScheduleModel.h"
#include "window/AmortivaWindow.h"
#include "window/ApplicationShell.h"
#include "window/Preferences.h"

using amortiva::DocumentState;
using amortiva::Message;
namespace code = amortiva::code;

namespace {

amortiva::ContactInputBox* contactBox(amortiva::InputTabView* tabs, const char* key) {
    return key[0] == 'B' ? static_cast<amortiva::ContactInputBox*>(tabs->borrowerBox())
                         : static_cast<amortiva::ContactInputBox*>(tabs->lenderBox());
}

// A text of the Borrower or Lender tab that was cut to fit the document, and where, as the
// alert tells it.
struct CutText {
    const char* key;
    QString where;
};
using ContactTexts = std::vector<std::pair<std::string, std::string>>;

// Takes the Borrower and Lender texts into `texts` as a document keeps them: at most
// kTabInfoSize - 1 bytes of each, a longer one cut at a character boundary. Returns the cut ones.
std::vector<CutText> takeContactTexts(amortiva::InputTabView* tabs, ContactTexts& texts) {
    std::vector<CutText> cut;
    for (const auto* keys : {&amortiva::kBorrowerKeys, &amortiva::kLenderKeys})
        for (const char* key : *keys) {
            amortiva::ContactInputBox* box = contactBox(tabs, key);
            const std::uint32_t c = amortiva::fourCC(std::string_view(key));
            char buffer[amortiva::ContactInputBox::kTabInfoSize];
            box->GetTabInfo(c, buffer, true);
            texts.emplace_back(key, buffer);
            const amortiva::TextControl* field = box->field(c);
            const QString full = field ? field->Text() : box->note()->toPlainText();
            if (full.toUtf8().size() >= qsizetype(sizeof buffer)) {
                const QString kept = QString::fromUtf8(buffer);
                QString label = field ? field->Label() : QStringLiteral("Notes");
                if (label.endsWith(u':'))
                    label.chop(1);
                cut.push_back({key, QStringLiteral("%1 %2, after \"…%3\" (character %4 of %5)")
                                        .arg(key[0] == 'B' ? QStringLiteral("Borrower")
                                                           : QStringLiteral("Lender"),
                                             label, kept.right(20))
                                        .arg(kept.size())
                                        .arg(full.size())});
            }
        }
    return cut;
}

// Shows in each field whose text was cut what the document kept of it; returns where they were
// cut.
QStringList showKeptTexts(amortiva::InputTabView* tabs, const std::vector<CutText>& cut,
                          const ContactTexts& texts) {
    QStringList places;
    for (const CutText& t : cut) {
        places << t.where;
        for (const auto& [key, text] : texts)
            if (key == t.key) {
                std::string copy = text;
                contactBox(tabs, t.key)
                    ->GetTabInfo(amortiva::fourCC(std::string_view(t.key)), copy.data(), false,
                                 copy.size() + 1);
            }
    }
    return places;
}

} // namespace

bool AmortivaWindow::writeWorkbook(const QString& path, bool charts, QString* error) {
    amortiva::LoanWorkbookRequest request;
    request.columns = table_->CurrentLineFormat(',');
    const auto* model = qobject_cast<amortiva::ScheduleModel*>(table_->model());
    request.grouped = model && model->groupThousands();
    request.charts = charts;
    // The table's order, which a sort changes within each level.
    std::vector<std::int32_t> order;
    const std::int32_t count = table_->FullListCountItems();
    order.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i)
        if (const AmorTableItem* row = table_->FullListItemAt(i))
            order.push_back(std::int32_t(row - scheduleRows_.data()));
    request.order = &order;
    takeContactTexts(tabView_, request.texts);
    const amortiva::WorkbookSchedule schedule{scheduleLoan_, scheduleSummary_, scheduleRows_,
                                              scheduleValues_, scheduleRates_};
    return amortiva::writeLoanWorkbook(path, doc_, schedule, request, CDate(), error);
}

QString AmortivaWindow::DocumentPath() const {
    if (saveMessage_.what != code::SAVE)
        return fileRef_;
    QString directory, name;
    saveMessage_.FindRef("directory", &directory);
    saveMessage_.FindString("name", &name);
    return QDir(directory).filePath(name);
}

bool AmortivaWindow::SaveLoan(const Message& request) {
    QString path;
    if (request.what == code::SAVE) {
        QString directory, name;
        request.FindRef("directory", &directory);
        request.FindString("name", &name);
        path = QDir(directory).filePath(name);
    } else {
        path = fileRef_;
    }
    if (path.isEmpty()) {
        showSavePanel();
        return false;
    }

    amortiva::DocumentLayout layout = documentLayout();
    const std::vector<CutText> cut = takeContactTexts(tabView_, layout.texts);
    QString error;
    if (!amortiva::writeDocumentFile(path, amortiva::documentMessage(doc_, layout), &error)) {
        // The document stays modified and open; the earlier file, if any, is untouched.
        showAlert(QStringLiteral("SaveErrorAlert"),
                  tr("The document could not be saved to \"%1\": %2").arg(path, error));
        return false;
    }
    fileName_ = QFileInfo(path).fileName();
    setDocumentTitle(fileName_);
    SetLoanModified(false);
    // Saved once, the document has a file that "Save" writes to.
    updateSaveItem();
    amortiva::addRecentDocument(path);
    if (!cut.empty())
        showAlert(QStringLiteral("TextCutAlert"),
                  tr("A document keeps at most %1 bytes of each text. \"%2\" was saved with "
                     "these texts cut, and they now show what was kept:\n%3")
                      .arg(amortiva::ContactInputBox::kTabInfoSize - 1)
                      .arg(fileName_, showKeptTexts(tabView_, cut, layout.texts).join(u'\n')));
    return true;
}

amortiva::DocumentLayout AmortivaWindow::documentLayout() const {
    amortiva::DocumentLayout layout;
    layout.tabSelection = tabView_->currentIndex();
    layout.printConfig = printConfig_;
    // The window's own geometry: restoring it with setGeometry puts the window back exactly,
    // where the outer frame would grow by the window manager's decoration on every round trip.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    layout.frame = QRectF(normal);
    layout.maximized = isMaximized();
    std::array<std::int32_t, 16> order{};
    table_->GetDisplayOrder(order.data());
    std::array<float, 16> widths{};
    table_->GetColumnsWidth(widths.data(), 16);
    layout.columnOrder = order;
    layout.columnWidths = widths;
    layout.columnMask = table_->GetColVisibility(16);
    table_->GetLatchArray(layout.latch);
    return layout;
}

void AmortivaWindow::quitAfterSaveStep() {
    if (!quitAfterSave_)
        return;
    amortiva::ApplicationShell* shell = amortiva::ApplicationShell::instance();
    const bool quitting = shell && shell->IsQuitInProgress();
    Quit();
    if (quitting)
        amortiva::PostMessage(QCoreApplication::instance(), Message(code::QuitRequested));
}

void AmortivaWindow::showSavePanel() {
    if (!savePanel_) {
        // Shown without modality, so the document stays usable while it is up.
        savePanel_ = new QFileDialog(this, tr("Save"));
        savePanel_->setWindowModality(Qt::NonModal);
        savePanel_->setObjectName(QStringLiteral("SavePanel"));
        savePanel_->setOption(QFileDialog::DontUseNativeDialog);
        savePanel_->setAcceptMode(QFileDialog::AcceptSave);
        savePanel_->setFileMode(QFileDialog::AnyFile);
        savePanel_->setDefaultSuffix(QString::fromLatin1(amortiva::kLoanDocumentSuffix));
        savePanel_->setNameFilters({tr("Loan documents (*.amortiva)"), tr("All files (*)")});
        connect(savePanel_, &QFileDialog::finished, this, [this](int result) {
            if (result != QDialog::Accepted || savePanel_->selectedFiles().isEmpty()) {
                amortiva::PostMessage(this, Message(code::Cancel));
                return;
            }
            const QFileInfo chosen(savePanel_->selectedFiles().first());
            amortiva::rememberDialogFolder(chosen.absolutePath());
            Message save(code::SAVE);
            save.AddRef("directory", chosen.absolutePath());
            save.AddString("name", chosen.fileName());
            amortiva::PostMessage(this, save);
        });
    }
    QString name = documentTitle_;
    if (!name.endsWith(QLatin1String(".amortiva")))
        name += QLatin1String(".amortiva");
    // The panel opens in the folder of the document's file, else where a file was last chosen.
    savePanel_->setDirectory(amortiva::dialogFolder(DocumentFolder()));
    savePanel_->selectFile(name);
    savePanel_->show();
    savePanel_->raise();
}

std::optional<QRect> AmortivaWindow::keptOnScreen(const QRect& frame) const {
    if (!frame.isValid())
        return std::nullopt;
    // The screen that shows most of the window; none when it is on no screen at all.
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = frame.intersected(s->availableGeometry());
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (!best)
        return std::nullopt;
    // Wholly on that screen, with the decoration the platform puts around it where that is
    // known: no larger than the screen, moved in from any edge it crosses.
    QMargins decoration;
    if (const QWindow* handle = windowHandle())
        decoration = handle->frameMargins();
    const QRect avail = best->availableGeometry().marginsRemoved(decoration);
    const QSize least = minimumSize().expandedTo(minimumSizeHint());
    QRect kept(frame.topLeft(), frame.size().boundedTo(avail.size()).expandedTo(least));
    kept.moveLeft(std::clamp(kept.left(), avail.left(),
                             std::max(avail.left(), avail.right() + 1 - kept.width())));
    kept.moveTop(std::clamp(kept.top(), avail.top(),
                            std::max(avail.top(), avail.bottom() + 1 - kept.height())));
    return kept;
}

void AmortivaWindow::OpenLoan(const QString& path) {
    if (path.isEmpty())
        return;
    fileName_ = QFileInfo(path).fileName();
    opening_ = true;

    Message document(0);
    amortiva::LoanDocument stored;
    QString error;
    std::string why;
    if (!amortiva::readDocumentFile(path, document, &error) ||
        !amortiva::parseDocument(document, stored, &why)) {
        showDamagedFile(path, error.isEmpty() ? QString::fromStdString(why) : error);
        return;
    }

    printConfig_ = stored.layout.printConfig ? *stored.layout.printConfig : Message(0);
    loanBox_->SetTabValues(document);
    if (stored.layout.tabSelection >= 0 && stored.layout.tabSelection < tabView_->count())
        tabView_->setCurrentIndex(stored.layout.tabSelection);

    amortiva::applyDocument(stored, doc_);
    showPlans();
    // A stored amount that is no number was refused as an entry and shows as the 0 it became.
    for (const auto& [field, value] : {std::pair{loanBox_->loanBalance(), stored.pv},
                                       std::pair{loanBox_->annualRate(), stored.rate},
                                       std::pair{loanBox_->periodicPayment(), stored.payment},
                                       std::pair{loanBox_->endingBalance(), stored.fv},
                                       std::pair{loanBox_->pointsPaid(), stored.pointsPaid},
                                       std::pair{loanBox_->otherCharges(), stored.otherCharges}})
        if (!std::isfinite(value))
            field->SetValue(0);
    // The Loan tab marks the unknown the loan solves for. Moving the mark off the payment makes
    // its field send its text as an entry; that entry is ignored while the document is read
    // (numberEntry), as the loan already holds the stored payment to the last digit.
    if (std::uint32_t(doc_.loan.unknown()) != ::loan::kSolvePayment) {
        loanBox_->SetSolveFor(59, false);
        loanBox_->SetSolveFor(std::uint32_t(doc_.loan.SFlag), true);
    }
    loanBox_->SetAutoCalculate(doc_.AutoCalculate);
    autoCalcItem_->setChecked(doc_.AutoCalculate);
    tableCalcItem_->setChecked(doc_.TableCalculate);
    showStoredLayout(stored);

    UpdateStatusBar();
    updateEntryState();
    showOpenedResults();
    setDocumentTitle(fileName_);
    fileRef_ = path;
    amortiva::addRecentDocument(path);
    amortiva::PostMessage(this, Message(code::OLco));
}

void AmortivaWindow::showDamagedFile(const QString& path, const QString& error) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, fileName_,
                        QStringLiteral("This loan file is damaged!"), QMessageBox::Ok, this);
    // With several files opened at once, the alert tells which one and what is wrong.
    alert->setInformativeText(
        QStringLiteral("\"%1\" cannot be read: %2.")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), error));
    alert->setObjectName(QStringLiteral("DamagedFileAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    // A new document titled with the file's name; the file is not adopted as the place to
    // save to, so a later Save cannot overwrite what the user opened.
    MoveToCascadePosition(false);
    UpdateStatusBar();
    setDocumentTitle(fileName_);
    amortiva::PostMessage(this, Message(code::OLco));
}

void AmortivaWindow::showStoredLayout(const amortiva::LoanDocument& stored) {
    bool placed = false;
    if (stored.layout.frame) {
        // The platform window, so that its decoration is known where the platform tells it. A
        // window that opens maximized is made when shown, so that its normal geometry is kept.
        if (!stored.layout.maximized)
            winId();
        if (const auto frame = keptOnScreen(stored.layout.frame->toRect())) {
            setGeometry(*frame);
            placed = true;
        }
    }
    if (!placed)
        MoveToCascadePosition(false);
    if (stored.layout.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    if (stored.schema > 0.6f) {
        if (stored.layout.columnOrder)
            table_->SetDisplayOrder(stored.layout.columnOrder->data());
        if (stored.layout.columnWidths)
            table_->SetColumnsWidth(stored.layout.columnWidths->data(), 16);
        if (stored.layout.columnMask)
            table_->SetColVisibility(*stored.layout.columnMask, 16);
    }
    for (const auto& [key, text] : stored.layout.texts) {
        std::string copy = text;
        copy.resize(
            std::min<std::size_t>(copy.size(), amortiva::ContactInputBox::kTabInfoSize - 1));
        contactBox(tabView_, key.c_str())
            ->GetTabInfo(amortiva::fourCC(std::string_view(key)), copy.data(), false,
                         copy.size() + 1);
    }
    table_->SetLatch(stored.layout.latch);
}

void AmortivaWindow::showOpenedResults() {
    // The document shows the figures of its loan, Auto Calculate on or off; a loan whose entries
    // cannot be calculated shows none (its unknown "Unknown", a blank summary) under the note.
    if (calculable()) {
        Amortize(doc_.TableCalculate);
        return;
    }
    doc_.setOpenedUncalculated(true);
    loanBox_->SetSolveFor(std::uint32_t(doc_.loan.SFlag), true);
    amortiva::SummaryFigures none;
    none.amountKnown = none.ratesKnown = none.scheduleKnown = false;
    loanBox_->SetInfoText(none);
    showSummary();
    showWhetherResultsAreCurrent();
}

bool AmortivaWindow::HasSaveDestination() const {
    return saveMessage_.what == code::SAVE || !fileRef_.isEmpty();
}

void AmortivaWindow::SetLoanModified(bool modified) {
    doc_.setModified(modified);
}

void AmortivaWindow::showDocumentState(DocumentState::StateChange change) {
    // The schedule's and the results' states are shown as the window brings its figures up to
    // date (showWhetherResultsAreCurrent), with more than the state itself to tell.
    if (change == DocumentState::StateChange::Modified) {
        setWindowModified(doc_.modified());
        updateSaveItem();
    }
}

void AmortivaWindow::updateSaveItem() {
    saveItem_->setEnabled(!HasSaveDestination() || doc_.modified());
}

void AmortivaWindow::setDocumentTitle(const QString& name) {
    documentTitle_ = name;
    setProperty("documentTitle", name);
    // "[*]" is where the title shows the modified state; one in the name itself is doubled.
    QString title = name;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title + QLatin1String("[*]"));
}

bool AmortivaWindow::QuitRequested() {
    // An entry still being typed is a change like any other: closing asks about it.
    if (!closing_)
        commitTypedEntry();
    if (!doc_.modified())
        return true;
    // One question per window: asking to close again while it is up brings it forward, with the
    // document it asks about.
    if (savePrompt_) {
        showWithPrompt();
        return false;
    }
    // Ask without blocking: the document stays usable while the question is up.
    const QString text =
        QStringLiteral("Save changes to \"%1\" before closing?").arg(documentTitle_);
    auto* prompt =
        new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::NoButton, this);
    savePrompt_ = prompt;
    prompt->setObjectName(QStringLiteral("SavePrompt"));
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setWindowModality(Qt::NonModal);
    QAbstractButton* dontSave =
        prompt->addButton(QStringLiteral("Don't save"), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = prompt->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QAbstractButton* save = prompt->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    prompt->setDefaultButton(qobject_cast<QPushButton*>(save));
    connect(prompt, &QMessageBox::buttonClicked, this,
            [this, dontSave, cancel, save](QAbstractButton* clicked) {
                amortiva::ApplicationShell* shell = amortiva::ApplicationShell::instance();
                if (clicked == dontSave) {
                    const bool quitting = shell && shell->IsQuitInProgress();
                    Quit();
                    if (quitting)
                        amortiva::PostMessage(QCoreApplication::instance(),
                                              Message(code::QuitRequested));
                } else if (clicked == cancel) {
                    if (shell)
                        shell->CancelQuitProcess();
                } else if (clicked == save) {
                    // A document that has a file, from opening or from Save As, saves to it.
                    quitAfterSave_ = true;
                    amortiva::PostMessage(this,
                                          Message(HasSaveDestination() ? code::MFsv : code::MFsa));
                }
            });
    showWithPrompt();
    return false;
}

void AmortivaWindow::showWithPrompt() {
    // A quit asks the windows in turn, whichever is in front: each question comes over the
    // document it is about.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    savePrompt_->show();
    savePrompt_->raise();
    savePrompt_->activateWindow();
}
