#include "platform/render/renderer_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using platform::render::RendererChoice;

TEST(RendererChoice, NamesReadBackAsTheChoiceTheyName) {
  struct Case {
    const char* text;
    std::optional<RendererChoice> choice;
  };
  const Case cases[] = {
      {"auto", RendererChoice::kAuto},
      {"gpu", RendererChoice::kGpu},
      {"cpu", RendererChoice::kCpu},
      {"GPU", std::nullopt},
      {"", std::nullopt},
      {"cpu ", std::nullopt},
      {"opengl", std::nullopt},
      {"software", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::render::parseRendererChoice(c.text), c.choice) << '"' << c.text << '"';
    if (c.choice) {
      EXPECT_EQ(platform::render::rendererChoiceName(*c.choice), c.text);
    }
  }
}

class RenderNodes : public ::testing::Test {
protected:
  void SetUp() override {
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software != nullptr) saved_ = software;
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
  }
  void TearDown() override {
    if (saved_)
      ::setenv("LIBGL_ALWAYS_SOFTWARE", saved_->c_str(), 1);
    else
      ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
  }
  fs::path dri() const { return dir_.path() / "dri"; }
  void node(const std::string& name) const {
    fs::create_directories(dri());
    std::ofstream(dri() / name) << "";
  }
  testing_support::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(RenderNodes, AutoTakesTheGpuOnlyWithARenderNodeItCanOpen) {
  using platform::render::hasGpuRenderNode;
  using platform::render::resolveRendererChoice;
  // No folder at all, as in a container.
  EXPECT_FALSE(hasGpuRenderNode(dri()));
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kAuto, dri()), RendererChoice::kCpu);
  // A display's card node alone draws nothing off the screen's own path.
  node("card0");
  EXPECT_FALSE(hasGpuRenderNode(dri()));
  // A render node that cannot be opened (here a folder) is as good as none.
  fs::create_directories(dri() / "renderD129");
  EXPECT_FALSE(hasGpuRenderNode(dri()));
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kAuto, dri()), RendererChoice::kCpu);
  node("renderD128");
  EXPECT_TRUE(hasGpuRenderNode(dri()));
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kAuto, dri()), RendererChoice::kGpu);
  // Mesa told to draw in software would run its software OpenGL on the GPU's node.
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kAuto, dri()), RendererChoice::kCpu);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "0", 1);
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kAuto, dri()), RendererChoice::kGpu);
  // An explicit choice stands whatever the machine has.
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kCpu, dri()), RendererChoice::kCpu);
  fs::remove_all(dri());
  EXPECT_EQ(resolveRendererChoice(RendererChoice::kGpu, dri()), RendererChoice::kGpu);
}

}  // namespace
