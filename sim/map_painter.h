#pragma once
// Paints one static map image from the transport data, layer by layer: the coordinate grid,
// the roads, the rail stations, the bus stops, the requested position and a credit line.
// Labels go where they cover nothing placed before them, so the earlier layers and the
// stops nearest the centre keep theirs.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/codec/bitmap.h"
#include "sim/map_canvas.h"
#include "sim/map_request.h"
#include "sim/transit_data.h"

namespace sim {

// Web Mercator at a request's zoom and scale, in pixels of its image.
class Projection {
public:
  explicit Projection(const MapRequest& request);
  double x(double lng) const { return worldX(lng) - cx_ + halfW_; }
  double y(double lat) const { return worldY(lat) - cy_ + halfH_; }
  double lngAt(double px) const;
  double latAt(double py) const;

private:
  double worldX(double lng) const;
  double worldY(double lat) const;

  double world_, cx_, cy_, halfW_, halfH_;
};

// A road: two consecutive stops of a route, by stop index.
using RoadSegment = std::pair<int, int>;

class MapPainter {
public:
  MapPainter(const TransitData& data, const MapRequest& request);

  void grid();
  void roads(const std::vector<RoadSegment>& segments);
  void stations();
  void stops();
  void marker();
  void credit();
  platform::Bitmap finish() { return canvas_.take(); }

private:
  bool inView(double x, double y, double margin) const;
  // Takes the space of `r` (with `pad` around it) if nothing placed overlaps it.
  bool place(const Rect& r, double pad);
  void reserve(const Rect& r) { taken_.push_back(r); }
  void gridLabels();

  const TransitData& data_;
  MapRequest request_;
  Projection proj_;
  MapCanvas canvas_;
  double s_;   // pixels per point
  int small_;  // font sizes
  int large_;
  std::vector<Rect> taken_;
  std::vector<std::pair<Rect, std::string>> gridLabels_;
  std::vector<const Stop*> stops_;  // in view, nearest the centre first
};

}  // namespace sim
