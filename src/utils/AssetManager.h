#pragma once
// The registry of the app's artwork. It is given folders at start-up, loads every usable file
// in them one at a time while reporting progress, turns pictures into textures and XML
// descriptors into texture atlases and bitmap fonts, and afterwards answers lookups by name.
//
// Names come from file addresses: "assets/textures/2x/ICON_GEAR.png" is named "ICON_GEAR",
// and "%20" in an address reads as a space. Loads wait on the frame clock between files
// (1 ms) and, while the display has no graphics context yet, before starting (1 s).
//
// Adding a second texture, atlas or sound under a taken name throws std::invalid_argument
// with the name; so does enqueuing an address no name can be taken from. During loadQueue
// such faults (and files that do not decode) are reported and the entry is skipped, so that a
// damaged package still ends with progress 1 instead of stopping the start-up half way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "platform/device/lifetime.h"

namespace platform::display {
class Texture;
class TextureAtlas;
}  // namespace platform::display

class AssetManager {
public:
  using TexturePtr = std::shared_ptr<platform::display::Texture>;
  using AtlasPtr = std::shared_ptr<platform::display::TextureAtlas>;
  using ProgressCallback = std::function<void(double ratio)>;
  using LogSink = std::function<void(std::string_view line)>;

  // An encoded sound. The desktop build has no audio output, so sounds are kept by name but
  // never heard.
  struct Sound {
    std::vector<std::uint8_t> bytes;
  };
  using SoundPtr = std::shared_ptr<Sound>;

  // scaleFactor: the content scale of every texture made here; 0 or less takes the stage's
  // current one when loading starts.
  explicit AssetManager(double scaleFactor = -1, bool useMipmaps = false);
  ~AssetManager();
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  double scaleFactor() const { return scaleFactor_; }
  bool useMipMaps() const { return useMipmaps_; }
  bool verbose() const { return verbose_; }
  void setVerbose(bool verbose) { verbose_ = verbose; }
  bool mute() const { return mute_; }
  void setMute(bool mute) { mute_ = mute; }

  // Where log lines go ("[AssetManager] message"); standard error by default. Lines are
  // written only while verbose is set, except reports of entries skipped for a fault.
  void setLogSink(LogSink sink);
  // Whether the display has a graphics context to make textures in; loadQueue waits 1 s and
  // asks again while it has none. Always ready unless told otherwise.
  void setGraphicsReady(std::function<bool()> ready);

  // A file or a folder: a folder is enqueued with all its entries, recursively, in name
  // order; hidden entries, missing paths and unsupported extensions are skipped (and logged).
  void enqueue(const std::filesystem::path& source);
  // A list, element by element.
  void enqueue(const std::vector<std::filesystem::path>& sources);
  // A file address given as text: queued as it is, without looking at the file.
  void enqueueAddress(const std::string& address);

  // The queue as (name, address) pairs, oldest first.
  std::vector<std::pair<std::string, std::string>> queuedAssets() const;
  std::size_t numQueuedAssets() const { return queue_.size(); }

  // Loads everything queued, most recently queued first, reporting progress from 0 to 1.
  // Progress 1 comes once, after the descriptors were processed; with nothing queued it
  // comes at once, from inside this call.
  void loadQueue(ProgressCallback onProgress);

  // The texture of that name, else the region of that name in the first atlas (by name)
  // that has one, else the same lookup with ".png" appended; null when nothing matches.
  TexturePtr getTexture(std::string_view name) const;
  // Every texture and atlas region whose name starts with prefix, by name ignoring case.
  std::vector<TexturePtr> getTextures(std::string_view prefix = "") const;
  std::vector<std::string> getTextureNames(std::string_view prefix = "") const;
  AtlasPtr getTextureAtlas(std::string_view name) const;
  SoundPtr getSound(std::string_view name) const;
  std::vector<std::string> getSoundNames(std::string_view prefix = "") const;
  // Plays on the single channel, stopping the previous sound. False when muted, when there
  // is no such sound, and always on the desktop, which has no audio output.
  bool playSound(std::string_view name);

  void addTexture(const std::string& name, TexturePtr texture);
  void addTextureAtlas(const std::string& name, AtlasPtr atlas);
  void addSound(const std::string& name, SoundPtr sound);
  // Removal forgets the object; dispose releases this registry's hold on it (a texture
  // still shown elsewhere stays alive until its last user lets go).
  void removeTexture(std::string_view name, bool dispose = true);
  void removeTextureAtlas(std::string_view name, bool dispose = true);
  void removeSound(std::string_view name, bool dispose = true);
  // Forgets everything, queue included.
  void purge();
  void dispose();

  // The name an address gives its asset; throws std::invalid_argument with
  // "Could not extract name from String '<address>'" when none can be taken.
  static std::string getName(std::string_view address);

private:
  struct QueuedAsset {
    std::string name;
    std::string address;
  };
  struct Descriptor;
  struct LoadSession;

  void log(std::string_view message) const;
  void report(std::string_view message) const;  // a fault: written even when not verbose
  void enqueueFile(const std::filesystem::path& file);
  void enqueueEntry(const std::string& name, const std::string& address);
  void processed(const std::shared_ptr<LoadSession>& session);
  void loadNext(const std::shared_ptr<LoadSession>& session);
  void loadEntry(const QueuedAsset& asset, LoadSession& session);
  void processDescriptors(LoadSession& session);
  double textureScale() const;

  double scaleFactor_;
  bool useMipmaps_;
  bool verbose_ = false;
  bool mute_ = false;
  LogSink logSink_;
  std::function<bool()> graphicsReady_;
  std::vector<QueuedAsset> queue_;
  std::map<std::string, TexturePtr, std::less<>> textures_;
  std::map<std::string, AtlasPtr, std::less<>> atlases_;
  std::map<std::string, SoundPtr, std::less<>> sounds_;
  // Expires with the manager, so delayed calls that outlive it do nothing.
  platform::Lifetime life_;
};
