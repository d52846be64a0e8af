// The Lender and Borrower tabs: their field tables, arrangement and text transfer.
#include "input/ContactInputBox.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cstring>
#include <limits>

#include "input/InputCodes.h"
#include "input/Metrics.h"
#include "input/TextControl.h"

namespace amortiva {

namespace {

constexpr int kWide = 245, kHalf = 95, kRightHalf = 117;

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

std::size_t copyUtf8Cut(const QByteArray& text, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return 0;
    std::size_t length = std::size_t(text.size());
    if (length > size - 1) {
        length = size - 1;
        // The first byte left out must begin a character, or the last one kept is split.
        while (length > 0 && isContinuationByte(text[qsizetype(length)]))
            --length;
    }
    std::memcpy(buffer, text.constData(), length);
    buffer[length] = '\0';
    return length;
}

ContactInputBox::ContactInputBox(const QString& name, const std::array<FieldSpec, 8>& fields,
                                 const char* noteName, std::uint32_t noteCode, QWidget* parent)
    : QWidget(parent), Handler(this), m_noteCode(noteCode) {
    setObjectName(name);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(layoutUnits(this, 10));
    QList<TextControl*> leftColumn, rightColumn;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& spec = fields[i];
        auto* control =
            new TextControl(QString::fromLatin1(spec.name), QString::fromLatin1(spec.label),
                            QString(), Message(code::EFup), this);
        control->SetDivider(spec.divider);
        control->SetTextWidth(spec.textWidth);
        control->SetAlignment(Qt::AlignRight, Qt::AlignLeft);
        control->TextView()->setMaxLength(std::numeric_limits<int>::max());
        grid->addWidget(control, spec.row, spec.column, 1, spec.wide ? 2 : 1);
        (spec.column == 0 ? leftColumn : rightColumn).append(control);
        m_fields[i] = control;
        m_codes[i] = spec.code;
    }
    alignDividers(leftColumn);
    alignDividers(rightColumn);
    grid->setRowStretch(grid->rowCount(), 1);

    auto* noteLabel = new QLabel(QStringLiteral("Note:"), this);
    noteLabel->setObjectName(QString::fromLatin1(noteName) + QStringLiteral("Label"));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QString::fromLatin1(noteName));
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setMinimumWidth(layoutUnits(this, 200));
    noteLabel->setBuddy(m_note);
    // A typed note is a change to the document like any other field's, so closing asks first.
    connect(m_note, &QPlainTextEdit::textChanged, this,
            [this] { PostMessage(this, Message(code::EFup)); });

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 10), layoutUnits(this, 10),
                             layoutUnits(this, 4));
    root->setSpacing(layoutUnits(this, 10));
    root->addLayout(grid);
    root->addWidget(noteLabel, 0, Qt::AlignTop);
    root->addWidget(m_note, 1);
}

TextControl* ContactInputBox::field(std::uint32_t code) const {
    for (std::size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i] == code)
            return m_fields[i];
    return nullptr;
}

char* ContactInputBox::GetTabInfo(std::uint32_t code, char* buffer, bool read, std::size_t size) {
    if (!buffer || size == 0)
        return buffer;
    TextControl* control = field(code);
    const bool isNote = code == m_noteCode;
    if (read) {
        buffer[0] = '\0';
        if (control)
            copyUtf8Cut(control->Text().toUtf8(), buffer, size);
        else if (isNote)
            copyUtf8Cut(m_note->toPlainText().toUtf8(), buffer, size);
        return buffer;
    }
    const QString text = QString::fromUtf8(buffer, qsizetype(strnlen(buffer, size)));
    if (control)
        control->SetText(text);
    else if (isNote) {
        const QSignalBlocker quiet(m_note);
        m_note->setPlainText(text);
    }
    return buffer;
}

void ContactInputBox::describe(
    std::initializer_list<std::pair<std::uint32_t, const char*>> descriptions, const char* note) {
    for (const auto& [code, description] : descriptions)
        if (TextControl* control = field(code))
            control->SetDescription(QString::fromUtf8(description));
    m_note->setToolTip(QString::fromUtf8(note) +
                       QStringLiteral(" At most %1 bytes are kept.").arg(kTabInfoSize - 1));
}

void ContactInputBox::MessageReceived(Message& message) {
    Handler::MessageReceived(message);
}

LenderInputBox::LenderInputBox(const QString& name, QWidget* parent)
    : ContactInputBox(name,
                      {{{"Bank:", "LCompany", code::LCom, 0, 0, true, 45, kWide},
                        {"Address:", "LAddress", code::LAdd, 1, 0, true, 45, kWide},
                        {"City:", "LCity", code::LCit, 2, 0, true, 45, kWide},
                        {"State:", "LState", code::LSta, 3, 0, false, 45, kHalf},
                        {"Zip:", "LZip", code::LZip, 3, 1, false, 23, kRightHalf},
                        {"Phone:", "LPhone", code::LPho, 4, 0, false, 45, kHalf},
                        {"Fax:", "LFax", code::LFax, 4, 1, false, 23, kRightHalf},
                        {"Branch:", "LBranch", code::LBra, 5, 0, true, 45, kWide}}},
                      "LNote", code::LNot, parent) {
    describe({{code::LCom, "The lending bank or company, as text."},
              {code::LAdd, "The lender's street address, as text."},
              {code::LCit, "The lender's city, as text."},
              {code::LSta, "The lender's state or region, as text."},
              {code::LZip, "The lender's postal code, as text."},
              {code::LPho, "The lender's telephone number, as text."},
              {code::LFax, "The lender's fax number, as text."},
              {code::LBra, "The lender's branch that handles the loan, as text."}},
             "Notes on the lender, kept with the document.");
}

BorrowerInputBox::BorrowerInputBox(const QString& name, QWidget* parent)
    : ContactInputBox(name,
                      {{{"Name:", "BName", code::BNam, 0, 0, true, 45, kWide},
                        {"Address:", "BAddress", code::BAdd, 1, 0, true, 45, kWide},
                        {"City:", "BCity", code::BCit, 2, 0, true, 45, kWide},
                        {"State:", "BState", code::BSta, 3, 0, false, 45, kHalf},
                        {"Zip:", "BZip", code::BZip, 3, 1, false, 23, kRightHalf},
                        {"Phone:", "BPhone", code::BPho, 4, 0, false, 45, kHalf},
                        {"Fax:", "BFax", code::BFax, 4, 1, false, 23, kRightHalf},
                        {"Account:", "BAccount", code::BAcc, 5, 0, true, 45, kWide}}},
                      "BNote", code::BNot, parent) {
    describe({{code::BNam, "The borrower's name, as text."},
              {code::BAdd, "The borrower's street address, as text."},
              {code::BCit, "The borrower's city, as text."},
              {code::BSta, "The borrower's state or region, as text."},
              {code::BZip, "The borrower's postal code, as text."},
              {code::BPho, "The borrower's telephone number, as text."},
              {code::BFax, "The borrower's fax number, as text."},
              {code::BAcc, "The borrower's account number with the lender, as text."}},
             "Notes on the borrower, kept with the document.");
}

} // namespace amortiva
