/*
 * Loading runs as a chain of short steps on the juggler rather than as one loop. The enqueue
 * methods fill queue_, and loadQueue opens a shared LoadSession. Then processed and loadNext take
 * turns through delayed calls, one entry per turn, until the queue is empty. loadEntry puts
 * textures and sounds straight into the name maps but sets XML aside in the session, because the
 * picture a descriptor names may not be loaded yet. processDescriptors therefore runs last, and
 * afterwards the getters answer from the maps. A runtime with a juggler must be installed before a
 * non-empty queue is loaded.
 */
#include "utils/AssetManager.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/codec/bitmap.h"
#include "platform/device/whole_file.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/font_registry.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/display/texture_atlas.h"
#include "platform/display/xml_descriptor.h"
#include "platform/runtime/runtime.h"
#include "utils/TextCase.h"

namespace {

// Even so short a delay hands control back to the juggler, so the files load in separate calls and
// not in one blocking loop.
constexpr double kFileGapSeconds = 0.001;
constexpr double kContextRetrySeconds = 1.0;

// Names that differ only in case count as equal here, so std::sort may leave them in either order.
bool caseInsensitiveLess(const std::string& a, const std::string& b) {
  return lowerCase(a) < lowerCase(b);
}

// Expects the form extensionOf returns: lower case, without the dot. Passing here only admits a
// file to the queue; "atf" passes and is then turned down with a report in loadEntry.
bool supportedExtension(const std::string& extension) {
  static const char* const kExtensions[] = {"png", "jpg", "jpeg", "atf", "mp3", "xml", "fnt"};
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return extension == e; });
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty one matches at every
// position.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The lower-cased extension of an address, without the dot; empty when it has none.
std::string extensionOf(std::string_view address) {
  const std::size_t slash = address.find_last_of("/\\");
  const std::size_t dot = address.rfind('.');
  // A dot before the last slash belongs to a folder: "pack.v2/readme" has no extension, while
  // "pack.v2/icon.PNG" gives "png".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return {};
  }
  return lowerCase(address.substr(dot + 1));
}

// The file an address names: a "file://" address or a plain path, "%20" read as a space.
std::filesystem::path fileOfAddress(const std::string& address) {
  std::string path = address;
  if (path.rfind("file://", 0) == 0) path = path.substr(7);
  return std::filesystem::path(replaceAll(std::move(path), "%20", " "));
}

// Far above the largest atlas page (4x); a larger file is not an asset of ours.
constexpr std::size_t kMaxAssetBytes = std::size_t{64} << 20;

// An empty prefix matches every name. A name shorter than the prefix compares unequal and is left
// out. The result follows the map's case-sensitive order, so callers that want another order sort
// it again.
template <typename Map>
std::vector<std::string> namesWithPrefix(const Map& map, std::string_view prefix) {
  std::vector<std::string> names;
  for (const auto& [name, value] : map) {
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

// An XML descriptor waiting for the end of the queue.
struct AssetManager::Descriptor {
  std::string name;
  platform::display::XmlDescriptor xml;
};

// One run of loadQueue: how many entries it started with, whom to tell, and the descriptors
// it has read so far.
struct AssetManager::LoadSession {
  // Taken once when the load starts, as the fixed base against which the shrinking queue is
  // measured.
  std::size_t total = 0;
  ProgressCallback onProgress;
  // The progress as of the last call of processed; loadEntry adds its partial share on top of it.
  double ratio = 0;
  std::vector<Descriptor> descriptors;
};

AssetManager::AssetManager(double scaleFactor, bool useMipmaps)
    : scaleFactor_(scaleFactor), useMipmaps_(useMipmaps) {}

// The delayed calls capture this and are registered under it, so they are withdrawn here. Without
// a runtime or a juggler there is nothing to withdraw them from, hence the checks before the
// access.
AssetManager::~AssetManager() {
  if (platform::Runtime::installed() && platform::Runtime::current().juggler) {
    platform::Runtime::juggler().removeDelayedCalls(this);
  }
}

void AssetManager::setLogSink(LogSink sink) {
  logSink_ = std::move(sink);
}

void AssetManager::setGraphicsReady(std::function<bool()> ready) {
  graphicsReady_ = std::move(ready);
}

void AssetManager::log(std::string_view message) const {
  if (verbose_) report(message);
}

void AssetManager::report(std::string_view message) const {
  std::string line = "[AssetManager] " + std::string(message);
  if (logSink_) {
    logSink_(line);
  } else {
    std::cerr << line << '\n';
  }
}

std::string AssetManager::getName(std::string_view address) {
  // The name is the run of word characters, white space and hyphens after the last slash or
  // backslash that such a character follows; failing that, the first such run at all. (The
  // extension that may follow stops the run, since a dot is no name character.)
  const std::string text = replaceAll(std::string(address), "%20", " ");
  // Spelled out in ASCII ranges so that the result does not depend on the locale. The last range
  // covers tab, line feed, vertical tab, form feed and carriage return.
  const auto isNameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ' || (c >= '\t' && c <= '\r');
  };
  const auto runFrom = [&](std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isNameChar(text[end])) ++end;
    return text.substr(at, end - at);
  };
  for (std::size_t at = text.size(); at-- > 0;) {
    if ((text[at] == '/' || text[at] == '\\') && at + 1 < text.size() && isNameChar(text[at + 1])) {
      return runFrom(at + 1);
    }
  }
  // Reached when no slash is followed by a name character, as in "gear.png" or "icons/", which
  // give "gear" and "icons".
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (isNameChar(text[at])) return runFrom(at);
  }
  throw std::invalid_argument("Could not extract name from String '" + std::string(address) + "'");
}

