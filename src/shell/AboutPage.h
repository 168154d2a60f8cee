#pragma once

#include <QString>
#include <QUrl>

// Where the about dialog finds its page and the user guide. Plain values, so that tests can point
// them at a folder of their own.
struct TAboutFiles {
    // The program folder, without a trailing "/".
    QString ProgramDir;
    // The executable's name without its extension: the about pages are named after it.
    QString ExeBaseName;
    QString Language;
    // Four numbers joined by ".".
    QString Version;
    // Opened when no user guide file lies beside the program.
    QUrl GuideAddress;

    // The running program's values: its folder (DNXCOPY_PROGRAM_DIR aside), executable, interface
    // language and version, and the guide address of "application.ctl" (key "UserGuideAddress")
    // or the built-in one.
    static TAboutFiles FromApplication();
};

// The page in the interface language when it exists, else the default page (which may not exist).
QString AboutPagePath(const TAboutFiles& files);
// The page with "{appdir}" replaced by the program folder with a trailing "/", then "{version}"
// by the version, both without regard to letter case.
QString ExpandAboutPage(const QString& page, const TAboutFiles& files);
// The user guide beside the program when it exists, else the guide address.
QUrl UserGuideUrl(const TAboutFiles& files);
// Links of the about page open only as web addresses or mail: http, https and mailto.
bool AboutLinkAllowed(const QUrl& url);
