// What velombar-sim spends on one reply, on the imported database: arrivals at the stop with
// the most services, and a static map image at both scales (drawing and PNG encoding).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/codec/bitmap.h"
#include "sim/arrival_model.h"
#include "sim/arrival_service.h"
#include "sim/singapore_time.h"
#include "sim/static_map.h"

namespace {

const sim::TransitData& data() {
  static const std::unique_ptr<sim::TransitData> loaded = [] {
    std::string error;
    auto d = sim::TransitData::load(std::string(VELOMBAR_BUILD_DIR) + "/data/20150627b.db", error);
    if (!d) {
      std::fprintf(stderr, "no imported database: %s\n", error.c_str());
      std::exit(1);
    }
    return std::make_unique<sim::TransitData>(std::move(*d));
  }();
  return *loaded;
}

std::string busiestStop() {
  std::string best;
  std::size_t most = 0;
  for (const sim::Stop& stop : data().stops())
    if (data().callsAt(stop.code).size() > most) {
      most = data().callsAt(stop.code).size();
      best = stop.code;
    }
  return best;
}

void BM_ArrivalReplyAtTheBusiestStop(benchmark::State& state) {
  sim::ArrivalModel model(data(), 1);
  sim::ArrivalService service(model);
  const std::string stop = busiestStop();
  double now = *sim::parseMoment("2015-06-27T08:05:30+08:00");
  for (auto _ : state) {
    auto reply = service.answer(stop, std::nullopt, now, "http://127.0.0.1:1");
    benchmark::DoNotOptimize(reply.body.data());
    now += 60'000;  // a new minute each time: no two replies alike
  }
  state.SetLabel("stop " + stop);
}
BENCHMARK(BM_ArrivalReplyAtTheBusiestStop)->Unit(benchmark::kMillisecond);

void BM_StaticMapPng(benchmark::State& state) {
  sim::StaticMap maps(data());
  sim::MapRequest request;
  request.lat = 1.29684825487647;
  request.lng = 103.85253591654006;
  request.scale = static_cast<double>(state.range(0));
  for (auto _ : state) {
    request.lat += 1e-7;  // past the image cache
    auto png = maps.png(request);
    benchmark::DoNotOptimize(png->data());
  }
}
BENCHMARK(BM_StaticMapPng)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
