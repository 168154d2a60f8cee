/*
 * Locates the about page and the user guide and fills in the page's placeholders, all from a
 * TAboutFiles value. FromApplication gathers the running program's values once. AboutPagePath and
 * UserGuideUrl each prefer a file on disk and fall back to a default, and AboutLinkAllowed decides
 * which links of the shown page may be opened.
 */
#include "AboutPage.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "QelApplication.h"
#include "QelTranslate.h"

namespace {

const char* const DefaultGuideAddress = "https://www.example.org/dnxcopy/guide";

QString BasePath(const TAboutFiles& files) {
    return files.ProgramDir + u'/' + files.ExeBaseName;
}

} // namespace

TAboutFiles TAboutFiles::FromApplication() {
    // An empty or missing value falls back to the built-in address below.
    const QString address = GetApplicationValue(QStringLiteral("UserGuideAddress"));
    return {ProgFilesDir(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
            CurrentLanguage(), QCoreApplication::applicationVersion(),
            QUrl(address.isEmpty() ? QString::fromLatin1(DefaultGuideAddress) : address)};
}

QString AboutPagePath(const TAboutFiles& files) {
    // With ProgramDir "C:/P", ExeBaseName "app" and Language "de" this is "C:/P/app-de.html";
    // without that file the result is "C:/P/app.html".
    const QString localised = BasePath(files) + u'-' + files.Language + QStringLiteral(".html");
    // An empty language skips the lookup, so a name such as "app-.html" is never returned.
    if (!files.Language.isEmpty() && QFileInfo(localised).isFile())
        return localised;
    return BasePath(files) + QStringLiteral(".html");
}

QString ExpandAboutPage(const QString& page, const TAboutFiles& files) {
    QString text = page;
    const QString appDir = files.ProgramDir + u'/';
    text.replace(QStringLiteral("{appdir}"), appDir, Qt::CaseInsensitive);
    text.replace(QStringLiteral("{version}"), files.Version, Qt::CaseInsensitive);
    return text;
}

QUrl UserGuideUrl(const TAboutFiles& files) {
    // The guide file is named after the application title, not after the executable.
    const QString guide = files.ProgramDir + u'/' + ApplicationTitle() + QStringLiteral(".pdf");
    if (QFileInfo(guide).isFile())
        return QUrl::fromLocalFile(guide);
    return files.GuideAddress;
}

bool AboutLinkAllowed(const QUrl& url) {
    // Lower-casing first lets the scheme match in any letter case.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}
