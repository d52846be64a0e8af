// Message: field storage, typed add/find/replace, and the CBOR encoding of flattened messages.
// The byte layout is documented in docs/file-format.md; the reader accepts exactly what the
// writer produces and nothing else, so a document either reads back whole or not at all.
#include "platform/Message.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QCborStreamReader>
#include <QtCore/QCborStreamWriter>
#include <QtCore/QIODevice>

#include <algorithm>
#include <bit>
#include <limits>

namespace amortiva {

// Codes listed here have a typed alternative in Value; any other code falls to the default
// branches of the codec and is carried as a byte string. A new typed code has to be added here and
// in both codec switches, otherwise AddData could store a QByteArray under it and a later std::get
// for the typed alternative would throw.
bool isReservedType(std::uint32_t type) {
    switch (type) {
    case kBoolType:
    case kInt8Type:
    case kInt32Type:
    case kFloatType:
    case kDoubleType:
    case kStringType:
    case kRectType:
    case kMessageType:
    case kPointerType:
    case kPathType:
        return true;
    default:
        return false;
    }
}

namespace {

// Names are written as CBOR text strings, and readBytes refuses text that is not valid UTF-8, so a
// bad name let in here would give a document that cannot be read back.
bool isUtf8(std::string_view text) {
    return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8();
}

} // namespace

// ---- Fields -------------------------------------------------------------------------------

const Message::Field* Message::findField(std::string_view name) const {
    // An empty index stands for a message with fewer than kIndexFrom fields, not for a missing
    // name, so that case falls through to the scan below.
    if (!m_index.empty()) {
        const auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &m_fields[it->second];
    }
    for (const Field& field : m_fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Clearing comes before the size test so that a message shrinking from 16 fields to 15 ends with
// an empty index, which is what sends findField back to the scan.
void Message::reindex() {
    m_index.clear();
    if (m_fields.size() < kIndexFrom)
        return;
    m_index.reserve(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_index.emplace(m_fields[i].name, i);
}

// Casting the const away is sound because this overload runs on a non-const message. The pointer
// goes stale as soon as a field is added or removed, since m_fields may then move its elements.
Message::Field* Message::findField(std::string_view name) {
    return const_cast<Field*>(std::as_const(*this).findField(name));
}

// Appends to the field of that name or creates it with its first value, so a field is not left
// without values. The type check comes before any change, and a refused call leaves the message as
// it was.
Status Message::add(std::string_view name, std::uint32_t type, Value value) {
    if (Field* field = findField(name)) {
        if (field->type != type)
            return Status::BadType;
        field->values.push_back(std::move(value));
        return Status::Ok;
    }
    // Checked for a new name only: an existing field's name passed this test, or the one in
    // readBytes, when it was created.
    if (!isUtf8(name))
        return Status::BadValue;
    m_fields.push_back(Field{std::string(name), type, {}});
    m_fields.back().values.push_back(std::move(value));
    // Keeps the index in step with the fields. The first 15 fields leave it empty, the 16th builds
    // it for all 16 positions, and the 17th adds just its own entry, position 16.
    if (!m_index.empty())
        m_index.emplace(m_fields.back().name, m_fields.size() - 1);
    else if (m_fields.size() >= kIndexFrom)
        reindex();
    return Status::Ok;
}

// Shared lookup behind the typed finds; the tests run name, type, index, and the first to fail
// decides the status. The pointer handed back points into m_fields, so callers copy the value out
// at once, before the message can change.
Status Message::find(std::string_view name, std::uint32_t type, int index,
                     const Value** value) const {
    const Field* field = findField(name);
    if (!field)
        return Status::NameNotFound;
    if (field->type != type)
        return Status::BadType;
    // With two values, indexes 0 and 1 pass while 2 and -1 give BadIndex.
    if (index < 0 || std::size_t(index) >= field->values.size())
        return Status::BadIndex;
    *value = &field->values[std::size_t(index)];
    return Status::Ok;
}

// Overwrites in place and leaves the field's name, type, position and value count alone, which is
// why m_index needs no update here.
Status Message::replace(std::string_view name, std::uint32_t type, int index, Value value) {
    Field* field = findField(name);
    if (!field)
        return Status::NameNotFound;
    if (field->type != type)
        return Status::BadType;
    if (index < 0 || std::size_t(index) >= field->values.size())
        return Status::BadIndex;
    field->values[std::size_t(index)] = std::move(value);
    return Status::Ok;
}

// Each typed operation is the generic one with its type code and its variant alternative.
#define AMORTIVA_SCALAR_OPS(Name, Type, code)                                                      \
    Status Message::Add##Name(std::string_view name, Type value) {                                 \
        return add(name, code, Value(std::in_place_type<Type>, value));                            \
    }                                                                                              \
    Status Message::Find##Name(std::string_view name, Type* value) const {                         \
        return Find##Name(name, 0, value);                                                         \
    }                                                                                              \
    Status Message::Find##Name(std::string_view name, int index, Type* value) const {              \
        const Value* found = nullptr;                                                              \
        const Status status = find(name, code, index, &found);                                     \
        if (status == Status::Ok && value)                                                         \
            *value = std::get<Type>(*found);                                                       \
        return status;                                                                             \
    }                                                                                              \
    Status Message::Replace##Name(std::string_view name, Type value) {                             \
        return Replace##Name(name, 0, value);                                                      \
    }                                                                                              \
    Status Message::Replace##Name(std::string_view name, int index, Type value) {                  \
        return replace(name, code, index, Value(std::in_place_type<Type>, value));                 \
    }

