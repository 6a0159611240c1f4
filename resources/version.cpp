/*
 * Builds the version texts from the header's constants at each call, so a changed number shows in
 * both; the three-part text leaves the build number out.
 */
#include "resources/version.h"

namespace resources {

QString programVersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(programVersionMajor)
        .arg(programVersionMinor)
        .arg(programVersionRevision);
}

QString fileVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(programVersionMajor)
        .arg(programVersionMinor)
        .arg(fileVersionBuild)
        .arg(programVersionRevision);
}

QString companyName()
{
    return QStringLiteral("Ferrowick");
}

} // namespace resources
