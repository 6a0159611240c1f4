/*
 * Wraps a file source so that the answer to one request, UPDA2, is signed on its way out. The
 * wrapper asks the inner source first, copies the file it gets into a temporary folder, signs the
 * copy and returns the result as bytes in memory. The served folder's own file is never changed,
 * and each request is signed anew.
 */
#include "signedupdate.h"

#include "transfer/updatesignature.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>

namespace transferserver {

namespace {

std::optional<ServedFile> signedCopy(ServedFile file, const QByteArray &secretKey)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        qWarning() << "transfer-server: no room to sign the update";
        return std::nullopt;
    }
    const QString copy = dir.filePath(QStringLiteral("UPDATE.EXE"));
    // A source may give a path or bytes; signUpdate takes a path, so both forms end up as a file
    // here.
    if (!file.path.isEmpty()) {
        if (!QFile::copy(file.path, copy)) {
            qWarning() << "transfer-server: cannot read" << file.path;
            return std::nullopt;
        }
    } else {
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size()) {
            qWarning() << "transfer-server: cannot write the update to sign";
            return std::nullopt;
        }
    }
    if (auto signedFile = transfer::signUpdate(copy, secretKey); !signedFile) {
        qWarning() << "transfer-server: cannot sign the update:" << signedFile.error().message;
        return std::nullopt;
    }
    QFile in(copy);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << "transfer-server: cannot read the signed update";
        return std::nullopt;
    }
    // The bytes are held in memory because the temporary folder is removed on return. Clearing the
    // path makes Session send them instead of opening the unsigned file.
    file.bytes = in.readAll();
    file.path.clear();
    return file;
}

} // namespace

TransferServer::FileSource signingUpdates(TransferServer::FileSource source, QByteArray secretKey)
{
    return [source = std::move(source), secretKey = std::move(secretKey)](
               const QString &request) -> std::optional<ServedFile> {
        std::optional<ServedFile> file = source(request);
        if (!file || request != QLatin1String("UPDA2"))
            return file;
        return signedCopy(std::move(*file), secretKey);
    };
}

platform::Result<QByteArray> readSecretKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::makeError(
            platform::Error::Code::NotFound, QStringLiteral("cannot read %1").arg(path));
    return transfer::keyFromHex(file.readAll(), transfer::updateSecretKeyBytes);
}

} // namespace transferserver
