// Message: the program's message container. A 32-bit `what` code plus ordered, named, typed
// fields, each holding one or more values in the order they were added. Commands, notices, the
// latch of expanded years, page settings, clipboard entries and the loan document travel in it;
// Flatten/Unflatten turn it into the bytes of a loan document (docs/file-format.md).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "codes/CommandCodes.h"

class QIODevice;

namespace amortiva {

// Outcome of every operation that can fail. Finds succeed only when a value of the asked type
// exists under that name at that index; on any other status their out-parameter is untouched.
enum class Status {
    Ok,
    NameNotFound, // no field of that name
    BadType,      // the field holds another type, or the type code is not allowed there
    BadIndex,     // the field has fewer values than the index asks for
    BadValue,     // an argument is unusable (a name that is not valid UTF-8)
    BadData,      // bytes that are not a flattened message
    TooLarge,     // beyond kMaxFlattenedSize or kMaxNestingDepth
    IoError,      // the device could not be read or written
};

// Type codes of the field types. Any other code names a data field (AddData), whose values are
// raw bytes, such as the clipboard's 'MIME' entry.
inline constexpr std::uint32_t kBoolType = fourCC("BOOL");
inline constexpr std::uint32_t kInt8Type = fourCC("BYTE");
inline constexpr std::uint32_t kInt32Type = fourCC("LONG");
inline constexpr std::uint32_t kFloatType = fourCC("FLOT");
inline constexpr std::uint32_t kDoubleType = fourCC("DBLE");
inline constexpr std::uint32_t kStringType = fourCC("CSTR");
inline constexpr std::uint32_t kRectType = fourCC("RECT");
inline constexpr std::uint32_t kMessageType = fourCC("MSGG");
inline constexpr std::uint32_t kPointerType = fourCC("PNTR");
inline constexpr std::uint32_t kPathType = fourCC("PATH");
inline constexpr std::uint32_t kMimeType = fourCC("MIME");

// True for the codes above other than 'MIME': those AddData refuses.
bool isReservedType(std::uint32_t type);

// Limits a flattened message must keep, checked by Flatten and Unflatten alike so that the
// program never writes a document it would refuse to read. The size counts the whole byte
// stream, magic included; the top-level message has depth 0, a message inside it depth 1.
// A loan document takes a few kilobytes. The size limit bounds the memory that reading a hostile
// file can take: a value costs up to 40 times its encoded size in memory (a one-byte bool, a
// three-byte empty message), so about 700 MB at worst.
inline constexpr qsizetype kMaxFlattenedSize = 16 * 1024 * 1024;
inline constexpr int kMaxNestingDepth = 32;

// The first bytes of every flattened message: "AMRTVA", the format version 1, a zero byte.
inline constexpr std::string_view kFlattenedMagic{"AMRTVA\x01\x00", 8};

class Message {
public:
    Message() = default;
    explicit Message(std::uint32_t what) : what(what) {}

    std::uint32_t what = 0;

    // Adding appends one value under `name`, creating the field at the end when the name is new.
    // BadType when the name already holds another type; BadValue when the name is not UTF-8.
    Status AddBool(std::string_view name, bool value);
    Status AddInt8(std::string_view name, std::int8_t value);
    Status AddInt32(std::string_view name, std::int32_t value);
    Status AddFloat(std::string_view name, float value);
    Status AddDouble(std::string_view name, double value);
    // Strings are held as UTF-8; an unpaired UTF-16 surrogate is stored as '?' (QString::toUtf8).
    Status AddString(std::string_view name, const QString& value);
    // Held as four floats: left, top, right, bottom.
    Status AddRect(std::string_view name, const QRectF& value);
    // A copy of the whole message, nested messages included.
    Status AddMessage(std::string_view name, const Message& value);
    // Bytes under a type code of the caller's (e.g. kMimeType). Reserved codes give BadType.
    Status AddData(std::string_view name, std::uint32_t type, const QByteArray& value);
    // A pointer is meaningful only inside this process: Flatten leaves pointer fields out.
    Status AddPointer(std::string_view name, const void* value);
    // A file or directory reference, as a filesystem path.
    Status AddRef(std::string_view name, const QString& path);

    // Finding reads the value at `index` (0 = the first added). Out-parameters may be null to
    // test only for presence.
    Status FindBool(std::string_view name, bool* value) const;
    Status FindBool(std::string_view name, int index, bool* value) const;
    Status FindInt8(std::string_view name, std::int8_t* value) const;
    Status FindInt8(std::string_view name, int index, std::int8_t* value) const;
    Status FindInt32(std::string_view name, std::int32_t* value) const;
    Status FindInt32(std::string_view name, int index, std::int32_t* value) const;
    Status FindFloat(std::string_view name, float* value) const;
    Status FindFloat(std::string_view name, int index, float* value) const;
    Status FindDouble(std::string_view name, double* value) const;
    Status FindDouble(std::string_view name, int index, double* value) const;
    Status FindString(std::string_view name, QString* value) const;
    Status FindString(std::string_view name, int index, QString* value) const;
    Status FindRect(std::string_view name, QRectF* value) const;
    Status FindRect(std::string_view name, int index, QRectF* value) const;
    Status FindMessage(std::string_view name, Message* value) const;
    Status FindMessage(std::string_view name, int index, Message* value) const;
    // BadType unless the field's type code is `type`.
    Status FindData(std::string_view name, std::uint32_t type, QByteArray* value) const;
    Status FindData(std::string_view name, std::uint32_t type, int index, QByteArray* value) const;
    Status FindPointer(std::string_view name, void** value) const;
    Status FindPointer(std::string_view name, int index, void** value) const;
    Status FindRef(std::string_view name, QString* path) const;
    Status FindRef(std::string_view name, int index, QString* path) const;

