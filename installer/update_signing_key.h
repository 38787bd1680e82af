#pragma once

// The publisher's Ed25519 public key built into this installer: the base64 of
// its 32 raw bytes (the build setting KEYLOOM_UPDATE_SIGNING_PUBLIC_KEY, the
// program's own key). Empty when the build has none; then no update verifies.
// Each installer program links the definition it is built with.
extern const char kUpdateSigningPublicKey[];
