/*
 * Exercises the signing, checking and stripping of update files, the reading of the public key
 * from a setting, and the command line signer. Signing appends a trailer to the file in place;
 * checking with the matching public key cuts it off again, and a check-and-strip that fails
 * removes the file. The fixture makes two fresh key pairs for each of its tests, so the wrong key
 * is still a well-formed one. The last test joins the parts: the tool makes the keys and the
 * signature, and the library has to accept both.
 */
#include "transfer/updatesignature.h"

#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Error;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class UpdateSignature : public testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use both key pairs
    // without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto pair = transfer::makeUpdateKeyPair();
        ASSERT_TRUE(pair.ok());
        m_keys = *pair;
        auto other = transfer::makeUpdateKeyPair();
        ASSERT_TRUE(other.ok());
        m_otherKeys = *other;
    }

    // Every file lies in the temporary folder, which QTemporaryDir deletes with the fixture, so
    // tests can share the name UPDATE.EXE.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A payload of `size` bytes that is not all one value, so a moved or dropped byte shows.
    static QByteArray payload(qsizetype size)
    {
        QByteArray bytes(size, '\0');
        // The values start 7, 138, 18 and repeat only after 251 bytes. Since 251 does not divide 1
        // MiB, the second chunk starts with 199 and not with 7, so chunks that are swapped or read
        // twice show up in the comparison.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) % 251);
        return bytes;
    }

    QTemporaryDir m_dir;
    transfer::UpdateKeyPair m_keys;
    transfer::UpdateKeyPair m_otherKeys;
};

TEST_F(UpdateSignature, SignedFileComesBackAsItsPayloadAndRuns)
{
    // Sizes around the reading chunk (1 MiB), so a chunk boundary inside the payload or the trailer
    // is crossed; 0 is an update of no bytes.
    const qsizetype sizes[] = { 0, 1, 4096, (1 << 20) - 30, (1 << 20) + 5, 3 * (1 << 20) + 77 };
    // With (1 << 20) - 30 the payload ends 30 bytes before the chunk boundary, so the boundary
    // falls in the trailer; with (1 << 20) + 5 it falls in the payload, 5 bytes before its end.
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QString file = path("UPDATE.EXE");
        const QByteArray bytes = payload(size);
        writeFile(file, bytes);
        ASSERT_TRUE(transfer::signUpdate(file, m_keys.secretKey).ok());
        const QByteArray sent = readFile(file);
        // Fatal, because the comparisons below rely on the trailer taking exactly this many bytes
        // after the payload.
        ASSERT_EQ(sent.size(), size + transfer::updateTrailerBytes);
        EXPECT_EQ(sent.left(size), bytes);
        // The magic closes the file, so a reader can tell from the last bytes whether a trailer is
        // there at all.
        EXPECT_TRUE(sent.endsWith(transfer::updateTrailerMagic()));

        const auto checked = transfer::verifyAndStripUpdate(file, m_keys.publicKey);
        ASSERT_TRUE(checked.ok()) << qPrintable(checked.error().message);
        EXPECT_EQ(readFile(file), bytes);
        // The stripped file is meant to be started as a program, so the right bytes without the
        // execute permission would not be enough.
        EXPECT_TRUE(QFileInfo(file).isExecutable());
    }
}

