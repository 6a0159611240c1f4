#pragma once

#include "platform/result.h"
#include "transferserver.h"

#include <QByteArray>

namespace transferserver {

// Wraps a file source so that the update program (the "UPDA2" request's file) goes out with the
// publisher's signature trailer appended (transfer/updatesignature.h), signed with `secretKey` as it
// is served; every other request is answered by `source` unchanged. An update that cannot be read or
// signed is refused ("ERROR"), never sent unsigned.
TransferServer::FileSource signingUpdates(TransferServer::FileSource source, QByteArray secretKey);

// Reads a secret key file as update-signer writes it (hexadecimal text).
platform::Result<QByteArray> readSecretKey(const QString &path);

} // namespace transferserver
