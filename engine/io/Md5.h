// MD5 digests (OpenSSL's libcrypto). For checksums and request signatures that outside services expect;
// not for anything that needs to resist an attacker.
//
//   engine::Md5Hex("abc")  // "900150983cd24fb0d6963f7d28e17f72"
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The digest of the bytes as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace engine