// In each expansion the C++ type has to be the alternative that the codec's switches use for the
// same code, because std::get throws on a mismatch. Naming the alternative with in_place_type
// keeps overload resolution from choosing another arithmetic one.
AMORTIVA_SCALAR_OPS(Bool, bool, kBoolType)
AMORTIVA_SCALAR_OPS(Int8, std::int8_t, kInt8Type)
AMORTIVA_SCALAR_OPS(Int32, std::int32_t, kInt32Type)
AMORTIVA_SCALAR_OPS(Float, float, kFloatType)
AMORTIVA_SCALAR_OPS(Double, double, kDoubleType)
#undef AMORTIVA_SCALAR_OPS

// Strings and paths: QString at the interface, UTF-8 inside.
#define AMORTIVA_TEXT_OPS(Name, code)                                                              \
    Status Message::Add##Name(std::string_view name, const QString& value) {                       \
        return add(name, code, Value(std::in_place_type<QByteArray>, value.toUtf8()));             \
    }                                                                                              \
    Status Message::Find##Name(std::string_view name, QString* value) const {                      \
        return Find##Name(name, 0, value);                                                         \
    }                                                                                              \
    Status Message::Find##Name(std::string_view name, int index, QString* value) const {           \
        const Value* found = nullptr;                                                              \
        const Status status = find(name, code, index, &found);                                     \
        if (status == Status::Ok && value)                                                         \
            *value = QString::fromUtf8(std::get<QByteArray>(*found));                              \
        return status;                                                                             \
    }                                                                                              \
    Status Message::Replace##Name(std::string_view name, const QString& value) {                   \
        return Replace##Name(name, 0, value);                                                      \
    }                                                                                              \
    Status Message::Replace##Name(std::string_view name, int index, const QString& value) {        \
        return replace(name, code, index, Value(std::in_place_type<QByteArray>, value.toUtf8()));  \
    }

AMORTIVA_TEXT_OPS(String, kStringType)
AMORTIVA_TEXT_OPS(Ref, kPathType)
#undef AMORTIVA_TEXT_OPS

Message::Value Message::rectValue(const QRectF& r) {
    // Stores edges rather than a size: a rectangle at (10, 20) with width 30 and height 40 is held
    // as 10, 20, 40, 60. Narrowing from double to float rounds coordinates that a float cannot
    // represent, so those come back slightly changed.
    return Value(std::in_place_type<Rect>,
                 Rect{float(r.left()), float(r.top()), float(r.right()), float(r.bottom())});
}

Status Message::AddRect(std::string_view name, const QRectF& value) {
    return add(name, kRectType, rectValue(value));
}