// Two kinds of failure are told apart. Invalid means that a whole trailer was found but its
// signature does not fit the payload or the key; Corrupt means that no whole trailer stands at the
// end of the file. Either way the file must be gone afterwards.
TEST_F(UpdateSignature, FileThatFailsIsNeverLeftUnderItsName)
{
    struct Case
    {
        const char *why;
        // Takes the complete signed file and returns the bytes to put on disk in its place.
        std::function<QByteArray(const QByteArray &sent)> damage;
        // Chooses the public key for the check only; signing is done with m_keys in each case.
        bool otherKey;
        Error::Code code;
    };
    const Case cases[] = {
        { "signed by someone else", [](const QByteArray &s) { return s; }, true, Error::Code::Invalid },
        { "one payload byte changed",
            [](const QByteArray &s) {
                QByteArray d = s;
                // Flips the lowest bit: byte 100 of the payload is 55 and becomes 54. The length
                // and the trailer stay as they were, so only the signature can reveal the change.
                d[100] = char(d[100] ^ 0x01);
                return d;
            },
            false, Error::Code::Invalid },
        { "one signature byte changed",
            [](const QByteArray &s) {
                QByteArray d = s;
                // Counted from the end, so the place does not depend on the payload size. The
                // closing magic stays whole; the trailer is still recognised and the answer is
                // Invalid, not Corrupt.
                d[d.size() - 20] = char(d[d.size() - 20] ^ 0x80);
                return d;
            },
            false, Error::Code::Invalid },
        { "cut short by the connection: the trailer's end is missing",
            [](const QByteArray &s) { return s.left(s.size() - 3); }, false, Error::Code::Corrupt },
        { "payload cut short, trailer kept",
            [](const QByteArray &s) { return s.left(500) + s.right(transfer::updateTrailerBytes); }, false,
            Error::Code::Invalid },
        { "bytes appended after the trailer", [](const QByteArray &s) { return s + "MZ"; }, false,
            Error::Code::Corrupt },
        { "never signed", [](const QByteArray &s) { return s.left(s.size() - transfer::updateTrailerBytes); },
            false, Error::Code::Corrupt },
        { "shorter than a trailer", [](const QByteArray &s) { return s.right(40); }, false,
            Error::Code::Corrupt },
        { "empty", [](const QByteArray &) { return QByteArray(); }, false, Error::Code::Corrupt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = path("UPDATE.EXE");
        writeFile(file, payload(2000));
        ASSERT_TRUE(transfer::signUpdate(file, m_keys.secretKey).ok());
        // Signing happens first and the damage is done to the result, so each case differs from a
        // valid file only by its own change.
        writeFile(file, c.damage(readFile(file)));

        const auto checked
            = transfer::verifyAndStripUpdate(file, (c.otherKey ? m_otherKeys : m_keys).publicKey);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().code, c.code);
        // Nothing may stay under the name from which the update would be started, whatever the
        // reason for the refusal.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(UpdateSignature, VerifyAloneChangesNothingAndMissingFileIsNotFound)
{
    const QString file = path("UPDATE.EXE");
    writeFile(file, payload(300));
    ASSERT_TRUE(transfer::signUpdate(file, m_keys.secretKey).ok());
    const QByteArray sent = readFile(file);
    EXPECT_TRUE(transfer::verifyUpdate(file, m_keys.publicKey).ok());
    // Unlike verifyAndStripUpdate, a failed verifyUpdate leaves the file in place; the comparison
    // below covers this refusal as well as the success before it.
    EXPECT_FALSE(transfer::verifyUpdate(file, m_otherKeys.publicKey).ok());
    EXPECT_EQ(readFile(file), sent);

    const auto missing = transfer::verifyAndStripUpdate(path("NONE.EXE"), m_keys.publicKey);
    ASSERT_FALSE(missing.ok());
    // A file that is not there has its own code, while an empty file counts as Corrupt.
    EXPECT_EQ(missing.error().code, Error::Code::NotFound);

    // A key of the wrong length checks nothing.
    EXPECT_FALSE(transfer::verifyUpdate(file, m_keys.publicKey.left(31)).ok());
    EXPECT_FALSE(transfer::signUpdate(file, m_keys.secretKey.left(32)).ok());
    // A refused signing must not have started on the file: no second trailer and no partial write.
    EXPECT_EQ(readFile(file), sent);
}

TEST(UpdateKeySetting, EmptyMeansBuiltInAnythingUnreadableRefuses)
{
    const QByteArray builtIn = QByteArray::fromHex(transfer::builtInUpdateKey().toLatin1());
    // fromHex skips characters that are not hexadecimal digits, so a mistyped built-in key would
    // show up here as a wrong length.
    ASSERT_EQ(builtIn.size(), transfer::updatePublicKeyBytes);
    const QString hex = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF");
    struct Case
    {
        QString setting;
        // nullopt means that the setting must be refused with Invalid, not replaced by the
        // built-in key.
        std::optional<QByteArray> key;
    };
    const Case cases[] = {
        { QString(), builtIn }, // no setting
        { QStringLiteral("   "), builtIn }, // a blank value
        { hex, QByteArray::fromHex(hex.toLatin1()) }, // either case of digits
        { QStringLiteral(" ") + hex + QStringLiteral("\t"), QByteArray::fromHex(hex.toLatin1()) },
        { hex.left(63), std::nullopt }, // one digit short: never padded
        { hex + QStringLiteral("0"), std::nullopt },
        { hex.left(62) + QStringLiteral("zz"), std::nullopt }, // not hexadecimal: never skipped over
        { QStringLiteral("0011 2233"), std::nullopt },
    };
    // fromHex alone would not do for these settings: it makes 32 bytes of 63 digits, the right
    // length but another key, and it drops the "zz".
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.setting));
        const auto key = transfer::updatePublicKey(c.setting);
        // Fatal on a mismatch, so the branches below read a key or an error only when there is
        // one.
        ASSERT_EQ(key.ok(), c.key.has_value());
        if (c.key)
            EXPECT_EQ(*key, *c.key);
        else
            EXPECT_EQ(key.error().code, Error::Code::Invalid);
    }
}

