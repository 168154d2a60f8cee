#pragma once

#include <QString>

// Names and places of project files.

inline constexpr char ProjectOptionsSection[] = "VelmoCopy Project Options";
inline constexpr char ProjectFilesSection[] = "VelmoCopy Project Files";
// Extension of new project files; files with the older ".velmo" are projects too.
inline constexpr char ProjectFileExt[] = ".dnxcopy";

// Whether the name has one of the two project extensions, in any letter case.
bool IsProjectFileName(const QString& fileName);
// The shared data folder + "/Template"; "Template Projects" beside it counts as well.
QString TemplateFolder();
// Whether the file's folder begins with the template folder, ignoring letter case.
bool IsInTemplateFolder(const QString& fileName);
