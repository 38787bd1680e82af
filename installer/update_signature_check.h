#pragma once

#include <cstddef>
#include <string>

// Checks a detached Ed25519 signature (64 raw bytes) of `data` against the
// publisher's public key given as the base64 of its 32 raw bytes. Empty when
// the signature is good; otherwise the reason, fit to show.
std::string checkUpdateSignature(const unsigned char *data, std::size_t size, const std::string &signature,
                                 const std::string &publicKeyBase64);
