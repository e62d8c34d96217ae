/*
 * Writes nested values to a tagged binary form, plain and zlib-compressed, and reads them back
 * against a set of registered class aliases. Reading returns either the value or an error with a
 * message, and errorOf turns that into a text the tests can search. The sample builders supply
 * valid input, while Raw assembles byte sequences by hand for the refusals. Readers must reject
 * damaged input with a specific message, so the tests match parts of the wording.
 */
#include "platform/codec/object_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/zlib_stream.h"

namespace {

using namespace platform::codec;
using Bytes = std::vector<std::uint8_t>;

// Builds the set of aliases a reader will accept; leaving one out is how the refusal tests provoke
// an error.
ClassAliases registered(std::initializer_list<const char*> names) {
  ClassAliases aliases;
  for (const char* name : names) aliases.add(name);
  return aliases;
}

const ClassAliases kAliases = registered({"Graph", "String", "Edge", "Vector", "Array"});

// Covers typed objects, typed vectors and plain arrays nested in one another, with non-ASCII text
// and empty arrays among them.
ObjectValue sampleGraph() {
  ObjectArray firstLinks{
      TypedObject{"Edge", {{"from", 0}, {"to", 1}, {"distance", 1.25}, {"time", 2.5}}}};
  return TypedObject{
      "Graph",
      {{"nodes", TypedVector{"String", {"NS1", "CG", "Jurong East \xE2\x80\x93 west"}}},
       {"edges", TypedVector{"Array", {firstLinks, ObjectArray{}, ObjectArray{}}}}}};
}

// Holds awkward map content: a key that is a prefix of another, an empty key with an empty text, a
// null inside an array and a very large number.
ObjectValue sampleMap() {
  return ObjectMap{{"NS1/EW24", ObjectMap{{"x", 10}, {"y", -4.5}}},
                   {"NS1/EW24_", ObjectMap{{"x", 12}, {"y", 30}}},
                   {"flags", ObjectArray{true, false, ObjectValue{}, 1e300, -0.0}},
                   {"", ""}};
}

// Gives an empty string when the result is a value, so the refusal tests can take empty to mean
// accepted.
std::string errorOf(const std::variant<ObjectValue, ObjectError>& result) {
  const ObjectError* error = std::get_if<ObjectError>(&result);
  return error ? error->message : std::string();
}

TEST(ObjectEncoding, RoundTripsEveryKindOfValue) {
  for (const ObjectValue& value : {sampleGraph(), sampleMap(), ObjectValue{}, ObjectValue{7}}) {
    auto plain = readObject(writeObject(value), kAliases);
    ASSERT_TRUE(std::holds_alternative<ObjectValue>(plain)) << errorOf(plain);
    EXPECT_EQ(std::get<ObjectValue>(plain), value);
    auto packed = readCompressedObject(writeCompressedObject(value), kAliases);
    ASSERT_TRUE(std::holds_alternative<ObjectValue>(packed)) << errorOf(packed);
    EXPECT_EQ(std::get<ObjectValue>(packed), value);
  }
}

TEST(ObjectEncoding, MembersReachFieldsAndMapEntries) {
  ObjectValue graph = sampleGraph();
  ASSERT_NE(graph.member("nodes"), nullptr);
  EXPECT_EQ(graph.member("nodes")->get<TypedVector>()->items.size(), 3u);
  EXPECT_EQ(graph.member("absent"), nullptr);
  // The temporary map lives until the end of the whole expression, which keeps the pointers
  // returned by the chained member calls valid.
  EXPECT_EQ(*sampleMap().member("NS1/EW24")->member("y")->number(), -4.5);
  // Asking a plain number for a member gives null, just as an absent name does.
  EXPECT_EQ(ObjectValue{3}.member("x"), nullptr);
}

TEST(ObjectEncoding, RefusesEveryTruncation) {
  Bytes bytes = writeObject(sampleGraph());
  // Tries each proper prefix, from no bytes up to one short of the full length, so a cut inside a
  // count, a text or a number is covered.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(errorOf(readObject(cut, kAliases)).empty()) << "cut at " << size;
  }
}

