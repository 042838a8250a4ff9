// Serving the embedded front end: the largest file beside decoding its stream alone (serving
// should add little to the decoding; target within 1.1x), and a page with fresh nonces beside the
// same page served without any (drawing and placing the nonces should cost little; target within
// 1.2x). Run a Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "host/front_end_server.h"

namespace zintrel::host {
namespace {

constexpr std::string_view kOrigin = "http://127.0.0.1:5555";

const AssetProvider& provider() {
  static const AssetProvider assets(embedded_asset_table());
  return assets;
}

const FrontEndSite& site() {
  static const FrontEndSite site{std::string(kOrigin), content_security_policy(kOrigin)};
  return site;
}

std::pair<std::string_view, std::span<const std::uint8_t>> largest() {
  const auto all = provider().list_stored_assets();
  return *std::max_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.second.size() < b.second.size();
  });
}

void BM_ServeLargestAsset(benchmark::State& state) {
  const std::string url = std::string(kOrigin) + std::string(largest().first);
  for (auto _ : state) benchmark::DoNotOptimize(serve_front_end_request(provider(), site(), url));
}
BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMicrosecond);

void BM_DecodeLargestAssetAlone(benchmark::State& state) {
  const auto stored = largest().second;
  for (auto _ : state) benchmark::DoNotOptimize(decode_brotli_stream(stored));
}
BENCHMARK(BM_DecodeLargestAssetAlone)->Unit(benchmark::kMicrosecond);

void BM_ServeOverlayPageWithNonces(benchmark::State& state) {
  const std::string url = std::string(kOrigin) + "/overlay.html";
  for (auto _ : state) benchmark::DoNotOptimize(serve_front_end_request(provider(), site(), url));
}
BENCHMARK(BM_ServeOverlayPageWithNonces)->Unit(benchmark::kMicrosecond);

// The same steps as serving the page, with the page's nonce placeholder removed beforehand:
// the policy is still rewritten, only no nonce is drawn or put in.
void BM_ServeOverlayPageWithoutNonces(benchmark::State& state) {
  const std::string url = std::string(kOrigin) + "/overlay.html";
  const auto decoded = *provider().read_asset("/overlay.html");
  std::string page(decoded.begin(), decoded.end());
  page.erase(page.find(kStyleNoncePlaceholder), kStyleNoncePlaceholder.size());
  const NonceSource none = []() -> Result<std::uint64_t> { return Fail("no nonce expected"); };
  for (auto _ : state) {
    const std::string path = requested_path(kOrigin, url);
    auto asset = resolve_asset(provider(), path);
    FrontEndResponse response;
    response.headers.emplace_back("Content-Type", content_type_for(asset->bytes, path));
    auto policy =
        apply_page_policy(page, site().policy, provider().page_csp_hashes(asset->key), none);
    response.headers.emplace_back("Content-Security-Policy", std::move(policy->policy));
    response.body.assign(policy->page.begin(), policy->page.end());
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_ServeOverlayPageWithoutNonces)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zintrel::host

BENCHMARK_MAIN();