Status Message::FindRect(std::string_view name, QRectF* value) const {
    return FindRect(name, 0, value);
}

// Rebuilds the rectangle from its two corners, so the width is right minus left: the edges 10, 20,
// 40, 60 give back width 30 and height 40.
Status Message::FindRect(std::string_view name, int index, QRectF* value) const {
    const Value* found = nullptr;
    const Status status = find(name, kRectType, index, &found);
    if (status == Status::Ok && value) {
        const Rect& r = std::get<Rect>(*found);
        *value = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
    }
    return status;
}

Status Message::ReplaceRect(std::string_view name, const QRectF& value) {
    return ReplaceRect(name, 0, value);
}

Status Message::ReplaceRect(std::string_view name, int index, const QRectF& value) {
    return replace(name, kRectType, index, rectValue(value));
}

// The copy is made before the field is added, so later changes to the caller's message do not
// reach the stored one, and a message added to itself nests its earlier state instead of forming a
// cycle.
Status Message::AddMessage(std::string_view name, const Message& value) {
    return add(name, kMessageType, Value(std::make_shared<const Message>(value)));
}

Status Message::FindMessage(std::string_view name, Message* value) const {
    return FindMessage(name, 0, value);
}

// Hands out a copy. Changing a nested message therefore means finding it, altering the copy and
// storing that with ReplaceMessage.
Status Message::FindMessage(std::string_view name, int index, Message* value) const {
    const Value* found = nullptr;
    const Status status = find(name, kMessageType, index, &found);
    if (status == Status::Ok && value)
        *value = *std::get<Nested>(*found);
    return status;
}

Status Message::ReplaceMessage(std::string_view name, const Message& value) {
    return ReplaceMessage(name, 0, value);
}

// Installs a new shared object instead of writing into the old one, so copies of this message that
// still share the old nested message keep their content.
Status Message::ReplaceMessage(std::string_view name, int index, const Message& value) {
    return replace(name, kMessageType, index, Value(std::make_shared<const Message>(value)));
}

// The reserved test comes before the name is looked up. Bytes stored under kInt32Type, for
// example, would pass the type check in FindInt32 and then make its std::get throw.
Status Message::AddData(std::string_view name, std::uint32_t type, const QByteArray& value) {
    if (isReservedType(type))
        return Status::BadType;
    return add(name, type, Value(std::in_place_type<QByteArray>, value));
}

Status Message::FindData(std::string_view name, std::uint32_t type, QByteArray* value) const {
    return FindData(name, type, 0, value);
}

Status Message::FindData(std::string_view name, std::uint32_t type, int index,
                         QByteArray* value) const {
    // A reserved code could match a typed field in find, and the std::get below would then throw
    // for an alternative such as bool. Answering here gives the same status as a type mismatch,
    // while a missing name still reports NameNotFound.
    if (isReservedType(type))
        return HasField(name) ? Status::BadType : Status::NameNotFound;
    const Value* found = nullptr;
    const Status status = find(name, type, index, &found);
    if (status == Status::Ok && value)
        *value = std::get<QByteArray>(*found);
    return status;
}

// Keeps the bare address and takes no ownership, so the caller must keep the object alive for as
// long as it may be found. A null pointer is an ordinary value: finding it gives Ok and null.
Status Message::AddPointer(std::string_view name, const void* value) {
    return add(name, kPointerType, Value(std::in_place_type<const void*>, value));
}

Status Message::FindPointer(std::string_view name, void** value) const {
    return FindPointer(name, 0, value);
}

// The const that AddPointer put on the pointer is cast away, so the caller has to know whether the
// object may be modified.
Status Message::FindPointer(std::string_view name, int index, void** value) const {
    const Value* found = nullptr;
    const Status status = find(name, kPointerType, index, &found);
    if (status == Status::Ok && value)
        *value = const_cast<void*>(std::get<const void*>(*found));
    return status;
}

