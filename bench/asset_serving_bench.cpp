// Serving the embedded interface: the shell's way (lookup + Brotli decompression of the
// stored stream on every request, as the scheme handler does it) against a raw Brotli
// decode of the same stream, in the same run, into a buffer of the known size. The
// difference is what the lookup and the shell's decoding add. Target: at most 1.10 times
// the raw decode, for the main script and for the whole set.
//
// The two are measured in alternating rounds, so a machine busy with other work slows
// both alike; each figure is the median of the rounds (the fastest round beside it).
// Usage: velorane_asset_bench [rounds]. Exits with 1 when a target is missed.
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brotli_codec.hpp"
#include "embedded_assets.hpp"

namespace {

using velorane::AssetSet;
using velorane::EmbeddedAsset;
using Clock = std::chrono::steady_clock;

constexpr double kTargetRatio = 1.10;
constexpr int kRequestsPerRound = 20;

std::vector<EmbeddedAsset> storedAssets() {
  std::size_t count = 0;
  const EmbeddedAsset* assets = velorane::embeddedAssets(count);
  return std::vector<EmbeddedAsset>(assets, assets + count);
}

// The largest script of the packed interface is its main script.
EmbeddedAsset mainScript() {
  EmbeddedAsset best{nullptr, nullptr, 0};
  for (const EmbeddedAsset& a : storedAssets()) {
    const std::string path = a.path;
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".js") == 0 && a.size > best.size) best = a;
  }
  return best;
}

std::size_t decodedSize(const EmbeddedAsset& a) { return velorane::brotliDecompress(a.data, a.size)->size(); }

volatile std::size_t sink = 0;  // keeps the work from being optimised away

// The bare decode: one call of the library, into a fresh buffer of the decoded size.
void rawDecode(const EmbeddedAsset& a, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
  std::size_t written = size;
  if (BrotliDecoderDecompress(a.size, a.data, &written, out.get()) != BROTLI_DECODER_RESULT_SUCCESS) std::abort();
  sink = sink + written + out[written / 2];
}

void serve(const AssetSet& set, const char* path) {
  auto served = set.serve(path);
  if (!served) std::abort();
  sink = sink + served->body.size() + served->body[served->body.size() / 2];
}

double millisecondsPerRequest(const std::function<void()>& request) {
  const auto started = Clock::now();
  for (int i = 0; i < kRequestsPerRound; ++i) request();
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count() / kRequestsPerRound;
}

struct Figures {
  double median, fastest;
};

Figures figuresOf(std::vector<double> rounds) {
  std::sort(rounds.begin(), rounds.end());
  return {rounds[rounds.size() / 2], rounds.front()};
}

// Alternates the two ways, round after round.
bool compare(const char* what, int rounds, const std::function<void()>& embedded, const std::function<void()>& raw) {
  std::vector<double> e, r;
  embedded();  // warm up both before timing
  raw();
  for (int i = 0; i < rounds; ++i) {
    e.push_back(millisecondsPerRequest(embedded));
    r.push_back(millisecondsPerRequest(raw));
  }
  const Figures fe = figuresOf(e), fr = figuresOf(r);
  const double ratio = fe.median / fr.median;
  const bool met = ratio <= kTargetRatio;
  std::printf("%-22s %9.3f (%7.3f) %9.3f (%7.3f) %7.3fx %7.2fx%s\n", what, fe.median, fe.fastest, fr.median, fr.fastest,
              ratio, kTargetRatio, met ? "" : "  MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
  const AssetSet set = velorane::embeddedAssetSet();
  const std::vector<EmbeddedAsset> assets = storedAssets();
  std::vector<std::size_t> sizes;
  std::size_t stored = 0, decoded = 0;
  for (const EmbeddedAsset& a : assets) {
    sizes.push_back(decodedSize(a));
    stored += a.size;
    decoded += sizes.back();
  }
  const EmbeddedAsset script = mainScript();
  const std::size_t scriptSize = decodedSize(script);

  std::printf("%zu assets, %zu bytes stored, %zu bytes served; main script %s, %zu -> %zu bytes\n", assets.size(),
              stored, decoded, script.path, script.size, scriptSize);
  std::printf("%d alternating rounds of %d requests; ms per request, median (fastest round)\n\n", rounds,
              kRequestsPerRound);
  std::printf("%-22s %19s %19s %8s %8s\n", "", "embedded lookup", "raw Brotli decode", "ratio", "target");
  bool met = compare("main script", rounds, [&] { serve(set, script.path); }, [&] { rawDecode(script, scriptSize); });
  met = compare("all assets, each once", rounds,
                [&] {
                  for (const EmbeddedAsset& a : assets) serve(set, a.path);
                },
                [&] {
                  for (std::size_t i = 0; i < assets.size(); ++i) rawDecode(assets[i], sizes[i]);
                }) &&
        met;
  return met ? 0 : 1;
}
