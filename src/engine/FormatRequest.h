#pragma once

#include <optional>

#include <QString>

#include "IFormatRunner.h"

class TVelmoProject;

// The file system names a project may ask for: "FAT", "FAT32", "exFAT", "NTFS", "ext4", without
// regard to case; gives the name in that spelling, or nullopt for anything else.
std::optional<QString> KnownFileSystem(const QString& name);
// An allocation size text of digits with an optional "K" that makes a power of two, in bytes;
// nullopt for anything else.
std::optional<quint32> AllocationBytes(const QString& text);

// The format a project asks for, or why it cannot be asked (a text for the log).
struct TFormatRequestResult {
    std::optional<TFormatRequest> Request;
    QString Refusal;
};
TFormatRequestResult FormatRequestFor(const TVelmoProject& project);
// The file system a blank image gets before a job on it: the one the project's format will make
// (FAT32 where it names none); empty when the project asks for no format.
QString BlankImageFileSystem(const TVelmoProject& project);
