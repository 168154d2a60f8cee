#pragma once

#include <QString>

// The application title and the standard folders of the program, as host paths with "/"
// separators and never a trailing one. Each folder can be moved by an environment variable
// (portable installs, tests): DNXCOPY_PROGRAM_DIR, DNXCOPY_SHARED_DIR, DNXCOPY_USER_DIR.
// The title is set once at start-up; the functions may then be called from any thread.

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// Beside the executable.
QString ProgFilesDir();
// Shared by all users: /var/lib + title.
QString ProgDataDir();
// The user's data folder + title.
QString UserDataDir();
// Shared documents: "Documents" in the shared folder.
QString ProgDocsDir();
// The user's documents folder + title.
QString UserDocsDir();
QString ProgTempDir();
QString UserTempDir();

// Replaces the placeholders "{ProgFiles}", "{ProgData}", "{UserData}", "{ProgDocs}",
// "{UserDocs}", "{ProgTemp}", "{UserTemp}", "{Language}" and "{AppName}" (any letter case) in
// one pass; inserted folders are not expanded again.
QString ExpandFolderNames(const QString& text);

// Values of section "Application" in "application.ctl" of the shared folder, read on first use.
// The folders above are set there in memory; the program never writes this file.
QString GetApplicationValue(const QString& key);
void SetApplicationValue(const QString& key, const QString& value);
// Forgets the file and its values in memory; the next use reads it again from the shared
// folder of that moment.
void ResetApplicationFile();
