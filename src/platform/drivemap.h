#pragma once

#include "platform/result.h"

#include <QChar>
#include <QMap>
#include <QString>

namespace platform {

// Where the store system's drives live on this machine. The program names files the way the store
// system does ("C:\QDQD\PRIXLIST.DBF"); a drive map turns each drive letter into a folder and finds
// every name of the path without regard to case, so a drive copied from a store works as it is.
//
// A path is read as:
//   "C:\QDQD\PRIXLIST.DBF"  a drive path: the folder of drive C, then each name found without case;
//   "\PRG\MENU.EXE"          rooted on the drive of the current directory;
//   "PRIXLIST.DBF"           relative to the current directory (setCurrentDirectory);
//   "/home/store/x"          a path of this machine, taken as it is (the program's own folder).
// Backslashes and slashes both separate names. A name that does not exist keeps the spelling given,
// so a file can be created under it. A path on a drive that is not mapped resolves to an empty text.
//
// The drive map file holds one drive a line, "C: /srv/store/c" (or "C=/srv/store/c"); blank lines and
// lines that begin with # are skipped. Its place is the environment variable TORNBELLE_DRIVES, else
// drives.conf in the program's configuration folder (~/.config/tornbelle/drives.conf).
class DriveMap final
{
public:
    DriveMap() = default;

    static QString defaultFilePath();
    // Reads a drive map file; NotFound when there is none, Invalid for a line that names no drive.
    static Result<DriveMap> load(const QString &filePath);
    // The text of a drive map file for this map, as load() reads it.
    QString toText() const;

    void setDrive(QChar letter, const QString &folder);
    QString folder(QChar letter) const;
    bool isEmpty() const { return m_drives.isEmpty(); }

    // The current directory as the program sees it ("C:\PRG\"); relative paths start there.
    void setCurrentDirectory(const QString &programPath) { m_currentDirectory = programPath; }
    QString currentDirectory() const { return m_currentDirectory; }

    // The path of this machine for a program path; empty when its drive is not mapped.
    QString resolve(const QString &path) const;
    // The program path ("D:\DATA\") of a folder of this machine under a mapped drive; empty when the
    // folder lies under none. A folder keeps a trailing backslash.
    QString toProgramPath(const QString &nativePath) const;

private:
    QString resolveUnder(const QString &root, const QStringList &names) const;

    QMap<QChar, QString> m_drives; // upper-case letter -> folder
    QString m_currentDirectory;
};

} // namespace platform
