// Serving the embedded front end: the largest file beside decoding its stream alone (serving
// should add little to the decoding; target within 1.1x), and a page with fresh nonces beside the
// same page served without any (drawing and placing the nonces should cost little; target within
// 1.2x). Run a Release build. Each ratio is one of medians of nine repetitions, run interleaved
// so that a busy machine sways both sides of a pair alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "host/front_end_server.h"
#include "ratio_reporter.h"

namespace zintrel::host {
namespace {

constexpr double kLargestAssetTarget = 1.1;
constexpr double kNoncesTarget = 1.2;
constexpr int kRepetitions = 9;

constexpr std::string_view kOrigin = "http://127.0.0.1:5555";

// The ratios compare medians, so only the aggregates are reported (names end "_median").
void repeated(benchmark::internal::Benchmark* family) {
  family->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}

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
BENCHMARK(BM_ServeLargestAsset)->Apply(repeated);

void BM_DecodeLargestAssetAlone(benchmark::State& state) {
  const auto stored = largest().second;
  for (auto _ : state) benchmark::DoNotOptimize(decode_brotli_stream(stored));
}
BENCHMARK(BM_DecodeLargestAssetAlone)->Apply(repeated);

void BM_ServeOverlayPageWithNonces(benchmark::State& state) {
  const std::string url = std::string(kOrigin) + "/overlay.html";
  for (auto _ : state) benchmark::DoNotOptimize(serve_front_end_request(provider(), site(), url));
}
BENCHMARK(BM_ServeOverlayPageWithNonces)->Apply(repeated);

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
BENCHMARK(BM_ServeOverlayPageWithoutNonces)->Apply(repeated);

}  // namespace
}  // namespace zintrel::host

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleaved);  // flags given later win
  int count = static_cast<int>(args.size());
  using zintrel::host::kLargestAssetTarget;
  using zintrel::host::kNoncesTarget;
  return zintrel::bench::run_benchmarks_with_ratios(
      count, args.data(), "zintrel-front-end-benchmark",
      {{"BM_ServeLargestAsset/repeats:9_median", "BM_DecodeLargestAssetAlone/repeats:9_median",
        "largest file served / its stream decoded alone", kLargestAssetTarget},
       {"BM_ServeOverlayPageWithNonces/repeats:9_median",
        "BM_ServeOverlayPageWithoutNonces/repeats:9_median",
        "overlay page with fresh nonces / without", kNoncesTarget}});
}
