// A frame in which nothing marked the list screen allocates nothing: it draws the batches
// of the last redraw again. Allocations are counted by replacing the global operator new
// for this test program, on the test's own thread only.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/display/quad_batch.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
#include "platform/render/renderer.h"
#include "tests/src/screens/demo_app.h"

namespace {
std::atomic<long> allocations{0};
thread_local bool counting = false;

class CountAllocations {
public:
  CountAllocations() {
    allocations = 0;
    counting = true;
  }
  ~CountAllocations() { counting = false; }
  long count() const { return allocations.load(); }
};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
// Every form that pairs with the deletes below, so that no library frees with free() what
// the sanitizer's own new gave it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
// Kept out of line: inlined, the compiler would see free() meet a pointer from new.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace list_test {
namespace {

TEST(IdleFrameTest, DrawingAnUnmarkedListScreenAllocatesNothing) {
  DemoApp app;
  DemoListScreen& screen = app.show(1000);
  screen.setScrollY(-2000);
  app.frame();
  ASSERT_FALSE(screen.mRedrawRequired);
  const std::size_t rowQuads = screen.mRowLayer->numQuads();
  ASSERT_GT(rowQuads, 0u);
  const int redraws = screen.redrawCalls;
  platform::render::Renderer& renderer = *app.frameLoop().renderer();
  // The first draws upload the textures, and the software GL driver compiles its shaders.
  for (int i = 0; i < 3; ++i) app.stage().draw(renderer);

  long counted = 0;
  {
    CountAllocations count;
    for (int i = 0; i < 10; ++i) app.stage().draw(renderer);
    counted = count.count();
  }
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(screen.mRowLayer->numQuads(), rowQuads) << "the same batches, drawn again";
  EXPECT_EQ(screen.redrawCalls, redraws);
}

TEST(IdleFrameTest, AWholeIdleFrameAllocatesNothing) {
  DemoApp app;
  DemoListScreen& screen = app.show(1000);
  app.step(0.2);
  const int redraws = screen.redrawCalls;
  long counted = 0;
  {
    CountAllocations count;
    for (int i = 0; i < 10; ++i) app.frame();
    counted = count.count();
  }
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(screen.redrawCalls, redraws);

  // The same frames with a mark do allocate (the rows' texts are laid out): the count sees
  // what it should.
  {
    CountAllocations count;
    screen.setScrollY(-100);
    app.frame();
    counted = count.count();
  }
  EXPECT_GT(counted, 0);
}

}  // namespace
}  // namespace list_test
