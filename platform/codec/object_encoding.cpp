/*
 * Turns a value tree into tagged bytes and back, either plain or inside a zlib stream. Writing
 * dispatches on the type each value holds and recurses into containers, appending to one buffer.
 * Reading moves a single cursor forward over the input and recurses the same way, checking each
 * count, text, alias and depth as it meets them. The first failure records a message and unwinds
 * the whole read, so a caller gets a complete tree or an error, not a partial tree.
 */
#include "platform/codec/object_encoding.h"

#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/codec/length_prefixed.h"
#include "platform/codec/zlib_stream.h"

namespace platform::codec {
namespace {

constexpr std::string_view kMagic = "VOB1";
// The encoded resources are a few hundred kilobytes; a stream that inflates past this is
// not one of them.
constexpr std::size_t kMaxInflated = 16u << 20;

// These numbers are the tag bytes in the encoded data, so renumbering them would make data already
// written unreadable.
enum Tag : std::uint8_t {
  kNone = 0,
  kFalse = 1,
  kTrue = 2,
  kNumber = 3,
  kText = 4,
  kArray = 5,
  kVector = 6,
  kMap = 7,
  kObject = 8,
};

class Writer {
public:
  std::vector<std::uint8_t> bytes;

  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(v >> shift));
  }
  void rawText(std::string_view text) {
    u32(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void count(std::size_t n) { u32(static_cast<std::uint32_t>(n)); }

  void value(const ObjectValue& v) {
    // The type held picks the write() overload, and the container overloads call value() for their
    // items, so the tree is written depth first. A new type in the variant needs an overload here
    // and a case in the reader.
    std::visit([this](const auto& held) { write(held); }, v.value);
  }

private:
  void write(std::monostate) { u8(kNone); }
  void write(bool b) { u8(b ? kTrue : kFalse); }
  void write(double d) {
    u8(kNumber);
    // The bit pattern itself is written, so no precision is lost: 1.0 becomes 3F F0 followed by
    // six zero bytes.
    auto bits = std::bit_cast<std::uint64_t>(d);
    for (int shift = 56; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(bits >> shift));
  }
  void write(const std::string& s) {
    u8(kText);
    rawText(s);
  }
  void write(const ObjectArray& items) {
    u8(kArray);
    count(items.size());
    for (const ObjectValue& item : items) value(item);
  }
  void write(const TypedVector& vector) {
    u8(kVector);
    rawText(vector.elementAlias);
    count(vector.items.size());
    for (const ObjectValue& item : vector.items) value(item);
  }
  void pairs(const ObjectMap& map) {
    count(map.size());
    // The map iterates in key order, so the same entries come out in the same order however they
    // were added.
    for (const auto& [key, item] : map) {
      rawText(key);
      value(item);
    }
  }
  void write(const ObjectMap& map) {
    u8(kMap);
    pairs(map);
  }
  void write(const TypedObject& object) {
    u8(kObject);
    rawText(object.alias);
    pairs(object.fields);
  }
};

// Serves one read. A method that fails returns nullopt once fail() has noted the reason, and its
// callers pass that on without a message of their own. The bytes and the aliases are referred to,
// not copied, and must outlive the reader.
class Reader {
public:
  Reader(std::span<const std::uint8_t> bytes, const ClassAliases& aliases)
      : bytes_(bytes), aliases_(aliases) {}

  std::optional<ObjectValue> file() {
    if (bytes_.size() < kMagic.size() ||
        std::memcmp(bytes_.data(), kMagic.data(), kMagic.size()) != 0) {
      return fail("not an encoded object (bad header)");
    }
    pos_ = kMagic.size();
    std::optional<ObjectValue> root = value(0);
    if (!root) return std::nullopt;
    if (pos_ != bytes_.size()) return fail("bytes after the value");
    return root;
  }

  const std::string& error() const { return error_; }

private:
  std::nullopt_t fail(const std::string& message) {
    // The offset is where the cursor stands at the time of the call, so whether a method has
    // already moved it decides which byte the message names.
    if (error_.empty()) error_ = message + " at byte " + std::to_string(pos_);
    return std::nullopt;
  }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  std::optional<std::uint8_t> u8() {
    if (remaining() < 1) return fail("truncated");
    return bytes_[pos_++];
  }
  std::optional<std::uint32_t> u32() {
    if (remaining() < 4) return fail("truncated");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | bytes_[pos_++];
    return v;
  }
  // A count of items that each take at least `minBytes`: more than the rest can hold is
  // refused before anything is reserved.
  std::optional<std::size_t> count(std::size_t minBytes) {
    std::optional<std::uint32_t> n = u32();
    if (!n) return std::nullopt;
    // With 20 bytes left after the count and minBytes 5, a count of 4 passes and 5 is refused.
    // Dividing the rest avoids a product that could overflow.
    if (*n > remaining() / minBytes) return fail("count " + std::to_string(*n) + " too large");
    return static_cast<std::size_t>(*n);
  }
  std::optional<std::string> rawText() {
    std::optional<std::size_t> length = count(1);
    if (!length) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), *length);
    // Checked before the cursor moves, so the message names the first byte of the text and not its
    // end.
    if (!isValidUtf8(text)) return fail("text is not UTF-8");
    pos_ += *length;
    return text;
  }
  std::optional<std::string> alias() {
    std::optional<std::string> name = rawText();
    if (name && !aliases_.contains(*name)) return fail("unregistered alias \"" + *name + "\"");
    return name;
  }
  std::optional<ObjectMap> pairs(std::size_t depth) {
    // A pair is at least a 4-byte key length and a 1-byte value.
    std::optional<std::size_t> n = count(5);
    if (!n) return std::nullopt;
    ObjectMap map;
    for (std::size_t i = 0; i < *n; ++i) {
      std::optional<std::string> key = rawText();
      if (!key) return std::nullopt;
      std::optional<ObjectValue> item = value(depth + 1);
      if (!item) return std::nullopt;
      // On a repeated key emplace keeps the first entry and reports false, which ends the read
      // here instead of quietly dropping the later value.
      if (!map.emplace(std::move(*key), std::move(*item)).second) return fail("duplicate key");
    }
    return map;
  }
  std::optional<ObjectArray> items(std::size_t depth) {
    std::optional<std::size_t> n = count(1);
    if (!n) return std::nullopt;
    // Not reserved: the items read, not the count, decide what is allocated.
    ObjectArray list;
    for (std::size_t i = 0; i < *n; ++i) {
      std::optional<ObjectValue> item = value(depth + 1);
      if (!item) return std::nullopt;
      list.push_back(std::move(*item));
    }
    return list;
  }
  // Typed vector items must all be of the element type.
  static bool isOfType(const ObjectValue& item, const std::string& alias) {
    // Texts and plain arrays carry no alias of their own, so these two names are matched by kind.
    // Any other alias matches only a typed object of exactly that alias, so numbers, booleans,
    // maps and nested typed vectors are refused as items.
    if (alias == "String") return item.text() != nullptr;
    if (alias == "Array") return item.get<ObjectArray>() != nullptr;
    const TypedObject* object = item.get<TypedObject>();
    return object && object->alias == alias;
  }