void AssetManager::enqueue(const std::vector<std::filesystem::path>& sources) {
  for (const auto& source : sources) enqueue(source);
}

void AssetManager::enqueue(const std::filesystem::path& source) {
  std::error_code error;
  const auto status = std::filesystem::status(source, error);
  if (error || !std::filesystem::exists(status)) {
    log("File or directory not found: '" + source.string() + "'");
    return;
  }
  const std::string leaf = source.filename().string();
  // Tested before the folder branch, so a hidden folder is skipped with all it contains.
  if (!leaf.empty() && leaf.front() == '.') return;  // hidden
  if (std::filesystem::is_directory(status)) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
      entries.push_back(entry.path());
    }
    // The directory iterator promises no order. Sorting makes the queue, and with it the load
    // order and which of two equal names wins, the same on each machine.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) enqueue(entry);
    return;
  }
  enqueueFile(source);
}

void AssetManager::enqueueFile(const std::filesystem::path& file) {
  const std::string address = file.string();
  if (!supportedExtension(extensionOf(address))) {
    log("Ignoring unsupported file '" + file.filename().string() + "'");
    return;
  }
  // The name is taken before anything is queued, so a throw from getName leaves the queue as it
  // was.
  enqueueEntry(getName(address), address);
}

// No check of the extension here: loadEntry tries to decode an unknown one as a picture and
// reports it if that fails.
void AssetManager::enqueueAddress(const std::string& address) {
  enqueueEntry(getName(address), address);
}

void AssetManager::enqueueEntry(const std::string& name, const std::string& address) {
  log("Enqueuing '" + name + "'");
  queue_.push_back(QueuedAsset{name, address});
}

std::vector<std::pair<std::string, std::string>> AssetManager::queuedAssets() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& asset : queue_) out.emplace_back(asset.name, asset.address);
  return out;
}

// Asked anew for each picture, so with no fixed scale factor a texture gets the stage's scale at
// the moment it is made. Without a stage the scale is 1.
double AssetManager::textureScale() const {
  if (scaleFactor_ > 0) return scaleFactor_;
  if (platform::Runtime::installed() && platform::Runtime::current().stage) {
    return platform::Runtime::stage().contentScaleFactor();
  }
  return 1.0;
}

void AssetManager::loadQueue(ProgressCallback onProgress) {
  if (graphicsReady_ && !graphicsReady_()) {
    // The token is checked before this is touched, so a retry that fires after the manager is gone
    // does nothing.
    const platform::Lifetime::Token life = life_.token();
    platform::Runtime::juggler().delayCall(
        [this, life, onProgress = std::move(onProgress)] {
          if (life.alive()) loadQueue(onProgress);
        },
        kContextRetrySeconds, 1, this);
    return;
  }
  // Opened only once graphics are ready, so entries queued during the wait count towards the
  // total. The delayed calls share ownership of the session, which keeps it alive between files.
  auto session = std::make_shared<LoadSession>();
  session->total = queue_.size();
  session->onProgress = std::move(onProgress);
  if (session->total == 0) log("nothing to load");
  processed(session);
}

void AssetManager::processed(const std::shared_ptr<LoadSession>& session) {
  // With four entries at the start and one still queued this gives 1 - 1/4 = 0.75. An empty start
  // counts as finished and avoids dividing by zero.
  session->ratio = session->total > 0 ? 1.0 - static_cast<double>(queue_.size()) /
                                                  static_cast<double>(session->total)
                                      : 1.0;
  if (!queue_.empty()) {
    const platform::Lifetime::Token life = life_.token();
    platform::Runtime::juggler().delayCall(
        [this, life, session] {
          if (life.alive()) loadNext(session);
        },
        kFileGapSeconds, 1, this);
  } else {
    // Must come before the callback below: whoever is told of progress 1 may look up atlas regions
    // and fonts at once.
    processDescriptors(*session);
  }
  if (session->onProgress) session->onProgress(session->ratio);
}