// For a field that exists the count is at least 1: add creates a field together with its first
// value, the codec refuses an empty value list, and RemoveName takes out whole fields.
Status Message::GetInfo(std::string_view name, std::uint32_t* type, int* count) const {
    const Field* field = findField(name);
    if (!field)
        return Status::NameNotFound;
    if (type)
        *type = field->type;
    if (count)
        *count = int(field->values.size());
    return Status::Ok;
}

// Positions run from 0 to CountNames() - 1 and shift when a field is removed: with fields A, B, C,
// removing A puts B at position 0. A loop that removes while it walks should go from the end.
Status Message::GetInfo(int index, std::string* name, std::uint32_t* type, int* count) const {
    if (index < 0 || std::size_t(index) >= m_fields.size())
        return Status::BadIndex;
    const Field& field = m_fields[std::size_t(index)];
    if (name)
        *name = field.name;
    if (type)
        *type = field.type;
    if (count)
        *count = int(field.values.size());
    return Status::Ok;
}

// Counts fields, not values: one int32 field holding five values adds 1.
int Message::CountNames(std::uint32_t type) const {
    int count = 0;
    for (const Field& field : m_fields)
        count += field.type == type ? 1 : 0;
    return count;
}

// Stops at the first match, as names are unique. With an index in use each removal rebuilds it
// whole, so emptying a large message is much cheaper with MakeEmpty than name by name.
Status Message::RemoveName(std::string_view name) {
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (it->name == name) {
            m_fields.erase(it);
            // The positions after it have moved.
            if (!m_index.empty())
                reindex();
            return Status::Ok;
        }
    }
    return Status::NameNotFound;
}

namespace {

// Bit comparison also tells apart two NaNs whose payloads differ.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

bool Message::sameValue(const Value& a, const Value& b) {
    // Matching alternatives are required before the visit, because the std::get inside it would
    // throw on a different one.
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            // Rect compares edge by edge so that its floats follow the same bit rule. For nested
            // messages the pointer test comes first: copies of a message share them, and the deep
            // comparison is needed only when the objects differ. Pointer values compare by
            // address.
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                return sameBits(x, y);
            else if constexpr (std::is_same_v<T, Rect>)
                return sameBits(x.left, y.left) && sameBits(x.top, y.top) &&
                       sameBits(x.right, y.right) && sameBits(x.bottom, y.bottom);
            else if constexpr (std::is_same_v<T, Nested>)
                return x == y || *x == *y;
            else
                return x == y;
        },
        a);
}

// Pointer fields take part here although Flatten drops them, so a message holding one does not
// equal what it reads back as. The index is left out because it follows from the fields.
bool operator==(const Message& a, const Message& b) {
    if (a.what != b.what || a.m_fields.size() != b.m_fields.size())
        return false;
    for (std::size_t i = 0; i < a.m_fields.size(); ++i) {
        const Message::Field& fa = a.m_fields[i];
        const Message::Field& fb = b.m_fields[i];
        if (fa.name != fb.name || fa.type != fb.type || fa.values.size() != fb.values.size())
            return false;
        for (std::size_t v = 0; v < fa.values.size(); ++v) {
            if (!Message::sameValue(fa.values[v], fb.values[v]))
                return false;
        }
    }
    return true;
}

// ---- Flattened form -----------------------------------------------------------------------

// Reads and writes the CBOR body. Every read checks the item's kind, range and length against
// the bytes actually left before taking it, and containers are entered only after their kind
// is known, so no count or length read from the stream ever sizes an allocation beyond them.
class MessageCodec {
public:
    // Returns false only for nesting beyond the limit, and may by then have written part of the
    // message, so the caller must discard the output.
    static bool write(QCborStreamWriter& writer, const Message& message, int depth);

