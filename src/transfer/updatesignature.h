#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// The publisher's signature on the update program UPDATE.EXE.
//
// The server sends UPDATE.EXE with a trailer appended, so the protocol carries it unchanged:
//
//   payload (n bytes) | signature (64 bytes) | magic "TBUPSIG1" (8 bytes)
//
// The signature is Ed25519 in its pre-hashed form (Ed25519ph: the SHA-512 of the payload is signed),
// so a file of any size is signed and checked while it streams from disk. It covers the payload, the
// bytes before the trailer, and nothing else. The client checks it against the publisher's public
// key and then cuts the trailer off, leaving the payload as UPDATE.EXE; a file that fails the check
// is deleted, so it never stays behind as UPDATE.EXE.
//
// Keys as files and as the setting: the public key as 64 hexadecimal digits, the secret key as 128.
namespace transfer {

inline constexpr int updatePublicKeyBytes = 32;
inline constexpr int updateSecretKeyBytes = 64;
inline constexpr int updateSignatureBytes = 64;
inline constexpr int updateTrailerBytes = updateSignatureBytes + 8;

// The 8 bytes that end a signed file.
QByteArray updateTrailerMagic();

// The name of the value in the settings key that holds the publisher's public key ("UpdateKey");
// when it is missing or empty the built-in key below is used.
QString updateKeySettingName();
// The text of that value among the rows of the settings key as they are read at start-up (column 0
// the name, column 1 the data; CRegSettings::GetAllSettings); empty when the key has no such value.
QString updateKeySetting(const std::vector<std::array<QString, 2>> &settingsRows);
// The publisher's public key built into the program, as hexadecimal text.
QString builtInUpdateKey();

// The public key a setting's text names: the built-in key for an empty text, else the text as 64
// hexadecimal digits (blanks at either end ignored). Invalid for any other text: a key that cannot be
// read checks no file, so a mistyped setting refuses every update instead of trusting anything.
platform::Result<QByteArray> updatePublicKey(const QString &settingText);

struct UpdateKeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};
// A fresh key pair.
platform::Result<UpdateKeyPair> makeUpdateKeyPair();

// Reads a key written as hexadecimal text (a key file's content), of `bytes` bytes.
platform::Result<QByteArray> keyFromHex(const QByteArray &text, int bytes);

// Appends the trailer to the file at `filePath` (a path of this machine), signing its bytes as they
// stand. The file is replaced whole, never left half-written.
platform::Result<void> signUpdate(const QString &filePath, const QByteArray &secretKey);

// Checks the file's trailer against `publicKey` without changing the file.
//   Corrupt  the file is shorter than a trailer or does not end with the magic (no signature);
//   Invalid  the signature does not match the payload and the key (a forged, damaged or truncated file);
//   NotFound / Io  the file is missing or cannot be read.
platform::Result<void> verifyUpdate(const QString &filePath, const QByteArray &publicKey);

// Checks the file and, when it passes, cuts the trailer off in place and makes the file executable
// by its owner. When the check fails the file is deleted (or, should that fail, renamed aside), so a
// file that did not pass is never left under its name; the error says why it failed.
platform::Result<void> verifyAndStripUpdate(const QString &filePath, const QByteArray &publicKey);

} // namespace transfer