TEST(UpdateKeySetting, FoundByItsExactNameAmongTheSettings)
{
    const std::vector<std::array<QString, 2>> rows = { { QStringLiteral("Nation"), QStringLiteral("2000") },
        { QStringLiteral("updatekey"), QStringLiteral("wrong case") },
        { QStringLiteral("UpdateKey"), QStringLiteral("ab12") } };
    EXPECT_EQ(transfer::updateKeySetting(rows), QStringLiteral("ab12"));
    EXPECT_EQ(transfer::updateKeySetting({ { QString(), QString() } }), QString()); // an empty key
}

TEST(UpdateSigner, KeygenThenSignMakesAFileTheClientAccepts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString keys = dir.filePath(QStringLiteral("keys"));
    // Runs the built signer and returns its exit code. The wait is checked with EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    const auto run = [](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral(UPDATE_SIGNER_PATH), arguments);
        EXPECT_TRUE(tool.waitForFinished(30000));
        return tool.exitCode();
    };
    ASSERT_EQ(run({ QStringLiteral("keygen"), keys }), 0);
    // Masks out all but the read bits for group and others; the secret key must have neither of
    // them.
    EXPECT_EQ(QFileInfo(keys + QStringLiteral("/update.key")).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::Permissions());
    // A second keygen never replaces the key a publisher signs with.
    const QByteArray secret = readFile(keys + QStringLiteral("/update.key"));
    EXPECT_EQ(run({ QStringLiteral("keygen"), keys }), 1);
    EXPECT_EQ(readFile(keys + QStringLiteral("/update.key")), secret);

    const QString file = dir.filePath(QStringLiteral("UPDATE.EXE"));
    writeFile(file, "update program");
    ASSERT_EQ(run({ QStringLiteral("sign"), file, keys + QStringLiteral("/update.key") }), 0);
    // The contents of update.pub go through the same parser as the setting, so the tool's output
    // has to be usable as the setting's value just as it stands.
    const auto key
        = transfer::updatePublicKey(QString::fromLatin1(readFile(keys + QStringLiteral("/update.pub"))));
    ASSERT_TRUE(key.ok());
    ASSERT_TRUE(transfer::verifyAndStripUpdate(file, *key).ok());
    EXPECT_EQ(readFile(file), QByteArray("update program"));

    // Exit code 1 stands for a command that could not be carried out, here for want of the key
    // file; code 2 stands for missing arguments.
    EXPECT_EQ(run({ QStringLiteral("sign"), file, dir.filePath(QStringLiteral("none.key")) }), 1);
    EXPECT_EQ(run({ QStringLiteral("sign") }), 2);
}

} // namespace
