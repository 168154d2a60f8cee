#pragma once

#include <QString>

// Path pieces of the project model. Source paths are host paths ("/" separators); planned target
// paths are relative to a destination root and use backslashes.

constexpr QChar HostSep = u'/';
constexpr QChar TargetSep = u'\\';

// The two joined with one "/" between them; either alone when the other is empty.
QString JoinHostPath(const QString& dir, const QString& name);
// The folder part with its trailing "/" ("" when the path has no folder part).
QString HostDirOf(const QString& path);
// What follows the last "/".
QString HostNameOf(const QString& path);
// The folder part without trailing "/" (however many), except for the root "/" itself.
QString HostDirWithoutSep(const QString& path);
// The path without its trailing "/" (however many), except for the root "/" itself.
QString ExcludeTrailingHostSep(const QString& path);

// The two joined with one backslash between them; either alone when the other is empty.
QString JoinTargetPath(const QString& dir, const QString& name);
QString ExcludeTrailingTargetSep(const QString& path);
// The extension of the path's name with its dot; "" when the name has none.
QString HostExtOf(const QString& path);
// The same without a copy: a view into path.
QStringView HostExtViewOf(const QString& path);
