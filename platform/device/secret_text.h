#pragma once
// Secrets in memory (the data text, account keys): one owned copy, wiped when it is released.
// Every buffer a SecretText or SecretBytes lets go of, on growth, move-assignment or
// destruction, is overwritten with zeros first, by a wipe the compiler may not drop. The
// types are move-only, so a copy is always something written out (duplicate()).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Zeros that are never optimised away, even just before the memory is freed.
void wipeBytes(void* bytes, std::size_t size);
// A temporary that held a secret: its bytes are zeroed and it is left empty.
void wipe(std::string& text);
void wipe(std::vector<std::uint8_t>& bytes);

// Wipes every block before handing it back to Base.
template <typename T, typename Base = std::allocator<T>>
struct WipingAllocator : Base {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other =
        WipingAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };
  WipingAllocator() = default;
  explicit WipingAllocator(const Base& base) : Base(base) {}
  template <typename U, typename B>
  WipingAllocator(const WipingAllocator<U, B>& other) : Base(static_cast<const B&>(other)) {}

  T* allocate(std::size_t n) { return std::allocator_traits<Base>::allocate(*this, n); }
  void deallocate(T* p, std::size_t n) {
    wipeBytes(p, n * sizeof(T));
    std::allocator_traits<Base>::deallocate(*this, p, n);
  }
  friend bool operator==(const WipingAllocator& a, const WipingAllocator& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};

// Move-only bytes. Kept in a vector rather than a string: a string's short form lives inside
// the object and would be copied, not handed over, by a move.
template <typename T, typename Base = std::allocator<T>>
class BasicSecret {
public:
  using Bytes = std::vector<T, WipingAllocator<T, Base>>;

  BasicSecret() = default;
  explicit BasicSecret(const Base& base) : bytes_(WipingAllocator<T, Base>(base)) {}
  BasicSecret(std::string_view text, const Base& base = Base())
      : bytes_(text.begin(), text.end(), WipingAllocator<T, Base>(base)) {}
  BasicSecret(const BasicSecret&) = delete;
  BasicSecret& operator=(const BasicSecret&) = delete;
  BasicSecret(BasicSecret&&) noexcept = default;
  BasicSecret& operator=(BasicSecret&&) noexcept = default;
  ~BasicSecret() = default;  // the allocator wipes the block

  BasicSecret duplicate() const {
    BasicSecret copy(static_cast<const Base&>(bytes_.get_allocator()));
    copy.bytes_.assign(bytes_.begin(), bytes_.end());
    return copy;
  }

  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  const T* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  friend bool operator==(const BasicSecret& a, std::string_view b) { return a.view() == b; }

  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }

private:
  Bytes bytes_;
};

using SecretText = BasicSecret<char>;
using SecretBytes = BasicSecret<std::uint8_t>;

}  // namespace platform
