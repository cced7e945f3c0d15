#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "assets.hpp"

namespace velorane {

// Defined by the file that the asset packer generates at build time.
const EmbeddedAsset* embeddedAssets(std::size_t& count);
const char* const* embeddedScriptHashes(std::size_t& count);

// The asset set of the packed interface. Only a target that links the generated file
// may call this.
inline AssetSet embeddedAssetSet() {
  std::size_t assetCount = 0;
  const EmbeddedAsset* assets = embeddedAssets(assetCount);
  std::size_t hashCount = 0;
  const char* const* hashes = embeddedScriptHashes(hashCount);
  std::vector<EmbeddedAsset> entries(assets, assets + assetCount);
  std::vector<std::string> scriptHashes(hashes, hashes + hashCount);
  return AssetSet(std::move(entries), std::move(scriptHashes));
}

}  // namespace velorane