void AssetManager::loadNext(const std::shared_ptr<LoadSession>& session) {
  // The queue can have been emptied by purge since this call was scheduled. processed then finds
  // nothing left and finishes the load with progress 1.
  if (!queue_.empty()) {
    // Taken from the back and removed before loading, so an entry that throws is not tried again.
    // The catch turns faults such as a duplicate name into a report, and the chain goes on with
    // the next entry.
    QueuedAsset asset = std::move(queue_.back());
    queue_.pop_back();
    try {
      loadEntry(asset, *session);
    } catch (const std::exception& fault) {
      report(fault.what());
    }
  }
  processed(session);
}

void AssetManager::loadEntry(const QueuedAsset& asset, LoadSession& session) {
  platform::FileBytes read = platform::readFileBytes(fileOfAddress(asset.address), kMaxAssetBytes);
  if (!read) {
    log("IO error: " + read.error());
    return;
  }
  // The whole file is in: the share of this entry is done, short of the next step.
  if (session.onProgress && session.total > 0) {
    // With four entries and one done, the ratio is 0.25 and this reports 0.25 + 0.2475 = 0.4975;
    // processed then raises it to 0.5.
    session.onProgress(session.ratio + (1.0 / static_cast<double>(session.total)) * 0.99);
  }

  const std::string extension = extensionOf(asset.address);
  if (extension == "xml" || extension == "fnt") {
    auto parsed = platform::display::XmlDescriptor::parse(
        std::string_view(reinterpret_cast<const char*>(read->data()), read->size()));
    if (!parsed) {
      report("Could not parse XML '" + asset.name + "': " + parsed.error());
      return;
    }
    // Kept under the session until the queue is empty. A parse failure has already returned above,
    // so processDescriptors sees well-formed descriptors only.
    session.descriptors.push_back(Descriptor{asset.name, std::move(*parsed)});
    return;
  }
  if (extension == "mp3") {
    // The bytes are stored still encoded; nothing here checks that they are valid audio.
    addSound(asset.name, std::make_shared<Sound>(Sound{std::move(*read)}));
    return;
  }
  if (extension == "atf") {
    // No GPU here takes compressed textures.
    report("Unsupported asset type: atf ('" + asset.name + "')");
    return;
  }
  // Whatever is left is treated as a picture and judged by its content, so the extension serves
  // only for the message.
  auto bitmap = platform::decodeImage(*read);
  if (!bitmap) {
    report("Unsupported asset type: " + extension + " ('" + asset.name + "')");
    return;
  }
  addTexture(asset.name,
             platform::display::Texture::fromBitmap(std::move(*bitmap), textureScale()));
}

void AssetManager::processDescriptors(LoadSession& session) {
  // These pointers lead into session.descriptors, which must not grow or be cleared until both
  // loops below are done.
  std::vector<const Descriptor*> atlasDescriptors;
  std::vector<const Descriptor*> fontDescriptors;
  using Kind = platform::display::XmlDescriptor::Kind;
  for (const Descriptor& descriptor : session.descriptors) {
    switch (descriptor.xml.kind()) {
      case Kind::kTextureAtlas:
        atlasDescriptors.push_back(&descriptor);
        break;
      case Kind::kBitmapFont:
        fontDescriptors.push_back(&descriptor);
        break;
      case Kind::kOther:
        report("XML contents not recognized: " + descriptor.xml.rootName());
        break;
    }
  }

  // Atlases go first. One that succeeds takes its texture out of textures_, so a font naming the
  // same page would no longer find it. Each descriptor has its own try block, so one fault does
  // not stop the rest.
  for (const Descriptor* descriptor : atlasDescriptors) {
    try {
      // The atlas is named after the picture it refers to, not after its XML file: an image path
      // of "hud.png" looks up the texture "hud" and registers the atlas as "hud".
      const std::string name = getName(descriptor->xml.atlasImage());
      const auto texture = textures_.find(name);
      if (texture == textures_.end()) {
        log("Cannot create atlas: texture '" + name + "' is missing.");
        continue;
      }
      auto atlas =
          platform::display::TextureAtlas::fromDescriptor(texture->second, descriptor->xml);
      if (!atlas) {
        report("Cannot create atlas '" + name + "': " + atlas.error);
        continue;
      }
      addTextureAtlas(name, std::move(atlas.value));
      // Reached only if the atlas was added. After a duplicate name has thrown, the page stays
      // available as a plain texture.
      removeTexture(name, false);
    } catch (const std::exception& fault) {
      report(fault.what());
    }
  }

  for (const Descriptor* descriptor : fontDescriptors) {
    try {
      const std::string name = getName(descriptor->xml.fontFirstPage());
      const auto texture = textures_.find(name);
      if (texture == textures_.end()) {
        log("Cannot create bitmap font: texture '" + name + "' is missing.");
        continue;
      }
      auto font = platform::display::BitmapFont::fromDescriptor({texture->second}, descriptor->xml);
      if (!font) {
        report("Cannot create bitmap font '" + name + "': " + font.error);
        continue;
      }
      // Fonts go to the runtime's registry and not into this manager, so purge and dispose leave
      // them registered.
      platform::Runtime::fonts().registerFont(name, std::move(font.value));
      removeTexture(name, false);
    } catch (const std::exception& fault) {
      report(fault.what());
    }
  }
  session.descriptors.clear();
}

