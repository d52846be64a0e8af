// The loan document: the fields of one flattened message that hold a document window's loan,
// settings, entry state, frame, tab, column layout, expanded years, page settings and the Lender
// and Borrower texts; reading it back with every field's type checked; and the file itself,
// written so that an earlier version stays intact until the new one is complete.
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentState.h"
#include "platform/Message.h"

namespace amortiva {

inline constexpr float kLoanFileSchema = 0.7f;
inline constexpr const char* kLoanDocumentType = "application/x-vnd.brightfen.amortiva-document";
// The suffix the save panel proposes.
inline constexpr const char* kLoanDocumentSuffix = "amortiva";

// The Borrower and Lender text codes, in the order a document stores them.
extern const std::array<const char*, 9> kBorrowerKeys;
extern const std::array<const char*, 9> kLenderKeys;

// What a document holds besides the DocumentState.
struct DocumentLayout {
    std::int32_t tabSelection = 0;
    std::optional<Message> printConfig;
    // The window's own geometry (without the frame the window manager adds), as it is when the
    // window is not maximized; and whether it is maximized.
    std::optional<QRectF> frame;
    bool maximized = false;
    std::optional<std::array<std::int32_t, 16>> columnOrder;
    std::optional<std::array<float, 16>> columnWidths;
    std::optional<std::int32_t> columnMask;
    // By key ("BNam" ... "LNot"); texts are UTF-8.
    std::vector<std::pair<std::string, std::string>> texts;
    Message latch{0};
};

// The document message of a window's state and layout.
Message documentMessage(const DocumentState& state, const DocumentLayout& layout);

// The values a document restores. A field that is missing keeps the value of a new document.
struct LoanDocument {
    float schema = 0;
    double pv = 0, rate = 0, payment = 0, fv = 0, pointsPaid = 0, otherCharges = 0;
    std::int32_t perYear = 12, compoundPerYear = 12, totalPayPeriods = 0;
    std::int32_t loanStart = 0, paymentStart = 0; // Julian day numbers; 0: keep the window's
    std::int32_t dayCountBasis = 365, computeMethod = 0, prePaidIntDays = 0;
    std::uint32_t calculateFlag = 0x1F4;
    std::int8_t sfFlag = 59;
    bool autoCalculate = false, tableCalculate = true;
    std::optional<std::int32_t> solveFlag;
    PaymentPlan payments; // "Regular" and fixed when the document has no plan fields
    RatePlan rates;
    AnalysisPlan analysis;   // None and a new document's entries when the document has none
    RoundingPolicy rounding; // "Exact" when the document has no rounding fields
    DocumentLayout layout;
};

// Reads `message` into `out`. False, with the reason in `why`, when a field has the wrong type or
// a value no document of this program holds (a date outside the years 1 to 9999, a count that is
// negative); `out` is then unusable.
bool parseDocument(const Message& message, LoanDocument& out, std::string* why = nullptr);

// Restores the loan and the window's settings from a parsed document, as the window does before
// it replays the settings through its menus: the stored terms, solved once for the stored
// unknown alone, the entry state and the calculation switches.
void applyDocument(const LoanDocument& document, DocumentState& state);
// The solve flag a document stores: "SolveFlag", or "SFflag" when that is missing.
std::int32_t storedSolveFlag(const LoanDocument& document);

// The message that saves `state` over the document `stored` it was read from, with the `layout`
// read from it: whatever `stored` holds that the state does not set stays as it was, its page
// settings untouched and the fields this program does not know among it. An old document's
// column fields, which were never in effect, are dropped.
Message resavedDocumentMessage(const DocumentState& state, DocumentLayout layout,
                               const Message& stored);

// Page settings from a document, reduced to what cannot redirect printing: numbers, flags and
// rectangles (paper, orientation, margins); strings, file references and data are dropped.
Message safePageSettings(const Message& stored);

// Writes `message` flattened to `path` through a temporary file that replaces the old one only
// when complete, and marks the file with the document type where the file system allows it.
bool writeDocumentFile(const QString& path, const Message& message, QString* error);
// Reads and unflattens the document at `path`. False, with the reason, for a file that cannot be
// read, is larger than any document, or is not a flattened message.
bool readDocumentFile(const QString& path, Message& message, QString* error);

} // namespace amortiva