TEST(ObjectEncoding, RefusesAliasesThatAreNotRegistered) {
  Bytes graph = writeObject(sampleGraph());
  struct Case {
    ClassAliases aliases;
    std::string expected;
  };
  // Each list lacks one alias that the graph uses. The last one shows that a typed vector needs
  // "Vector" registered as well as the alias of its items.
  const Case cases[] = {
      {registered({"String", "Edge", "Vector", "Array"}), "unregistered alias \"Graph\""},
      {registered({"Graph", "Edge", "Vector", "Array"}), "unregistered alias \"String\""},
      {registered({"Graph", "String", "Vector", "Array"}), "unregistered alias \"Edge\""},
      {registered({"Graph", "String", "Edge", "Array"}), "unregistered alias \"Vector\""},
  };
  for (const Case& c : cases) {
    EXPECT_NE(errorOf(readObject(graph, c.aliases)).find(c.expected), std::string::npos)
        << c.expected << ": " << errorOf(readObject(graph, c.aliases));
  }
}

// Builds encodings by hand, for inputs the writer never makes.
struct Raw {
  // Starts with the four header bytes the reader expects, so a hand-made case gets past the header
  // check and fails on its body.
  Bytes bytes{'V', 'O', 'B', '1'};
  Raw& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Raw& u32(std::uint32_t v) {
    // Writes the highest byte first: 0x01020304 becomes 1, 2, 3, 4.
    for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(v >> shift));
    return *this;
  }
  Raw& text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
};

TEST(ObjectEncoding, RefusesMalformedInput) {
  Raw deep;
  // Builds a hundred arrays, each holding the next, around a single tag 0 value. The bytes are
  // well formed, so only the depth limit can refuse them.
  for (int i = 0; i < 100; ++i) deep.u8(5).u32(1);
  deep.u8(0);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string expected;
  };
  // The oversized counts are followed by almost no data, yet must be reported as too large. "Edge"
  // is a registered alias, so that case gets as far as its field count. In the vector case the
  // item has tag 3 and eight bytes where a text, tag 4, is due.
  const Case cases[] = {
      {"no header", Bytes{0, 1, 2}, "bad header"},
      {"wrong header", Bytes{'V', 'O', 'B', '2', 0}, "bad header"},
      {"huge text length", Raw().u8(4).u32(0xFFFFFFFF).bytes, "too large"},
      {"huge array count", Raw().u8(5).u32(0x7FFFFFFF).u8(0).bytes, "too large"},
      {"huge map count", Raw().u8(7).u32(0x10000000).bytes, "too large"},
      {"huge field count", Raw().u8(8).text("Edge").u32(0xFFFFFF00).bytes, "too large"},
      {"unknown tag", Raw().u8(9).bytes, "unknown tag 9"},
      {"trailing bytes", Raw().u8(0).u8(0).bytes, "bytes after the value"},
      {"bad UTF-8", Raw().u8(4).text("\xC3\x28").bytes, "not UTF-8"},
      {"duplicate key", Raw().u8(7).u32(2).text("a").u8(0).text("a").u8(0).bytes, "duplicate key"},
      {"vector item of another type", Raw().u8(6).text("String").u32(1).u8(3).u32(0).u32(0).bytes,
       "not a String"},
      {"nesting too deep", deep.bytes, "nesting too deep"},
  };
  for (const Case& c : cases) {
    std::string error = errorOf(readObject(c.bytes, kAliases));
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": \"" << error << "\"";
  }
}

TEST(ObjectEncoding, RefusesACompressedStreamThatIsNotWhole) {
  const Bytes packed = writeCompressedObject(sampleMap());
  // Guards the iterator arithmetic below, which steps back three bytes from the end.
  ASSERT_GT(packed.size(), 3u);
  const Bytes cut(packed.begin(), packed.end() - 3);
  EXPECT_EQ(errorOf(readCompressedObject(cut, kAliases)), "not a complete zlib stream");
  // This stream inflates without error, so the refusal has to come from the header check on the
  // inflated bytes.
  Bytes notEncoded = deflateZlib(Bytes{'x', 'y'});
  EXPECT_NE(errorOf(readCompressedObject(notEncoded, kAliases)).find("bad header"),
            std::string::npos);
}

}  // namespace
