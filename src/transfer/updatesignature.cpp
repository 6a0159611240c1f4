/*
 * Adds, checks and removes the signature trailer of an update file with libsodium. Signing and
 * checking both pass the payload through feed, block by block, so they hash the same bytes and
 * memory use does not grow with the file. verifyAndStripUpdate builds on verifyUpdate and either
 * leaves the bare payload or takes the file out of its name. Keys are raw bytes by then, made from
 * text by keyFromHex. ready has to succeed before any other libsodium call, and failures travel
 * back as Result errors.
 */
#include "transfer/updatesignature.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <array>

namespace transfer {

using platform::Error;
using platform::makeError;
using platform::Result;

namespace {

// The publisher's key. Its secret half never enters the source tree.
constexpr char builtInKeyHex[] = "2ab3f8e0f61637fb3db39f0a9c2837aca8872bdf65f92d0432a1f3cd81d37da8";

// The largest block read at once, 1048576 bytes.
constexpr qint64 chunkBytes = 1 << 20;

// The header states these sizes as plain numbers without including sodium.h. A mismatch stops the
// build here instead of overrunning a key or signature buffer.
static_assert(crypto_sign_PUBLICKEYBYTES == updatePublicKeyBytes);
static_assert(crypto_sign_SECRETKEYBYTES == updateSecretKeyBytes);
static_assert(crypto_sign_BYTES == updateSignatureBytes);

Result<void> ready()
{
    // sodium_init returns 1 when the library is already running, so calling this before each
    // operation does no harm; only a negative result is a failure.
    if (sodium_init() < 0)
        return makeError(Error::Code::Failed, QStringLiteral("the signature library cannot start"));
    return {};
}

// QByteArray::fromHex skips characters that are not hexadecimal, so they have to be caught before
// it is called. Empty text passes here and is left to the length check in keyFromHex.
bool isHexText(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Feeds `length` bytes of `file`, from where it stands, into the signature state (and into `copy`
// when given).
Result<void> feed(QFile &file, qint64 length, crypto_sign_state &state, QSaveFile *copy)
{
    QByteArray buffer;
    while (length > 0) {
        buffer = file.read(std::min(length, chunkBytes));
        // An empty read before length is used up is an error, be it a disk fault or a file shorter
        // than expected; without this test the loop would never end.
        if (buffer.isEmpty())
            return makeError(Error::Code::Io,
                QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        crypto_sign_update(
            &state, reinterpret_cast<const unsigned char *>(buffer.constData()), quint64(buffer.size()));
        if (copy && copy->write(buffer) != buffer.size())
            return makeError(Error::Code::Io,
                QStringLiteral("cannot write %1: %2").arg(copy->fileName(), copy->errorString()));
        // Counts what was really read, as a read may return less than asked. 2.5 MiB read in full
        // blocks takes three rounds: 1, 1 and 0.5 MiB.
        length -= buffer.size();
    }
    return {};
}

Result<void> openForReading(QFile &file)
{
    // Tested apart from open so that callers can tell a missing file from an unreadable one.
    if (!file.exists())
        return makeError(Error::Code::NotFound, QStringLiteral("%1 does not exist").arg(file.fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return makeError(
            Error::Code::Io, QStringLiteral("cannot open %1: %2").arg(file.fileName(), file.errorString()));
    return {};
}

// A file that failed its check must not keep its name.
Result<void> discard(const QString &filePath)
{
    // A file that is already gone counts as discarded.
    if (!QFile::exists(filePath) || QFile::remove(filePath))
        return {};
    const QString aside = filePath + QStringLiteral(".rejected");
    // QFile::rename does not overwrite, so a leftover from an earlier rejection has to go first.
    QFile::remove(aside);
    if (QFile::rename(filePath, aside))
        return {};
    return makeError(Error::Code::Io, QStringLiteral("cannot remove %1").arg(filePath));
}

} // namespace

QByteArray updateTrailerMagic()
{
    return QByteArrayLiteral("TBUPSIG1");
}

QString updateKeySettingName()
{
    return QStringLiteral("UpdateKey");
}

QString updateKeySetting(const std::vector<std::array<QString, 2>> &settingsRows)
{
    // The first row with exactly this name wins, and upper and lower case count as different.
    for (const auto &row : settingsRows) {
        if (row[0] == updateKeySettingName())
            return row[1];
    }
    return QString();
}

QString builtInUpdateKey()
{
    return QString::fromLatin1(builtInKeyHex);
}

Result<QByteArray> keyFromHex(const QByteArray &text, int bytes)
{
    // Trimming lets a key file end with a newline. For 32 bytes exactly 64 digits must remain.
    const QByteArray digits = text.trimmed();
    if (digits.size() != 2 * bytes || !isHexText(digits))
        return makeError(Error::Code::Invalid,
            QStringLiteral("a key of %1 bytes is written as %2 hexadecimal digits")
                .arg(bytes)
                .arg(2 * bytes));
    return QByteArray::fromHex(digits);
}

Result<QByteArray> updatePublicKey(const QString &settingText)
{
    const QString text = settingText.trimmed();
    return keyFromHex(text.isEmpty() ? QByteArray(builtInKeyHex) : text.toLatin1(), updatePublicKeyBytes);
}

Result<UpdateKeyPair> makeUpdateKeyPair()
{
    if (auto started = ready(); !started)
        return started.error();
    UpdateKeyPair pair;
    // libsodium writes through bare pointers, so both arrays need their full size beforehand.
    pair.publicKey.resize(updatePublicKeyBytes);
    pair.secretKey.resize(updateSecretKeyBytes);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

// A file that already has a trailer is signed with it as part of the payload and gets a second
// one; stripping then removes the outer one only.
Result<void> signUpdate(const QString &filePath, const QByteArray &secretKey)
{
    // libsodium reads a fixed number of bytes from the pointer and cannot notice a shorter key.
    if (secretKey.size() != updateSecretKeyBytes)
        return makeError(
            Error::Code::Invalid, QStringLiteral("a secret key has %1 bytes").arg(updateSecretKeyBytes));
    if (auto started = ready(); !started)
        return started.error();

    QFile in(filePath);
    if (auto opened = openForReading(in); !opened)
        return opened.error();
    // QSaveFile writes to a temporary file, so the original can be read under the same name
    // meanwhile. Each return before commit drops the temporary and leaves the original as it was.
    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return makeError(
            Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(filePath, out.errorString()));

    crypto_sign_state state;
    crypto_sign_init(&state);
    if (auto fed = feed(in, in.size(), state, &out); !fed)
        return fed.error();
    // Windows does not let a file be replaced while it is open here, so this comes before commit.
    in.close();

    std::array<unsigned char, updateSignatureBytes> signature {};
    crypto_sign_final_create(
        &state, signature.data(), nullptr, reinterpret_cast<const unsigned char *>(secretKey.constData()));
    const QByteArray trailer
        = QByteArray(reinterpret_cast<const char *>(signature.data()), updateSignatureBytes)
        + updateTrailerMagic();
    if (out.write(trailer) != trailer.size() || !out.commit())
        return makeError(
            Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(filePath, out.errorString()));
    return {};
}

Result<void> verifyUpdate(const QString &filePath, const QByteArray &publicKey)
{
    if (publicKey.size() != updatePublicKeyBytes)
        return makeError(
            Error::Code::Invalid, QStringLiteral("a public key has %1 bytes").arg(updatePublicKeyBytes));
    if (auto started = ready(); !started)
        return started.error();

    QFile file(filePath);
    if (auto opened = openForReading(file); !opened)
        return opened.error();
    const qint64 size = file.size();
    if (size < updateTrailerBytes)
        return makeError(Error::Code::Corrupt, QStringLiteral("%1 carries no signature").arg(filePath));
    // In a file of 1000 bytes the payload is the first 928, the signature runs from 928 to 991 and
    // the magic from 992 to 999. A file of exactly 72 bytes has an empty payload.
    const qint64 payload = size - updateTrailerBytes;
    if (!file.seek(payload))
        return makeError(Error::Code::Io, QStringLiteral("cannot read %1").arg(filePath));
    const QByteArray trailer = file.read(updateTrailerBytes);
    if (trailer.size() != updateTrailerBytes)
        return makeError(Error::Code::Io, QStringLiteral("cannot read %1").arg(filePath));
    // Comes before the hashing, so a file without a signature is refused without being read in
    // full.
    if (trailer.right(8) != updateTrailerMagic())
        return makeError(Error::Code::Corrupt, QStringLiteral("%1 carries no signature").arg(filePath));

    // Reading the trailer left the position at the end of the file; the payload has to be hashed
    // from its first byte.
    if (!file.seek(0))
        return makeError(Error::Code::Io, QStringLiteral("cannot read %1").arg(filePath));
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (auto fed = feed(file, payload, state, nullptr); !fed)
        return fed.error();
    // The signature opens the trailer, so the trailer's start serves as its address.
    const auto *signature = reinterpret_cast<const unsigned char *>(trailer.constData());
    if (crypto_sign_final_verify(
            &state, signature, reinterpret_cast<const unsigned char *>(publicKey.constData()))
        != 0)
        return makeError(
            Error::Code::Invalid, QStringLiteral("%1 is not signed by the publisher").arg(filePath));
    return {};
}

Result<void> verifyAndStripUpdate(const QString &filePath, const QByteArray &publicKey)
{
    // Every failure leads to discard, a read error or a key of the wrong length as much as a bad
    // signature. The code of the check is kept even if the removal fails too; only the message
    // grows.
    if (auto checked = verifyUpdate(filePath, publicKey); !checked) {
        if (auto removed = discard(filePath); !removed)
            return makeError(checked.error().code,
                checked.error().message + QStringLiteral("; ") + removed.error().message);
        return checked.error();
    }

    QFile file(filePath);
    const qint64 payload = file.size() - updateTrailerBytes;
    if (!file.resize(payload)) {
        // The error text is taken before discard touches the file. With the trailer still attached
        // the file is not a usable program, so it goes even though its signature was good.
        const Error error = makeError(Error::Code::Io,
            QStringLiteral("cannot cut the signature off %1: %2").arg(filePath, file.errorString()));
        (void)discard(filePath);
        return error;
    }
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return {};
}

} // namespace transfer