AssetManager::TexturePtr AssetManager::getTexture(std::string_view name) const {
  if (const auto found = textures_.find(name); found != textures_.end()) return found->second;
  for (const auto& [atlasName, atlas] : atlases_) {
    if (auto region = atlas->getTexture(name)) return region;
  }
  // The retried name contains ".png", so the recursion goes one level deep at most. A name that
  // already has it anywhere ends in null.
  if (name.find(".png") == std::string_view::npos) {
    return getTexture(std::string(name) + ".png");
  }
  return nullptr;
}

// A name held by both a plain texture and an atlas, or by two atlases, is listed once for each
// holder.
std::vector<std::string> AssetManager::getTextureNames(std::string_view prefix) const {
  std::vector<std::string> names = namesWithPrefix(textures_, prefix);
  for (const auto& [atlasName, atlas] : atlases_) {
    for (std::string& region : atlas->getNames(prefix)) names.push_back(std::move(region));
  }
  std::sort(names.begin(), names.end(), caseInsensitiveLess);
  return names;
}

// Resolves the names through getTexture, so its order of precedence applies: a name listed twice
// yields the same match both times.
std::vector<AssetManager::TexturePtr> AssetManager::getTextures(std::string_view prefix) const {
  std::vector<TexturePtr> out;
  for (const std::string& name : getTextureNames(prefix)) out.push_back(getTexture(name));
  return out;
}

AssetManager::AtlasPtr AssetManager::getTextureAtlas(std::string_view name) const {
  const auto found = atlases_.find(name);
  return found == atlases_.end() ? nullptr : found->second;
}

AssetManager::SoundPtr AssetManager::getSound(std::string_view name) const {
  const auto found = sounds_.find(name);
  return found == sounds_.end() ? nullptr : found->second;
}

std::vector<std::string> AssetManager::getSoundNames(std::string_view prefix) const {
  std::vector<std::string> names = namesWithPrefix(sounds_, prefix);
  std::sort(names.begin(), names.end(), caseInsensitiveLess);
  return names;
}

bool AssetManager::playSound(std::string_view name) {
  if (mute_ || !getSound(name)) return false;
  return false;
}

void AssetManager::addTexture(const std::string& name, TexturePtr texture) {
  log("Adding texture '" + name + "'");
  // Checked before the insertion because emplace would silently keep the old entry; the throw lets
  // the caller know, and the first texture stays in place.
  if (textures_.contains(name)) throw std::invalid_argument("Duplicate texture name: " + name);
  textures_.emplace(name, std::move(texture));
}

void AssetManager::addTextureAtlas(const std::string& name, AtlasPtr atlas) {
  log("Adding texture atlas '" + name + "'");
  if (atlases_.contains(name)) {
    throw std::invalid_argument("Duplicate texture atlas name: " + name);
  }
  atlases_.emplace(name, std::move(atlas));
}

void AssetManager::addSound(const std::string& name, SoundPtr sound) {
  log("Adding sound '" + name + "'");
  if (sounds_.contains(name)) throw std::invalid_argument("Duplicate sound name: " + name);
  sounds_.emplace(name, std::move(sound));
}

void AssetManager::removeTexture(std::string_view name, bool /*dispose*/) {
  // Found first and erased by iterator, which lets the string_view be used without building a
  // std::string key. An unknown name is ignored.
  if (const auto found = textures_.find(name); found != textures_.end()) textures_.erase(found);
}

void AssetManager::removeTextureAtlas(std::string_view name, bool /*dispose*/) {
  if (const auto found = atlases_.find(name); found != atlases_.end()) atlases_.erase(found);
}

void AssetManager::removeSound(std::string_view name, bool /*dispose*/) {
  if (const auto found = sounds_.find(name); found != sounds_.end()) sounds_.erase(found);
}

// Emptying the queue also cuts short a load under way: its next step finds nothing to take and
// ends it.
void AssetManager::purge() {
  textures_.clear();
  atlases_.clear();
  sounds_.clear();
  queue_.clear();
}

// Unlike purge this keeps the queue, so entries still waiting can be loaded afterwards.
void AssetManager::dispose() {
  textures_.clear();
  atlases_.clear();
  sounds_.clear();
}