    // Neither the view nor the reader copies the bytes, so the caller's buffer must outlive the
    // codec.
    explicit MessageCodec(QByteArrayView body) : m_body(body), m_reader(body.data(), body.size()) {}
    // Appends to `out` as it goes, so `out` must start without fields and is left half filled on
    // failure.
    bool read(Message& out, int depth);
    // Tells whether the message used up the whole body; bytes left behind it make Unflatten fail.
    bool atEnd() const { return m_reader.currentOffset() == m_body.size(); }

private:
    // Bytes from the reader's position to the end of the body, the ceiling that readBytes and
    // enterArray put on any length the stream claims.
    qint64 remaining() const { return m_body.size() - m_reader.currentOffset(); }
    // In this and the following helpers the out-parameter is meaningful only when the result is
    // true: some set it before stepping to the next item, and that step can still fail.
    bool readUnsigned(quint64 max, quint64* value);
    bool readSigned(qint64 min, qint64 max, qint64* value);
    bool readFloat(float* value);
    bool readBytes(QCborStreamReader::Type type, QByteArray* bytes);
    bool enterArray(quint64 minLength, quint64 maxLength, quint64* length);
    bool leaveArray();
    // `depth` is that of the message holding the value; a nested message is read at depth + 1.
    bool readValue(std::uint32_t type, int depth, Message::Value* value);

    QByteArrayView m_body;
    QCborStreamReader m_reader;
};

// A message becomes a pair of its code and its field list, each field a triple of name, type and
// values. With `what` 7 and one int32 field "n" holding 5 and 6, that is [7, [["n", type, [5,
// 6]]]].
bool MessageCodec::write(QCborStreamWriter& writer, const Message& message, int depth) {
    // Depths 0 to 32 pass, so 33 levels fit, counting the outermost; depth 33 is refused.
    if (depth > kMaxNestingDepth)
        return false;
    writer.startArray(2);
    writer.append(quint64(message.what));
    // A definite-length array states its length before its elements, so the fields to be written
    // are counted first. The test must match the skip in the loop below, or the stated length
    // would be wrong.
    quint64 kept = 0;
    for (const Message::Field& field : message.m_fields)
        kept += field.type == kPointerType ? 0 : 1;
    writer.startArray(kept);
    for (const Message::Field& field : message.m_fields) {
        if (field.type == kPointerType)
            continue;
        writer.startArray(3);
        writer.appendTextString(field.name.data(), qsizetype(field.name.size()));
        writer.append(quint64(field.type));
        writer.startArray(quint64(field.values.size()));
        for (const Message::Value& value : field.values) {
            // The type code selects the alternative, relying on add and replace having stored the
            // matching one.
            switch (field.type) {
            case kBoolType:
                writer.append(std::get<bool>(value));
                break;
            case kInt8Type:
                // Integers go out in their shortest CBOR form, so the encoded width says nothing
                // about the field type: 5 looks the same in an int8 and an int32 field. The type
                // code before the values tells them apart.
                writer.append(qint64(std::get<std::int8_t>(value)));
                break;
            case kInt32Type:
                writer.append(qint64(std::get<std::int32_t>(value)));
                break;
            case kFloatType:
                // Goes out in single precision, and doubles in double precision, with no
                // shortening even when the value would fit a smaller form; reading demands exactly
                // these kinds.
                writer.append(std::get<float>(value));
                break;
            case kDoubleType:
                writer.append(std::get<double>(value));
                break;
            case kStringType:
            case kPathType: {
                const QByteArray& text = std::get<QByteArray>(value);
                writer.appendTextString(text.constData(), text.size());
                break;
            }
            case kRectType: {
                const Message::Rect& r = std::get<Message::Rect>(value);
                writer.startArray(4);
                writer.append(r.left);
                writer.append(r.top);
                writer.append(r.right);
                writer.append(r.bottom);
                writer.endArray();
                break;
            }
            case kMessageType:
                // A failure here leaves the enclosing arrays open, which does no harm because
                // Flatten throws the whole body away.
                if (!write(writer, *std::get<Message::Nested>(value), depth + 1))
                    return false;
                break;
            // Data fields under the caller's own codes. Pointer fields do not get here, as they
            // were skipped above.
            default: {
                const QByteArray& bytes = std::get<QByteArray>(value);
                writer.appendByteString(bytes.constData(), bytes.size());
                break;
            }
            }
        }
        writer.endArray();
        writer.endArray();
    }
    writer.endArray();
    writer.endArray();
    return true;
}

