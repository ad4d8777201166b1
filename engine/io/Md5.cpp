#include "engine/io/Md5.h"

#include <openssl/evp.h>

#include <cstdlib>

#include "engine/io/Log.h"

namespace engine {

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
    // Only a libcrypto without MD5 (a FIPS-only configuration) gets here; nothing sensible can follow.
    Log::Error("MD5 is not available from libcrypto (is OpenSSL running in FIPS-only mode?)");
    std::abort();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (unsigned i = 0; i < 16; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace engine
