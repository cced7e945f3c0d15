// Serving the main script: the shell's way (lookup + Brotli decompression on every
// request) against a plain in-memory table of the uncompressed bytes.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "brotli_codec.hpp"
#include "embedded_assets.hpp"

namespace {

using velorane::AssetSet;
using velorane::Bytes;

// The largest script of the packed interface is its main script.
std::string mainScriptPath() {
  std::size_t count = 0;
  const velorane::EmbeddedAsset* assets = velorane::embeddedAssets(count);
  std::string best;
  std::size_t bestSize = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = assets[i].path;
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".js") == 0 && assets[i].size > bestSize) {
      best = path;
      bestSize = assets[i].size;
    }
  }
  return best;
}

std::map<std::string, Bytes> plainTable() {
  std::map<std::string, Bytes> table;
  std::size_t count = 0;
  const velorane::EmbeddedAsset* assets = velorane::embeddedAssets(count);
  for (std::size_t i = 0; i < count; ++i) {
    table[assets[i].path] = *velorane::brotliDecompress(assets[i].data, assets[i].size);
  }
  return table;
}

void BM_ServeMainScript_Embedded(benchmark::State& state) {
  const AssetSet set = velorane::embeddedAssetSet();
  const std::string path = mainScriptPath();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto served = set.serve(path);
    bytes = served->body.size();
    benchmark::DoNotOptimize(served);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
  state.SetLabel(path);
}
BENCHMARK(BM_ServeMainScript_Embedded)->Unit(benchmark::kMillisecond);

void BM_ServeMainScript_PlainLookup(benchmark::State& state) {
  const auto table = plainTable();
  const std::string path = mainScriptPath();
  for (auto _ : state) {
    const Bytes& body = table.at(path);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetLabel(path);
}
BENCHMARK(BM_ServeMainScript_PlainLookup)->Unit(benchmark::kMicrosecond);

// A reply owns its body, so a plain server copies the bytes too.
void BM_ServeMainScript_PlainLookupAndCopy(benchmark::State& state) {
  const auto table = plainTable();
  const std::string path = mainScriptPath();
  for (auto _ : state) {
    Bytes body = table.at(path);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table.at(path).size()));
}
BENCHMARK(BM_ServeMainScript_PlainLookupAndCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