// The range is tested on the full 64-bit value before the caller narrows it, so a code above
// 0xFFFFFFFF fails instead of being cut down.
bool MessageCodec::readUnsigned(quint64 max, quint64* value) {
    if (!m_reader.isUnsignedInteger())
        return false;
    const quint64 v = m_reader.toUnsignedInteger();
    if (v > max)
        return false;
    *value = v;
    return m_reader.next();
}

// Accepts an integer between min and max, where min must be negative and max must not be. A value
// outside fails rather than wraps: 200 in an int8 field is refused, not read as -56.
bool MessageCodec::readSigned(qint64 min, qint64 max, qint64* value) {
    qint64 v = 0;
    if (m_reader.isUnsignedInteger()) {
        const quint64 u = m_reader.toUnsignedInteger();
        if (u > quint64(max))
            return false;
        v = qint64(u);
    } else if (m_reader.isNegativeInteger()) {
        // CBOR holds -1 - n; QCborNegativeInteger gives n + 1 (0 standing for 2^64).
        const quint64 magnitude = quint64(m_reader.toNegativeInteger());
        // For int8, min is -128 and the limit works out as 127 + 1 = 128: magnitude 128 passes and
        // 129 fails. Adding 1 to min before negating avoids overflow at the lowest qint64.
        if (magnitude == 0 || magnitude > quint64(-(min + 1)) + 1)
            return false;
        // Subtracts 1 before and after negating for the same reason: magnitude 128 becomes -(127)
        // - 1 = -128, and magnitude 1 becomes -1.
        v = -qint64(magnitude - 1) - 1;
    } else {
        return false;
    }
    *value = v;
    return m_reader.next();
}

bool MessageCodec::readFloat(float* value) {
    if (!m_reader.isFloat())
        return false;
    *value = m_reader.toFloat();
    return m_reader.next();
}

bool MessageCodec::readBytes(QCborStreamReader::Type type, QByteArray* bytes) {
    if (m_reader.type() != type || !m_reader.isLengthKnown())
        return false;
    const quint64 length = m_reader.length();
    // Tested before the buffer is allocated, so a short input claiming a huge string fails without
    // taking the memory.
    if (length > quint64(remaining()))
        return false;
    QByteArray buffer(qsizetype(length), Qt::Uninitialized);
    qsizetype got = 0;
    // A definite-length string arrives as one chunk, then the end; more calls mean it is not ours.
    for (int call = 0;; ++call) {
        if (call > 2)
            return false;
        const auto chunk = m_reader.readStringChunk(buffer.data() + got, buffer.size() - got);
        if (chunk.status == QCborStreamReader::EndOfString)
            break;
        if (chunk.status != QCborStreamReader::Ok || chunk.data < 0 ||
            chunk.data > buffer.size() - got)
            return false;
        got += chunk.data;
    }
    if (got != buffer.size())
        return false;
    // Keeps field names and text values valid UTF-8, as add and toUtf8 do for messages built in
    // the program. Byte strings may hold anything.
    if (type == QCborStreamReader::String && !buffer.isValidUtf8())
        return false;
    *bytes = std::move(buffer);
    // No next() is needed, unlike in the numeric readers: the reader moves past the string when it
    // reports the end.
    return true;
}

// Passing the same minimum and maximum demands an exact length, as for the pairs, triples and
// rects. On success the reader stands at the first element, and each call needs a matching
// leaveArray.
bool MessageCodec::enterArray(quint64 minLength, quint64 maxLength, quint64* length) {
    if (!m_reader.isArray() || !m_reader.isLengthKnown())
        return false;
    const quint64 n = m_reader.length();
    // Every element takes at least one byte.
    if (n < minLength || n > maxLength || n > quint64(remaining()))
        return false;
    *length = n;
    return m_reader.enterContainer();
}

bool MessageCodec::leaveArray() {
    // The read loops end when hasNext turns false, so the error state is checked too before the
    // array counts as complete. An element still unread is also a failure.
    if (m_reader.lastError() != QCborError::NoError || m_reader.hasNext())
        return false;
    return m_reader.leaveContainer();
}

