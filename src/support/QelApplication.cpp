/*
 * Resolves the program's standard folders from environment overrides or host locations, expands
 * folder placeholders in text, and keeps one application.ctl store behind a mutex. The store is
 * created on the first Get or Set call, which also writes the five folder values into its
 * Application section in memory only. ResetApplicationFile drops the store, so the next call
 * rebuilds it from the shared folder then in force. Each folder built with the title reads the
 * title anew on every call.
 */
#include "QelApplication.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QStringView>

#include "QelIniFiles.h"

namespace {

const QString ApplicationSection = QStringLiteral("Application");

QString& Title() {
    static QString title = QStringLiteral("DNXCopy");
    return title;
}

// Empty stays empty; any other path is made absolute and cleaned, so "a/../b/" becomes the working
// folder plus "/b", with no trailing slash.
QString Clean(const QString& folder) {
    return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// A host folder that cannot be found stays empty, so the result is "/" + title.
QString WithTitle(const QString& folder) {
    return Clean(folder) + u'/' + ApplicationTitle();
}

// An unset or empty variable gives an empty string, which callers take as no override.
QString Override(const char* variable) {
    return Clean(qEnvironmentVariable(variable));
}

struct TApplicationFile {
    QMutex Lock;
    std::unique_ptr<TQelIniFile> File;
};

TApplicationFile& ApplicationFile() {
    static TApplicationFile file;
    return file;
}

// Called with the lock held.
TQelIniFile& OpenedFile(TApplicationFile& holder) {
    // Built once per store: the folder keys go in through WriteTempString, so Modified stays false
    // and destroying the store never writes them to disk.
    if (!holder.File) {
        holder.File = std::make_unique<TQelIniFile>(ProgDataDir() + QStringLiteral("/application.ctl"));
        const struct {
            const char* Key;
            QString (*Folder)();
        } folders[] = {{"ProgFiles", ProgFilesDir},
                       {"ProgData", ProgDataDir},
                       {"UserData", UserDataDir},
                       {"ProgTemp", ProgTempDir},
                       {"UserTemp", UserTempDir}};
        for (const auto& folder : folders)
            holder.File->WriteTempString(ApplicationSection, QString::fromLatin1(folder.Key),
                                         folder.Folder());
    }
    return *holder.File;
}

// Goes through GetApplicationValue, so expanding "{Language}" takes the store's lock; a missing or
// blank value gives English.
QString Language() {
    const QString language = GetApplicationValue(QStringLiteral("Language"));
    return language.isEmpty() ? QStringLiteral("English") : language;
}

} // namespace

QString ApplicationTitle() {
    return Title();
}

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

QString ProgFilesDir() {
    QString overridden = Override("DNXCOPY_PROGRAM_DIR");
    if (!overridden.isEmpty())
        return overridden;
    // The executable's folder is known only once a QCoreApplication exists; before that, and with
    // no override, the result is empty.
    return QCoreApplication::instance() ? Clean(QCoreApplication::applicationDirPath()) : QString();
}

QString ProgDataDir() {
    QString overridden = Override("DNXCOPY_SHARED_DIR");
    return overridden.isEmpty() ? WithTitle(QStringLiteral("/var/lib")) : overridden;
}

QString UserDataDir() {
    QString overridden = Override("DNXCOPY_USER_DIR");
    return overridden.isEmpty()
               ? WithTitle(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
               : overridden;
}

QString ProgDocsDir() {
    return ProgDataDir() + QStringLiteral("/Documents");
}

QString UserDocsDir() {
    return WithTitle(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString ProgTempDir() {
    return ProgDataDir() + QStringLiteral("/temp");
}

QString UserTempDir() {
    return UserDataDir() + QStringLiteral("/temp");
}

// One left-to-right pass: each "{" is matched case-insensitively against the table, an unmatched
// brace is copied alone and scanning resumes right after it, and inserted values are never
// rescanned. Example: "{userdata}/x{y}" gives UserDataDir() + "/x{y}".
QString ExpandFolderNames(const QString& text) {
    if (!text.contains(u'{'))
        return text;
    static const struct {
        QStringView Name;
        QString (*Value)();
    } placeholders[] = {
        {u"{ProgFiles}", ProgFilesDir}, {u"{ProgData}", ProgDataDir}, {u"{UserData}", UserDataDir},
        {u"{ProgDocs}", ProgDocsDir},   {u"{UserDocs}", UserDocsDir}, {u"{ProgTemp}", ProgTempDir},
        {u"{UserTemp}", UserTempDir},   {u"{Language}", Language},    {u"{AppName}", ApplicationTitle}};
    QString result;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'{', from);
        if (open < 0) {
            result += QStringView(text).mid(from);
            break;
        }
        result += QStringView(text).mid(from, open - from);
        from = open + 1;
        const QStringView rest = QStringView(text).mid(open);
        bool replaced = false;
        for (const auto& placeholder : placeholders) {
            if (rest.startsWith(placeholder.Name, Qt::CaseInsensitive)) {
                result += placeholder.Value();
                from = open + placeholder.Name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += u'{';
    }
    return result;
}

QString GetApplicationValue(const QString& key) {
    TApplicationFile& holder = ApplicationFile();
    // The lock covers both creating and reading the store, so concurrent first calls create it
    // only once.
    const QMutexLocker locker(&holder.Lock);
    return OpenedFile(holder).ReadString(ApplicationSection, key, QString());
}

void SetApplicationValue(const QString& key, const QString& value) {
    TApplicationFile& holder = ApplicationFile();
    const QMutexLocker locker(&holder.Lock);
    OpenedFile(holder).WriteTempString(ApplicationSection, key, value);
}

void ResetApplicationFile() {
    TApplicationFile& holder = ApplicationFile();
    const QMutexLocker locker(&holder.Lock);
    // Destroying the store writes it back only if Modified is set, which none of these functions
    // does.
    holder.File.reset();
}
