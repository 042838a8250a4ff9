// Turns the front end's build output into the C++ source of the embedded asset table: every
// file as one Brotli stream, the perfect-hash tables over the file paths and the page paths,
// and the SHA-256 digests of the scripts for the content security policy.
//
//   asset_table_gen <front-end output folder> <generated .cpp>
//
// Two runs over the same files give the same bytes, and the output file is only rewritten
// when its text changes, so an unchanged front end recompiles nothing.
#include <sodium.h>

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "host/asset_provider.h"
#include "host/perfect_hash.h"

namespace fs = std::filesystem;
using zintrel::host::DisplacementPair;

namespace {

struct InputFile {
  std::string path;  // "/assets/main-1a2b3c4d.js"
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> stored;
};

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), bytes.data(), &size, out.data())) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
  std::uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  return "'sha256-" + zintrel::base64_encode(std::span<const std::uint8_t>(digest)) + "'";
}

// A hash key and displacement pairs under which every key has a slot of its own, and the key
// of each slot. The search is deterministic: the same keys always give the same table.
struct PerfectHash {
  std::uint64_t hash_key = 0;
  std::vector<DisplacementPair> displacements;
  std::vector<std::size_t> slot_to_key;
};

std::optional<PerfectHash> try_hash_key(const std::vector<std::string>& keys,
                                        std::uint64_t hash_key, std::size_t pair_count) {
  const std::size_t n = keys.size();
  std::vector<zintrel::host::PerfectHashWords> hashed;
  std::vector<std::vector<std::size_t>> buckets(pair_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashed.push_back(zintrel::host::perfect_hash_words(keys[i], hash_key));
    buckets[hashed.back().g % pair_count].push_back(i);
  }
  std::vector<std::size_t> order(pair_count);
  for (std::size_t b = 0; b < pair_count; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHash table{hash_key, std::vector<DisplacementPair>(pair_count),
                    std::vector<std::size_t>(n, n)};
  for (std::size_t b : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::vector<std::size_t> slots;
        for (std::size_t key : buckets[b]) {
          const std::size_t slot = zintrel::host::displaced_slot(hashed[key], {d1, d2}, n);
          if (table.slot_to_key[slot] != n ||
              std::find(slots.begin(), slots.end(), slot) != slots.end()) {
            break;
          }
          slots.push_back(slot);
        }
        if (slots.size() != buckets[b].size()) continue;
        for (std::size_t i = 0; i < slots.size(); ++i) table.slot_to_key[slots[i]] = buckets[b][i];
        table.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return table;
}

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  const std::size_t pair_count = std::max<std::size_t>(1, (keys.size() + 3) / 4);
  for (std::uint64_t attempt = 0; attempt < 100000; ++attempt) {
    if (auto table = try_hash_key(keys, 0x7a696e7472656c00ULL + attempt, pair_count)) {
      return table;
    }
  }
  return std::nullopt;
}

// The C++ text of a string literal; the paths are plain ASCII from the front-end build.
std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string displacement_list(const std::vector<DisplacementPair>& pairs) {
  std::string out;
  for (const auto& pair : pairs) {
    out += "{" + std::to_string(pair.d1) + "u, " + std::to_string(pair.d2) + "u}, ";
  }
  return out;
}

std::string render(const std::vector<InputFile>& files, const PerfectHash& file_hash,
                   const std::vector<std::string>& script_hashes,
                   const std::vector<std::string>& pages, const PerfectHash& page_hash) {
  std::ostringstream out;
  out << "// Generated by tools/asset_table/asset_table_gen from the front end's build output.\n"
         "// Do not edit: the build writes it anew whenever the front end changes.\n"
         "#include \"config/embedded_assets.h\"\n\n"
         "namespace zintrel {\nnamespace {\n\n";
  for (std::size_t slot = 0; slot < files.size(); ++slot) {
    const InputFile& file = files[file_hash.slot_to_key[slot]];
    out << "// " << file.path << ": " << file.bytes.size() << " bytes, stored "
        << file.stored.size() << "\n";
    out << "constexpr std::uint8_t kStored" << slot << "[] = {";
    for (std::size_t i = 0; i < file.stored.size(); ++i) {
      if (i % 24 == 0) out << "\n   ";
      out << ' ' << static_cast<unsigned>(file.stored[i]) << ',';
    }
    out << "\n};\n\n";
  }
  out << "constexpr host::EmbeddedFile kFiles[] = {\n";
  for (std::size_t slot = 0; slot < files.size(); ++slot) {
    out << "    {" << cpp_string_literal(files[file_hash.slot_to_key[slot]].path) << ", kStored"
        << slot << "},\n";
  }
  out << "};\n\nconstexpr host::DisplacementPair kFileDisplacements[] = {"
      << displacement_list(file_hash.displacements) << "};\n\n";
  out << "constexpr host::CspHashSource kScriptHashes[] = {\n";
  for (const std::string& hash : script_hashes) {
    out << "    {host::CspHashKind::script, " << cpp_string_literal(hash) << "},\n";
  }
  out << "};\n\n// No page has an inline script or style admitted by a digest.\n"
         "constexpr host::PageHashes kPages[] = {\n";
  for (std::size_t slot = 0; slot < pages.size(); ++slot) {
    out << "    {" << cpp_string_literal(pages[page_hash.slot_to_key[slot]]) << ", {}},\n";
  }
  out << "};\n\nconstexpr host::DisplacementPair kPageDisplacements[] = {"
      << displacement_list(page_hash.displacements) << "};\n\n";
  out << "constexpr host::AssetTable kTable{\n"
      << "    {" << file_hash.hash_key << "ull, kFileDisplacements, kFiles},\n"
      << "    kScriptHashes,\n"
      << "    {" << page_hash.hash_key << "ull, kPageDisplacements, kPages},\n};\n\n"
      << "}  // namespace\n\n"
         "const host::AssetTable& embedded_asset_table() { return kTable; }\n\n"
         "}  // namespace zintrel\n";
  return out.str();
}

int fail(const std::string& message) {
  std::cerr << "asset_table_gen: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: asset_table_gen <front-end output folder> <output .cpp>");
  if (sodium_init() < 0) return fail("libsodium could not start");
  const fs::path root = argv[1];
  const fs::path output = argv[2];

  std::vector<InputFile> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    InputFile file;
    file.path = "/" + fs::relative(it->path(), root).generic_string();
    auto bytes = read_file(it->path());
    if (!bytes) return fail("cannot read " + it->path().string());
    file.bytes = std::move(*bytes);
    files.push_back(std::move(file));
  }
  if (error) return fail("cannot list " + root.string() + ": " + error.message());
  if (files.empty()) return fail(root.string() + " holds no files; build the front end first");
  std::sort(files.begin(), files.end(),
            [](const InputFile& a, const InputFile& b) { return a.path < b.path; });

  std::vector<std::string> paths, script_hashes, pages;
  for (InputFile& file : files) {
    file.stored = compress(file.bytes);
    // The program decodes with its own reader; a stream it cannot read must not be embedded.
    if (file.stored.empty() || zintrel::host::decode_brotli_stream(file.stored) != file.bytes) {
      return fail("cannot compress " + file.path);
    }
    paths.push_back(file.path);
    if (file.path.ends_with(".js")) script_hashes.push_back(sha256_source(file.bytes));
    if (file.path.ends_with(".html")) pages.push_back(file.path);
  }
  const auto file_hash = build_perfect_hash(paths);
  const auto page_hash = build_perfect_hash(pages);
  if (!file_hash || !page_hash) return fail("no perfect hash found for the paths");
  const std::string text = render(files, *file_hash, script_hashes, pages, *page_hash);

  if (auto existing = read_file(output);
      existing && std::string(existing->begin(), existing->end()) == text) {
    return 0;
  }
  const fs::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return fail("cannot write " + temporary.string());
  }
  fs::rename(temporary, output, error);
  if (error) return fail("cannot replace " + output.string() + ": " + error.message());
  return 0;
}
