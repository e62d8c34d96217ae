/*
 * Walks CBOR bytes head by head without building a value, so that a declared length or count is
 * held against the bytes left before the decoder acts on it. The recursive walk shares one cursor
 * and one item count, and a refusal at any depth ends it. Decoding runs this walk first and hands
 * the bytes to nlohmann::json only when it passes.
 */
#include "platform/codec/cbor_bounds.h"

namespace platform::codec {

namespace {

// Good for one walk, since the cursor and the item count are not reset. It refers to the bytes and
// the limits without copying them, so both must outlive it.
class Walker {
public:
  Walker(std::span<const std::uint8_t> bytes, const CborLimits& limits)
      : bytes_(bytes), limits_(limits) {}

  bool whole() { return item(0) && pos_ == bytes_.size(); }

private:
  std::size_t left() const { return bytes_.size() - pos_; }

  // Reads the argument of a head; false for a reserved or truncated one.
  bool argument(std::uint8_t info, std::uint64_t& value) {
    if (info < 24) {
      value = info;
      return true;
    }
    std::size_t size = 0;
    // Info 24 to 27 puts the argument in the next 1, 2, 4 or 8 bytes: 0x19 0x01 0x00 has info 25
    // and gives 256.
    switch (info) {
      case 24:
        size = 1;
        break;
      case 25:
        size = 2;
        break;
      case 26:
        size = 4;
        break;
      case 27:
        size = 8;
        break;
      default:
        return false;
    }
    if (left() < size) return false;
    value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes_[pos_++];
    return true;
  }

  // One data item; `isBreak` reports the "break" stop code instead of an item.
  bool item(std::size_t depth, bool* isBreak = nullptr) {
    if (depth > limits_.maxDepth || ++items_ > limits_.maxItems || left() < 1) return false;
    const std::uint8_t head = bytes_[pos_++];
    const std::uint8_t major = head >> 5;
    const std::uint8_t info = head & 0x1F;

    if (info == 31) {
      switch (major) {
        case 2:
        case 3:
          return chunks(major, depth);
        case 4:
          return indefiniteItems(depth, 1);
        case 5:
          return indefiniteItems(depth, 2);
        case 7:
          // A break is taken only where an indefinite array or map may end; under a tag or in
          // place of a map value it is refused.
          if (!isBreak) return false;
          *isBreak = true;
          return true;
        default:
          return false;
      }
    }

    std::uint64_t value = 0;
    if (!argument(info, value)) return false;
    switch (major) {
      case 0:
      case 1:
        return true;
      case 2:
      case 3:
        if (value > left()) return false;
        pos_ += static_cast<std::size_t>(value);
        return true;
      case 4:
      case 5: {
        // A map entry is two items. Dividing the bytes left keeps value * per from overflowing:
        // with 5 bytes left, a map may declare at most 2 pairs.
        const std::uint64_t per = major == 5 ? 2 : 1;
        // Every item takes at least one byte.
        if (value > left() / per) return false;
        for (std::uint64_t i = 0; i < value * per; ++i)
          if (!item(depth + 1)) return false;
        return true;
      }
      case 6:
        return item(depth + 1);
      default:  // 7: simple values and floats; the argument already consumed them
        // A simple value below 32 is not well-formed in the two-byte form, so 0xF8 0x10 is
        // refused.
        return info != 24 || value >= 32;
    }
  }

  bool chunks(std::uint8_t major, std::size_t depth) {
    for (;;) {
      if (left() < 1) return false;
      if (bytes_[pos_] == 0xFF) {
        ++pos_;
        return true;
      }
      // Chunks must be definite strings of the same major type as the whole.
      if ((bytes_[pos_] >> 5) != major || (bytes_[pos_] & 0x1F) == 31) return false;
      if (!item(depth + 1)) return false;
    }
  }

  bool indefiniteItems(std::size_t depth, int per) {
    for (;;) {
      bool stop = false;
      if (!item(depth + 1, &stop)) return false;
      if (stop) return true;
      for (int i = 1; i < per; ++i)
        if (!item(depth + 1)) return false;
    }
  }

  std::span<const std::uint8_t> bytes_;
  const CborLimits& limits_;
  std::size_t pos_ = 0;
  std::size_t items_ = 0;
};

}  // namespace

bool cborWithinBounds(std::span<const std::uint8_t> bytes, const CborLimits& limits) {
  return Walker(bytes, limits).whole();
}

std::optional<nlohmann::json> decodeBoundedCbor(std::span<const std::uint8_t> bytes,
                                                const CborLimits& limits) {
  if (!cborWithinBounds(bytes, limits)) return std::nullopt;
  try {
    auto value = nlohmann::json::from_cbor(bytes.begin(), bytes.end(), /*strict=*/true,
                                           /*allow_exceptions=*/false);
    // The walk does not look at the types of map keys, so the library may still refuse what it let
    // through.
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (...) {
    // The decoder may still throw (allocation, a tag it refuses); the bytes are then no value.
    return std::nullopt;
  }
}

}  // namespace platform::codec
