/*
 * Turns the program's paths into paths of this machine and back, through a table from drive letter
 * to folder. load() fills a map by way of setDrive(), which stores upper-case letters and cleaned
 * absolute folders; the look-ups and prefix tests here rely on that form. resolve() reduces a path
 * to a root folder and a list of names, and resolveUnder() walks the names from that root against
 * the disk. The current directory decides what a path without a drive means, so it has to be set
 * before such paths are resolved.
 */
#include "platform/drivemap.h"

#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {

bool isDrivePath(const QString &path)
{
    // The limit of 128 leaves only ASCII letters, since isLetter() alone would accept an accented
    // one.
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 128
        && path.at(0).isLetter();
}

bool isNativeAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

QStringList splitNames(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return path.split(separators, Qt::SkipEmptyParts);
}

} // namespace

QString DriveMap::defaultFilePath()
{
    return configFilePath("TORNBELLE_DRIVES", QStringLiteral("drives.conf"));
}

Result<DriveMap> DriveMap::load(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists())
        return makeError(Error::Code::NotFound, QStringLiteral("no drive map at %1").arg(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return makeError(
            Error::Code::Io, QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    // A relative folder in the file counts from the file's own place, not from the process's
    // directory: "store/c" in /etc/x/drives.conf gives /etc/x/store/c.
    const QDir base = QFileInfo(filePath).absoluteDir();

    DriveMap map;
    // "C: folder", "C:=folder" or "C=folder": a letter alone followed by a word is no drive.
    static const QRegularExpression line(QStringLiteral("^([A-Za-z])\\s*(?::\\s*=?|=)\\s*(.*)$"));
    int lineNumber = 0;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        // Trimming also drops the carriage return that a file with CRLF line ends leaves on each
        // line.
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = line.match(trimmed);
        const QString folder = match.hasMatch() ? match.captured(2).trimmed() : QString();
        // A line that does not match leaves the folder empty too, so one test covers both cases.
        // One bad line fails the whole load.
        if (folder.isEmpty())
            return makeError(Error::Code::Invalid,
                QStringLiteral("%1:%2: expected a drive letter and a folder").arg(filePath).arg(lineNumber));
        // A letter given twice keeps the folder of its later line.
        map.setDrive(match.captured(1).at(0), base.absoluteFilePath(folder));
    }
    return map;
}

QString DriveMap::toText() const
{
    QString text = QStringLiteral("# Drive letters of the store system and the folders that hold them.\n");
    for (auto it = m_drives.cbegin(); it != m_drives.cend(); ++it)
        text += it.key() + QStringLiteral(": ") + it.value() + QLatin1Char('\n');
    return text;
}

void DriveMap::setDrive(QChar letter, const QString &folder)
{
    // cleanPath() removes a trailing slash except from "/" itself, and toProgramPath() compares
    // against this form.
    m_drives.insert(letter.toUpper(), QDir::cleanPath(QDir(folder).absolutePath()));
}

QString DriveMap::folder(QChar letter) const
{
    return m_drives.value(letter.toUpper());
}

QString DriveMap::resolve(const QString &path) const
{
    if (path.isEmpty())
        return {};
    // Such a path bypasses the drive table, yet its names are still matched without case.
    if (isNativeAbsolute(path))
        return resolveUnder(QStringLiteral("/"), splitNames(path));

    QChar drive;
    QString rest;
    if (isDrivePath(path)) {
        drive = path.at(0).toUpper();
        rest = path.mid(2);
        // With the current directory "C:\PRG\", "C:MENU.EXE" becomes "\PRG\\MENU.EXE";
        // splitNames() drops the empty piece. With the current directory elsewhere, the name
        // counts from the drive's folder.
        const bool rooted = rest.startsWith(QLatin1Char('\\')) || rest.startsWith(QLatin1Char('/'));
        // "C:NAME" is relative to the current directory when that lies on drive C.
        if (!rooted && isDrivePath(m_currentDirectory) && m_currentDirectory.at(0).toUpper() == drive)
            rest = m_currentDirectory.mid(2) + QLatin1Char('\\') + rest;
    } else if (path.startsWith(QLatin1Char('\\'))) {
        if (isNativeAbsolute(m_currentDirectory))
            return resolveUnder(QStringLiteral("/"), splitNames(m_currentDirectory.left(1) + path));
        if (!isDrivePath(m_currentDirectory))
            return {};
        drive = m_currentDirectory.at(0).toUpper();
        rest = path;
    } else {
        // The joined text begins with a drive or a slash, so the second call takes an earlier
        // branch and the recursion ends there.
        if (isDrivePath(m_currentDirectory) || isNativeAbsolute(m_currentDirectory))
            return resolve(m_currentDirectory + QLatin1Char('\\') + path);
        return resolveUnder(QStringLiteral("/"), splitNames(QDir::current().absoluteFilePath(path)));
    }

    const auto it = m_drives.constFind(drive);
    if (it == m_drives.cend())
        return {};
    return resolveUnder(it.value(), splitNames(rest));
}

QString DriveMap::resolveUnder(const QString &root, const QStringList &names) const
{
    // A direct hit saves listing each directory. Dot names must take the walk below, because the
    // file system would let ".." climb out of the root.
    const bool plain = !names.contains(QStringLiteral(".")) && !names.contains(QStringLiteral(".."));
    if (plain) {
        const QString direct = names.isEmpty()
            ? root
            : (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
                + names.join(QLatin1Char('/'));
        if (QFileInfo::exists(direct))
            return direct;
    }

    QString current = root;
    bool missing = false; // once a name is missing, the names after it are kept as given
    for (const QString &name : names) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // Never above the drive's folder.
            if (current != root) {
                const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
                // Going up from "/usr" finds its slash at 0 and must give "/", not an empty text.
                current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
                if (current.size() < root.size())
                    current = root;
            }
            continue;
        }
        if (!missing) {
            const QString found = findNoCase(current, name);
            if (!found.isEmpty()) {
                current = found;
                continue;
            }
            missing = true;
        }
        // Under "/srv/c" with a folder "qdqd" and no such file in it, "QDQD\New.dbf" gives
        // "/srv/c/qdqd/New.dbf".
        current = (current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/')) + name;
    }
    return current;
}

QString DriveMap::toProgramPath(const QString &nativePath) const
{
    const QString cleaned = QDir::cleanPath(QDir(nativePath).absolutePath());
    QChar bestDrive;
    QString bestFolder;
    for (auto it = m_drives.cbegin(); it != m_drives.cend(); ++it) {
        const QString &folder = it.value();
        // The added slash keeps "/srv/cd" from counting as part of "/srv/c".
        const bool under = cleaned == folder
            || cleaned.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
        // The longest folder wins: with C on /srv and D on /srv/data, "/srv/data/x" gives "D:\x".
        // Of two letters on the same folder, the first in the alphabet stays.
        if (under && folder.size() > bestFolder.size()) {
            bestDrive = it.key();
            bestFolder = folder;
        }
    }
    if (bestFolder.isEmpty())
        return {};
    QString relative = cleaned.mid(bestFolder.size());
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The backslash is lacking when the path is the drive's folder itself or the drive is mapped
    // to "/".
    if (!relative.startsWith(QLatin1Char('\\')))
        relative.prepend(QLatin1Char('\\'));
    if (QFileInfo(cleaned).isDir() && !relative.endsWith(QLatin1Char('\\')))
        relative += QLatin1Char('\\');
    return bestDrive + QLatin1Char(':') + relative;
}

} // namespace platform