  std::optional<ObjectValue> value(std::size_t depth) {
    // The root is at depth 0, so values at depths 0 to 63 are read and one at 64 is refused before
    // its tag is looked at. This bounds the recursion through items() and pairs().
    if (depth >= kMaxObjectDepth) return fail("nesting too deep");
    std::optional<std::uint8_t> tag = u8();
    if (!tag) return std::nullopt;
    switch (*tag) {
      case kNone:
        return ObjectValue{};
      case kFalse:
        return ObjectValue{false};
      case kTrue:
        return ObjectValue{true};
      case kNumber: {
        if (remaining() < 8) return fail("truncated");
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | bytes_[pos_++];
        return ObjectValue{std::bit_cast<double>(bits)};
      }
      case kText: {
        std::optional<std::string> text = rawText();
        if (!text) return std::nullopt;
        return ObjectValue{std::move(*text)};
      }
      case kArray: {
        std::optional<ObjectArray> list = items(depth);
        if (!list) return std::nullopt;
        return ObjectValue{std::move(*list)};
      }
      case kVector: {
        // A typed vector needs two registered aliases, "Vector" and that of its elements. This
        // holds for "String" and "Array" as elements too, and for a vector without items.
        if (!aliases_.contains("Vector")) return fail("unregistered alias \"Vector\"");
        std::optional<std::string> element = alias();
        if (!element) return std::nullopt;
        std::optional<ObjectArray> list = items(depth);
        if (!list) return std::nullopt;
        // Types are checked once the whole list is read, so a malformed item is reported ahead of
        // a mismatched one, and the offset for a mismatch lies after the last item.
        for (const ObjectValue& item : *list) {
          if (!isOfType(item, *element)) return fail("vector item is not a " + *element);
        }
        return ObjectValue{TypedVector{std::move(*element), std::move(*list)}};
      }
      case kMap: {
        std::optional<ObjectMap> map = pairs(depth);
        if (!map) return std::nullopt;
        return ObjectValue{std::move(*map)};
      }
      case kObject: {
        std::optional<std::string> name = alias();
        if (!name) return std::nullopt;
        std::optional<ObjectMap> fields = pairs(depth);
        if (!fields) return std::nullopt;
        return ObjectValue{TypedObject{std::move(*name), std::move(*fields)}};
      }
      default:
        // Steps back onto the tag so that the message names its own byte: a 9 right after the
        // header gives "unknown tag 9 at byte 4".
        --pos_;
        return fail("unknown tag " + std::to_string(*tag));
    }
  }

  std::span<const std::uint8_t> bytes_;
  const ClassAliases& aliases_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::vector<std::uint8_t> writeObject(const ObjectValue& value) {
  Writer writer;
  writer.bytes.assign(kMagic.begin(), kMagic.end());
  writer.value(value);
  // A member of a local is not moved by a plain return, so without std::move the whole buffer
  // would be copied.
  return std::move(writer.bytes);
}

std::variant<ObjectValue, ObjectError> readObject(std::span<const std::uint8_t> bytes,
                                                  const ClassAliases& aliases) {
  Reader reader(bytes, aliases);
  std::optional<ObjectValue> root = reader.file();
  if (!root) return ObjectError{reader.error()};
  return std::move(*root);
}

std::variant<ObjectValue, ObjectError> readCompressedObject(std::span<const std::uint8_t> bytes,
                                                            const ClassAliases& aliases) {
  // The inflated buffer lives only for this call. That is enough, because the reader copies each
  // text into the tree it returns.
  std::optional<std::vector<std::uint8_t>> inflated = inflateZlib(bytes, kMaxInflated);
  if (!inflated) return ObjectError{"not a complete zlib stream"};
  return readObject(*inflated, aliases);
}

std::vector<std::uint8_t> writeCompressedObject(const ObjectValue& value) {
  // The header is deflated along with the value, so "VOB1" lies inside the zlib stream and not in
  // front of it.
  return deflateZlib(writeObject(value));
}

}  // namespace platform::codec
