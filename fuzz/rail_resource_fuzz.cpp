// The rail resources as shipped: a zlib stream of the object encoding, read as the network
// graph. The first byte chooses the plain or the compressed reader, so both are driven.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/ai/Graph.h"
#include "core/ai/GraphReader.h"
#include "platform/codec/object_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (Graph::registerAliases(), true);
  (void)registered;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const auto decoded = (data[0] & 1) ? platform::codec::readCompressedObject(bytes)
                                     : platform::codec::readObject(bytes);
  if (const auto* object = std::get_if<platform::codec::ObjectValue>(&decoded)) {
    if (auto graph = readGraph(*object); graph && graph->numNodes() > 0) {
      // A journey between the first and the last node in each cost mode, and its figures.
      const std::string& from = graph->getNode(0);
      const std::string& to = graph->getNode(graph->numNodes() - 1);
      for (int mode = 0; mode < 3; ++mode) {
        const std::vector<std::string> path = graph->getPath(from, to, mode);
        (void)graph->getPathDistance(path);
        (void)graph->getPathTime(path, 0.5);
      }
    }
  }
  return 0;
}
