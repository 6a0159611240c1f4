// update-signer: the publisher's tool for the update program's signature.
//
//   update-signer keygen DIR               writes DIR/update.pub (the public key, for the client's
//                                          "UpdateKey" setting) and DIR/update.key (the secret key,
//                                          readable by its owner only); refuses to replace either
//   update-signer sign FILE SECRETKEYFILE  appends the signature trailer to FILE
//
// Keys are hexadecimal text. Exit status 0 on success, 1 on a failure, 2 on a wrong command line.
#include "transfer/updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "update-signer: %s\n", qPrintable(text));
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: update-signer keygen DIR\n       update-signer sign FILE SECRETKEYFILE\n");
    return 2;
}

bool writeKey(const QString &path, const QByteArray &key, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(permissions);
    file.write(key.toHex() + '\n');
    return file.commit();
}

int keygen(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make %1").arg(folder));
    const QString publicPath = dir.filePath(QStringLiteral("update.pub"));
    const QString secretPath = dir.filePath(QStringLiteral("update.key"));
    if (QFile::exists(publicPath) || QFile::exists(secretPath))
        return fail(QStringLiteral("%1 already holds a key; nothing was replaced").arg(folder));
    const auto pair = transfer::makeUpdateKeyPair();
    if (!pair)
        return fail(pair.error().message);
    if (!writeKey(secretPath, pair->secretKey, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !writeKey(publicPath, pair->publicKey,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther))
        return fail(QStringLiteral("cannot write the keys into %1").arg(folder));
    std::printf("%s\n", pair->publicKey.toHex().constData());
    return 0;
}

int sign(const QString &filePath, const QString &secretKeyPath)
{
    QFile keyFile(secretKeyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(secretKeyPath));
    const auto key = transfer::keyFromHex(keyFile.readAll(), transfer::updateSecretKeyBytes);
    if (!key)
        return fail(QStringLiteral("%1: %2").arg(secretKeyPath, key.error().message));
    if (auto signedFile = transfer::signUpdate(filePath, *key); !signedFile)
        return fail(signedFile.error().message);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("keygen"))
        return keygen(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("sign"))
        return sign(args[2], args[3]);
    return usage();
}