// Counterpart of the switch in write: each code must take the item kind written there and build
// the alternative that the typed finds ask for.
bool MessageCodec::readValue(std::uint32_t type, int depth, Message::Value* value) {
    switch (type) {
    case kBoolType:
        if (!m_reader.isBool())
            return false;
        *value = Message::Value(std::in_place_type<bool>, m_reader.toBool());
        // Stepping on comes last, because toBool reads the item the reader currently stands on.
        return m_reader.next();
    case kInt8Type: {
        qint64 v = 0;
        if (!readSigned(std::numeric_limits<std::int8_t>::min(),
                        std::numeric_limits<std::int8_t>::max(), &v))
            return false;
        *value = Message::Value(std::in_place_type<std::int8_t>, std::int8_t(v));
        return true;
    }
    case kInt32Type: {
        qint64 v = 0;
        if (!readSigned(std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), &v))
            return false;
        *value = Message::Value(std::in_place_type<std::int32_t>, std::int32_t(v));
        return true;
    }
    case kFloatType: {
        float v = 0;
        if (!readFloat(&v))
            return false;
        *value = Message::Value(std::in_place_type<float>, v);
        return true;
    }
    case kDoubleType:
        if (!m_reader.isDouble())
            return false;
        *value = Message::Value(std::in_place_type<double>, m_reader.toDouble());
        return m_reader.next();
    case kStringType:
    case kPathType: {
        QByteArray text;
        if (!readBytes(QCborStreamReader::String, &text))
            return false;
        *value = Message::Value(std::in_place_type<QByteArray>, std::move(text));
        return true;
    }
    case kRectType: {
        quint64 n = 0;
        Message::Rect r{};
        // The steps short-circuit, so the first edge that is not a single-precision float ends the
        // read.
        if (!enterArray(4, 4, &n) || !readFloat(&r.left) || !readFloat(&r.top) ||
            !readFloat(&r.right) || !readFloat(&r.bottom) || !leaveArray())
            return false;
        *value = Message::Value(std::in_place_type<Message::Rect>, r);
        return true;
    }
    case kMessageType: {
        // Filled while still mutable, then stored as a pointer to const. The depth limit is tested
        // at the start of read, which bounds the recursion however deep the input nests.
        auto nested = std::make_shared<Message>();
        if (!read(*nested, depth + 1))
            return false;
        *value = Message::Value(Message::Nested(std::move(nested)));
        return true;
    }
    // The writer leaves pointer fields out, so this code cannot occur in its output, and an
    // address from a file would mean nothing in this process.
    case kPointerType:
        return false;
    default: {
        QByteArray bytes;
        if (!readBytes(QCborStreamReader::ByteArray, &bytes))
            return false;
        *value = Message::Value(std::in_place_type<QByteArray>, std::move(bytes));
        return true;
    }
    }
}

bool MessageCodec::read(Message& out, int depth) {
    if (depth > kMaxNestingDepth)
        return false;
    quint64 n = 0;
    quint64 what = 0;
    if (!enterArray(2, 2, &n) || !readUnsigned(0xFFFFFFFFu, &what))
        return false;
    out.what = std::uint32_t(what);
    // No fixed upper limit on the number of fields; enterArray still holds it to the bytes left.
    if (!enterArray(0, std::numeric_limits<quint64>::max(), &n))
        return false;
    while (m_reader.hasNext()) {
        QByteArray name;
        quint64 type = 0;
        quint64 valueCount = 0;
        // The minimum of 1 keeps the rule that a field has at least one value. The count itself is
        // not used further, as the loop below runs until the array ends.
        if (!enterArray(3, 3, &n) || !readBytes(QCborStreamReader::String, &name) ||
            !readUnsigned(0xFFFFFFFFu, &type) ||
            !enterArray(1, std::numeric_limits<quint64>::max(), &valueCount))
            return false;
        Message::Field field{name.toStdString(), std::uint32_t(type), {}};
        while (m_reader.hasNext()) {
            Message::Value value;
            if (!readValue(field.type, depth, &value))
                return false;
            field.values.push_back(std::move(value));
        }
        // Closes the value list first, then the field's triple.
        if (!leaveArray() || !leaveArray())
            return false;
        // Bypasses add and so its lookup for each field, which is why duplicates are checked and
        // the index built once after the loop.
        out.m_fields.push_back(std::move(field));
    }
    // Names are unique; sorting views of them costs far less than a set of copies.
    std::vector<std::string_view> names;
    // The views are taken only now that m_fields has stopped growing; a reallocation would move
    // the names and leave views of them dangling.
    names.reserve(out.m_fields.size());
    for (const Message::Field& field : out.m_fields)
        names.emplace_back(field.name);
    std::sort(names.begin(), names.end());
    // Sorting puts equal names side by side, so comparing neighbours is enough. A second field of
    // the same name could not be reached through findField.
    if (std::adjacent_find(names.begin(), names.end()) != names.end())
        return false;
    out.reindex();
    // Closes the field list, then the outer pair.
    return leaveArray() && leaveArray();
}

