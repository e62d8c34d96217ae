/*
 * Checks that secret buffers are zeroed before their memory goes back to the heap. A recording
 * allocator looks at each block as it is released and notes the result in a Record, which the
 * tests read after the buffers are gone. The first test shows that the probe can fail, without
 * which the later results would prove little. The last covers wiping an ordinary string in place.
 */
#include "platform/device/secret_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What each released block held at the moment it went back to the heap.
struct Release {
  std::size_t size = 0;
  bool zeroed = false;
};

// Releases equal to allocations at the end means no block escaped the check.
struct Record {
  std::size_t allocations = 0;
  std::vector<Release> releases;
};

template <typename T>
struct RecordingAllocator {
  using value_type = T;
  // Not owned. The record must outlive every container using it, so the tests declare it outside
  // the inner scope.
  Record* record = nullptr;

  explicit RecordingAllocator(Record* r) : record(r) {}
  // Containers may rebind the allocator to another type; the converted one writes to the same
  // record.
  template <typename U>
  RecordingAllocator(const RecordingAllocator<U>& other) : record(other.record) {}

  T* allocate(std::size_t n) {
    ++record->allocations;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    // Looks at the whole block, spare capacity included, and must do so before the deallocate
    // below, after which the bytes may not be read.
    record->releases.push_back(
        {n * sizeof(T), std::all_of(bytes, bytes + n * sizeof(T), [](auto b) { return b == 0; })});
    std::allocator<T>().deallocate(p, n);
  }
  // Standard containers take over a block on move assignment only if the allocators compare equal,
  // as this one does not ask to be propagated. Unequal ones would copy into a block of their own.
  friend bool operator==(const RecordingAllocator& a, const RecordingAllocator& b) {
    return a.record == b.record;
  }
};

using RecordedSecret = platform::BasicSecret<char, RecordingAllocator<char>>;

constexpr std::string_view kKey = "account-key-5b8d3e6f-0123456789abcdef";

bool allZeroed(const Record& record) {
  // True for an empty list as well, so the tests also check the number of releases.
  return std::all_of(record.releases.begin(), record.releases.end(),
                     [](const Release& r) { return r.zeroed; });
}

// The probe itself: without the wiping allocator, a released block still holds the key.
TEST(SecretText, TheProbeSeesWhatAPlainBufferLeavesBehind) {
  Record record;
  {
    std::vector<char, RecordingAllocator<char>> plain(kKey.begin(), kKey.end(),
                                                      RecordingAllocator<char>(&record));
  }
  ASSERT_EQ(record.releases.size(), 1u);
  EXPECT_FALSE(record.releases[0].zeroed);
}

TEST(SecretText, EveryBlockItReleasesIsZeroed) {
  Record record;
  {
    RecordedSecret secret(kKey, RecordingAllocator<char>(&record));
    EXPECT_EQ(secret, kKey);
    // Growth moves the bytes to a new block: the old one goes back wiped.
    for (int i = 0; i < 200; ++i) secret.bytes().push_back('k');
    EXPECT_GT(record.releases.size(), 0u) << "the buffer grew";

    RecordedSecret taken(std::move(secret));
    // Read after the move construction but before the move assignment, so the one extra release
    // expected below is the block other held.
    const std::size_t releasedBeforeMove = record.releases.size();
    EXPECT_TRUE(secret.empty()) << "a moved-from secret holds nothing";
    EXPECT_EQ(taken.size(), kKey.size() + 200);
    EXPECT_EQ(taken.view().substr(0, kKey.size()), kKey);

    RecordedSecret other("another-key-9f8e7d6c", RecordingAllocator<char>(&record));
    other = std::move(taken);  // other's own block is released
    EXPECT_EQ(record.releases.size(), releasedBeforeMove + 1);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(other.view().substr(0, kKey.size()), kKey);
  }
  EXPECT_EQ(record.releases.size(), record.allocations) << "every block was released";
  EXPECT_TRUE(allZeroed(record));
}

TEST(SecretText, ADuplicateIsASecondOwnedCopy) {
  Record record;
  {
    RecordedSecret secret(kKey, RecordingAllocator<char>(&record));
    RecordedSecret copy = secret.duplicate();
    EXPECT_EQ(copy, kKey);
    // A shared block would be released once; two separate ones give the two releases counted
    // below.
    EXPECT_NE(copy.data(), secret.data());
  }
  EXPECT_EQ(record.releases.size(), 2u);
  EXPECT_TRUE(allZeroed(record));
}

TEST(SecretText, WipingATemporaryZeroesItsBytesAndEmptiesIt) {
  std::string text(kKey);
  // Room for 200 characters is beyond any small-string buffer, so the 37 of the key sit on the
  // heap.
  text.reserve(200);  // kept: wipe leaves the block in place, only zeroed
  const char* block = text.data();
  // Saved now, because size() is 0 after the wipe.
  const std::size_t size = text.size();
  platform::wipe(text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.data(), block);
  EXPECT_TRUE(std::all_of(block, block + size, [](char c) { return c == 0; }));
}

}  // namespace
