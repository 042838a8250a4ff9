// The test signer's command line, for the browser tests:
//   zintrel_update_signer keygen <key file>      writes a new key pair to <key file> and prints
//                                                the public key as UpdaterSettings holds it
//   zintrel_update_signer sign <key file> <file> [--prehashed]
//                                                prints the Base64 signature file of <file>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "update_signer.h"

namespace {

bool read_whole(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zintrel::update_signer;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 3) {
    auto key = generate_key_pair();
    if (!key.ok()) {
      std::cerr << key.error() << "\n";
      return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << key->serialize();
    std::cout << key->public_key_setting() << std::endl;
    return 0;
  }
  if (command == "sign" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--prehashed"))) {
    std::string serialized;
    std::string file;
    if (!read_whole(argv[2], serialized) || !read_whole(argv[3], file)) {
      std::cerr << "cannot read the key or the file\n";
      return 1;
    }
    auto key = KeyPair::deserialize(serialized);
    if (!key.ok()) {
      std::cerr << key.error() << "\n";
      return 1;
    }
    std::cout << sign(*key, file,
                      argc == 5 ? SignatureAlgorithm::prehashed : SignatureAlgorithm::file)
              << std::endl;
    return 0;
  }
  std::cerr << "usage: zintrel_update_signer keygen <key file> | sign <key file> <file> "
               "[--prehashed]\n";
  return 2;
}
