#pragma once
// The runtime's object encoding: one value tree written as bytes, the form of the embedded
// rail resources (themselves zlib streams of it).
//
// Format (all integers big-endian):
//   file    := "VOB1" value            (nothing may follow the value)
//   value   := tag payload
//   tag 0   none
//   tag 1/2 false / true
//   tag 3   number: 8-byte IEEE 754 double
//   tag 4   text: u32 byte length, UTF-8 bytes
//   tag 5   array: u32 count, count values
//   tag 6   typed vector: text element alias, u32 count, count values
//   tag 7   map keyed by text: u32 count, count (text key, value) pairs, keys ascending
//   tag 8   typed object: text class alias, u32 count, count (text field name, value)
// Texts inside the structure (aliases, keys, names) are written without their tag.
//
// The reader refuses, with a message, anything that is not exactly such a tree: an unknown
// tag, a count or length that the remaining bytes cannot hold (so no allocation passes the
// input's size), text that is not UTF-8, a duplicate key, an alias that is not registered,
// nesting deeper than kMaxObjectDepth, trailing bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/codec/class_aliases.h"
#include "platform/codec/object_value.h"

namespace platform::codec {

inline constexpr std::size_t kMaxObjectDepth = 64;

struct ObjectError {
  std::string message;
};

std::vector<std::uint8_t> writeObject(const ObjectValue& value);

// Reads with the given registry of aliases (by default the runtime's).
std::variant<ObjectValue, ObjectError> readObject(std::span<const std::uint8_t> bytes,
                                                  const ClassAliases& aliases = classAliases());

// A zlib stream of the encoding, as the embedded resources hold it.
std::variant<ObjectValue, ObjectError> readCompressedObject(
    std::span<const std::uint8_t> bytes, const ClassAliases& aliases = classAliases());
std::vector<std::uint8_t> writeCompressedObject(const ObjectValue& value);

}  // namespace platform::codec
