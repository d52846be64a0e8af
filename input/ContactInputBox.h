// The Lender and Borrower tabs: eight one-line fields for a name and address block and a
// multi-line note each. The loan document reads and writes every text through GetTabInfo under
// its four-character code; a committed change of a one-line field sends 'EFup' to the window,
// while the note sends nothing.
#pragma once

#include <QtWidgets/QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/Handler.h"

class QPlainTextEdit;

namespace amortiva {

class TextControl;

class ContactInputBox : public QWidget, public Handler {
    Q_OBJECT
public:
    // The buffer size the loan document passes to GetTabInfo.
    static constexpr std::size_t kTabInfoSize = 1024;

    // Reads (`read` true) the text of the field or note named by `code` into `buffer` of `size`
    // bytes, as UTF-8, terminated and cut to at most size - 1 bytes without splitting a
    // character; or writes the UTF-8 text in `buffer` (up to its terminator, at most `size`
    // bytes) into it, announcing nothing. A code this tab does not know: a read leaves an empty
    // text, a write does nothing. Returns `buffer`.
    char* GetTabInfo(std::uint32_t code, char* buffer, bool read, std::size_t size = kTabInfoSize);

    // The one-line field of a code; null for the note's code and for codes of other tabs.
    TextControl* field(std::uint32_t code) const;
    QPlainTextEdit* note() const { return m_note; }
    std::uint32_t noteCode() const { return m_noteCode; }

    // Every message goes up to the window.
    void MessageReceived(Message& message) override;

protected:
    struct FieldSpec {
        const char* label;
        const char* name;
        std::uint32_t code;
        int row;
        int column;  // 0, or 1 for the right half of a row
        bool wide;   // spans the whole row
        int divider; // layout units
        int textWidth;
    };
    ContactInputBox(const QString& name, const std::array<FieldSpec, 8>& fields,
                    const char* noteName, std::uint32_t noteCode, QWidget* parent);

    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }
    // Gives each field of a code its tooltip, and the note its own.
    void describe(std::initializer_list<std::pair<std::uint32_t, const char*>> descriptions,
                  const char* note);

private:
    std::array<TextControl*, 8> m_fields{};
    std::array<std::uint32_t, 8> m_codes{};
    QPlainTextEdit* m_note;
    std::uint32_t m_noteCode;
};

class LenderInputBox : public ContactInputBox {
    Q_OBJECT
public:
    explicit LenderInputBox(const QString& name = QStringLiteral("Lender"),
                            QWidget* parent = nullptr);
};

class BorrowerInputBox : public ContactInputBox {
    Q_OBJECT
public:
    explicit BorrowerInputBox(const QString& name = QStringLiteral("Borrower"),
                              QWidget* parent = nullptr);
};

// The first at most size - 1 bytes of `text` that end on a whole UTF-8 character, copied into
// `buffer` and terminated; returns the bytes copied. Nothing is written when size is 0.
std::size_t copyUtf8Cut(const QByteArray& text, char* buffer, std::size_t size);

} // namespace amortiva
