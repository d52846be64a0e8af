// Fuzz target: arbitrary bytes opened as a loan document, the way the window and amortiva-cli
// open one: unflattened, checked field by field, restored into a document and amortized.
#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>

#include "document/LoanDocumentFile.h"
#include "platform/Message.h"
#include "schedule/ScheduleDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace amortiva;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Message message(0);
    if (Message::Unflatten(bytes, message) != Status::Ok)
        return 0;
    LoanDocument stored;
    if (!parseDocument(message, stored))
        return 0;
    DocumentState doc(CDate(1, 15, 2024));
    applyDocument(stored, doc);
    for (std::uint32_t c : doc.settingCodes())
        doc.applyChoice(c);
    // A stored term far beyond any schedule is refused without building it.
    MemoryLatch latch;
    if (doc.canCalculate())
        doc.amortize(true, latch);
    return 0;
}
