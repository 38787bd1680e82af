#pragma once

#include <QByteArray>
#include <QString>

// Checks a detached Ed25519 signature (64 raw bytes) of data against a raw
// 32-byte public key. Empty when the signature is good; otherwise the reason,
// fit to show.
QString verifyUpdateSignature(const QByteArray &data, const QByteArray &signature,
                              const QByteArray &publicKey);
