// libFuzzer entry point for Message::Unflatten. Any input must either be refused with the output
// untouched, or read into a message that flattens back to exactly the same bytes and survives a
// copy and a second round trip. Inputs without the magic are also tried with it, so the fuzzer
// spends its time inside the CBOR body.
#include "platform/Message.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using amortiva::Message;
using amortiva::Status;

namespace {

// Reads every value of every field through the typed finds, as a document reader would.
void readEverything(const Message& m) {
    for (int i = 0; i < m.CountNames(); ++i) {
        std::string name;
        std::uint32_t type = 0;
        int count = 0;
        if (m.GetInfo(i, &name, &type, &count) != Status::Ok || count < 1)
            std::abort();
        for (int v = 0; v < count; ++v) {
            Status s = Status::BadType;
            switch (type) {
            case amortiva::kBoolType:
                s = m.FindBool(name, v, nullptr);
                break;
            case amortiva::kInt8Type:
                s = m.FindInt8(name, v, nullptr);
                break;
            case amortiva::kInt32Type:
                s = m.FindInt32(name, v, nullptr);
                break;
            case amortiva::kFloatType:
                s = m.FindFloat(name, v, nullptr);
                break;
            case amortiva::kDoubleType:
                s = m.FindDouble(name, v, nullptr);
                break;
            case amortiva::kStringType: {
                QString text;
                s = m.FindString(name, v, &text);
                break;
            }
            case amortiva::kRectType: {
                QRectF rect;
                s = m.FindRect(name, v, &rect);
                break;
            }
            case amortiva::kMessageType: {
                Message nested;
                s = m.FindMessage(name, v, &nested);
                if (s == Status::Ok)
                    readEverything(nested);
                break;
            }
            case amortiva::kPathType: {
                QString path;
                s = m.FindRef(name, v, &path);
                break;
            }
            case amortiva::kPointerType:
                std::abort(); // never part of a flattened message
            default: {
                QByteArray data;
                s = m.FindData(name, type, v, &data);
                break;
            }
            }
            if (s != Status::Ok)
                std::abort();
        }
        if (m.FindBool(name, count, nullptr) == Status::Ok)
            std::abort();
    }
}

void check(const QByteArray& bytes) {
    Message out(0x5e471e11);
    if (Message::Unflatten(bytes, out) != Status::Ok) {
        if (!(out == Message(0x5e471e11)))
            std::abort();
        return;
    }
    readEverything(out);
    QByteArray again;
    if (out.Flatten(&again) != Status::Ok || again != bytes)
        std::abort();
    const Message copy = out;
    Message back;
    if (!(copy == out) || Message::Unflatten(again, back) != Status::Ok || !(back == out))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    check(bytes);
    const QByteArray magic(amortiva::kFlattenedMagic.data(),
                           qsizetype(amortiva::kFlattenedMagic.size()));
    if (!bytes.startsWith(magic))
        check(magic + bytes);
    return 0;
}