    // Replacing overwrites an existing value; it never adds one. Without an index, the first.
    Status ReplaceBool(std::string_view name, bool value);
    Status ReplaceBool(std::string_view name, int index, bool value);
    Status ReplaceInt8(std::string_view name, std::int8_t value);
    Status ReplaceInt8(std::string_view name, int index, std::int8_t value);
    Status ReplaceInt32(std::string_view name, std::int32_t value);
    Status ReplaceInt32(std::string_view name, int index, std::int32_t value);
    Status ReplaceFloat(std::string_view name, float value);
    Status ReplaceFloat(std::string_view name, int index, float value);
    Status ReplaceDouble(std::string_view name, double value);
    Status ReplaceDouble(std::string_view name, int index, double value);
    Status ReplaceString(std::string_view name, const QString& value);
    Status ReplaceString(std::string_view name, int index, const QString& value);
    Status ReplaceRect(std::string_view name, const QRectF& value);
    Status ReplaceRect(std::string_view name, int index, const QRectF& value);
    Status ReplaceMessage(std::string_view name, const Message& value);
    Status ReplaceMessage(std::string_view name, int index, const Message& value);
    Status ReplaceRef(std::string_view name, const QString& path);
    Status ReplaceRef(std::string_view name, int index, const QString& path);

    // Type code and number of values of the field `name`.
    Status GetInfo(std::string_view name, std::uint32_t* type, int* count) const;
    // The same for the field at position `index` in field order, with its name.
    Status GetInfo(int index, std::string* name, std::uint32_t* type, int* count) const;
    int CountNames() const { return int(m_fields.size()); }
    int CountNames(std::uint32_t type) const;
    bool HasField(std::string_view name) const { return findField(name) != nullptr; }
    bool IsEmpty() const { return m_fields.empty(); }
    Status RemoveName(std::string_view name);
    // Removes every field; `what` stays.
    void MakeEmpty() {
        m_fields.clear();
        m_index.clear();
    }

    // The bytes of a loan document: magic prefix, then the message as CBOR. Pointer fields are
    // left out. TooLarge beyond the limits above; nothing is written on failure.
    Status Flatten(QIODevice& device) const;
    Status Flatten(QByteArray* bytes) const;
    // Empty on failure.
    QByteArray Flatten() const;

    // Reads one flattened message that fills the rest of the device, or the whole byte array.
    // Anything else fails with BadData or TooLarge (IoError for a device that cannot be read),
    // and `out` is then left as it was.
    static Status Unflatten(QIODevice& device, Message& out);
    static Status Unflatten(const QByteArray& bytes, Message& out);

    // Same `what` and the same fields in the same order with the same values. Floats and doubles
    // compare by their bits, so a NaN equals itself and 0.0 differs from -0.0.
    friend bool operator==(const Message& a, const Message& b);

private:
    // Four floats as a rect field holds them.
    struct Rect {
        float left, top, right, bottom;
    };
    // Nested messages are immutable once added, so copies of the outer message share them.
    using Nested = std::shared_ptr<const Message>;
    // One value; the field's type code says which alternative it holds (strings, paths and data
    // are all UTF-8 or raw bytes in a QByteArray).
    using Value = std::variant<bool, std::int8_t, std::int32_t, float, double, QByteArray, Rect,
                               Nested, const void*>;

    struct Field {
        std::string name;
        std::uint32_t type;
        std::vector<Value> values;
    };

    static Value rectValue(const QRectF& rect);
    static bool sameValue(const Value& a, const Value& b);
    const Field* findField(std::string_view name) const;
    Field* findField(std::string_view name);
    Status add(std::string_view name, std::uint32_t type, Value value);
    Status find(std::string_view name, std::uint32_t type, int index, const Value** value) const;
    Status replace(std::string_view name, std::uint32_t type, int index, Value value);

    // Rebuilds m_index after the fields were changed wholesale.
    void reindex();

    // Hashes names and string views alike, so that a lookup needs no copy of the name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    // A message with many fields (a latch holds one per year row) finds them through this index
    // of field positions by name; a small one is searched in order, which is quicker there.
    static constexpr std::size_t kIndexFrom = 16;

    friend class MessageCodec;
    std::vector<Field> m_fields;
    // Empty while there are fewer than kIndexFrom fields; otherwise every field's position.
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_index;
};

} // namespace amortiva
