#pragma once
#include <QString>

// The program's version and publisher, in one place: the splash window, the frame caption and the
// version exchange with the transfer server read them here.
namespace resources {

inline constexpr int programVersionMajor = 2004;
inline constexpr int programVersionMinor = 3;
inline constexpr int programVersionRevision = 2;

// The file version has a build number between the minor and the revision numbers.
inline constexpr int fileVersionBuild = 0;

// "2004.3.2": major, minor and revision, without leading zeros.
QString programVersionText();

// "2004.3.0.2".
QString fileVersionText();

// "Ferrowick", the publisher named in the version resource.
QString companyName();

} // namespace resources