Status Message::Flatten(QByteArray* bytes) const {
    // QCborStreamWriter writes from the start of its array, so the magic goes in afterwards.
    QByteArray body;
    {
        QCborStreamWriter writer(&body);
        if (!MessageCodec::write(writer, *this, 0))
            return Status::TooLarge;
    }
    // The magic's 8 bytes are taken off the limit because they are not in the body yet: the
    // largest body allowed is 16777216 - 8 = 16777208 bytes.
    if (body.size() > kMaxFlattenedSize - qsizetype(kFlattenedMagic.size()))
        return Status::TooLarge;
    body.prepend(kFlattenedMagic.data(), qsizetype(kFlattenedMagic.size()));
    *bytes = std::move(body);
    return Status::Ok;
}

// An empty result cannot be mistaken for an empty message, since even that flattens to the magic
// and a few bytes more.
QByteArray Message::Flatten() const {
    QByteArray bytes;
    (void)Flatten(&bytes);
    return bytes;
}

// The message is flattened in full before the device is touched, so one beyond the limits writes
// nothing to it. A write that takes fewer bytes than offered counts as IoError.
Status Message::Flatten(QIODevice& device) const {
    QByteArray bytes;
    const Status status = Flatten(&bytes);
    if (status != Status::Ok)
        return status;
    if (!device.isWritable() || device.write(bytes) != bytes.size())
        return Status::IoError;
    return Status::Ok;
}

// The cheap tests on size and magic come before any decoding. Reading goes into a local message
// that is moved to `out` only after the last check, which is what leaves `out` untouched on
// failure.
Status Message::Unflatten(const QByteArray& bytes, Message& out) {
    if (bytes.size() > kMaxFlattenedSize)
        return Status::TooLarge;
    const QByteArrayView magic(kFlattenedMagic.data(), qsizetype(kFlattenedMagic.size()));
    if (!bytes.startsWith(magic))
        return Status::BadData;
    MessageCodec codec(QByteArrayView(bytes).sliced(magic.size()));
    Message message;
    if (!codec.read(message, 0) || !codec.atEnd())
        return Status::BadData;
    // The reader takes only the one encoding the writer makes (shortest integers, definite
    // lengths, no tags); comparing with a fresh flattening rejects every other spelling.
    QByteArray again;
    // An integer 5 spelled in two bytes (18 05) decodes like the one-byte 05 but is written back
    // as 05, so the comparison fails. Any new freedom in the writer's encoding would have to keep
    // this round trip exact.
    if (message.Flatten(&again) != Status::Ok || again != bytes)
        return Status::BadData;
    out = std::move(message);
    return Status::Ok;
}

// Reads from the device's current position until read returns 0, then hands the collected bytes to
// the overload above.
Status Message::Unflatten(QIODevice& device, Message& out) {
    if (!device.isReadable())
        return Status::IoError;
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = device.read(buffer, sizeof buffer);
        if (n < 0)
            return Status::IoError;
        if (n == 0)
            break;
        // Tested before each append, so no more than the limit is collected and an endless device
        // stops with TooLarge.
        if (bytes.size() + n > kMaxFlattenedSize)
            return Status::TooLarge;
        bytes.append(buffer, qsizetype(n));
    }
    return Unflatten(bytes, out);
}

} // namespace amortiva
