/*
 * Defines the built-in key; the included header's extern makes it linkable elsewhere.
 */
#include "installer/update_signing_key.h"

const char kUpdateSigningPublicKey[] = KEYLOOM_UPDATE_SIGNING_PUBLIC_KEY;
