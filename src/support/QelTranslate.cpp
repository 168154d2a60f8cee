/*
 * Holds the interface language as process-wide state: the open language file, the chosen language
 * name and a hook that retranslates windows. SetLanguage resolves a name to a ".lng" file in the
 * program folder and records the choice. OpenLanguageFile then installs a new file with the
 * English file as its alternate and calls the hook. Every look-up goes through GetLanguageText,
 * which gives the default for a missing key and otherwise processes the value. Object, component
 * and numbered-message texts are built on it, and TQelFieldReader splits a "|"-separated text
 * field by field.
 */
#include "QelTranslate.h"

#include <memory>

#include <QDir>
#include <QFileInfo>

#include "QelApplication.h"
#include "QelFormat.h"
#include "QelIniFiles.h"
#include "QelLogHooks.h"

namespace {

const QString MessagesSection = QStringLiteral("Messages");
const QString ObjectsSection = QStringLiteral("Objects");
const QString EnglishLanguage = QStringLiteral("English");
const QString LanguageSuffix = QStringLiteral(".lng");

// Starts as an empty store, so look-ups made before any language is opened answer their defaults.
std::unique_ptr<TQelIniFile>& LanguageFile() {
    static std::unique_ptr<TQelIniFile> file = std::make_unique<TQelIniFile>(QStringList(), QString());
    return file;
}

QString& Language() {
    static QString language;
    return language;
}

std::function<void()>& RetranslateHook() {
    static std::function<void()> hook;
    return hook;
}

// The replaced text is the two characters backslash and n, not a real line break.
QString ProcessValue(const QString& value) {
    QString text = ExpandFolderNames(value.trimmed());
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return text;
}

// "btnOK_2" gives "btnOK"; a name without "_" stays whole.
QString StripFromUnderscore(const QString& name) {
    const qsizetype at = name.indexOf(u'_');
    return at < 0 ? name : name.left(at);
}

QString WithoutTrailingDigits(const QString& name) {
    qsizetype end = name.size();
    // Stopping at end > 1 keeps the first character, so "Form12" gives "Form" but "123" gives "1".
    while (end > 1 && name[end - 1].isDigit())
        --end;
    return name.left(end);
}

// An installer writes English names for some languages whose files carry their own names.
QString LanguageOfInstaller(const QString& name) {
    if (name == QStringLiteral("French"))
        return QStringLiteral("Français");
    if (name == QStringLiteral("Spanish"))
        return QStringLiteral("Española");
    if (name == QStringLiteral("ChineseSimplified"))
        return QStringLiteral("简体中文");
    return name;
}

} // namespace

void OpenLanguageFile(const QString& fileName, const QString& altFileName) {
    QelDebugLog(QStringLiteral("Opening language file ") + fileName);
    // The new file is built completely before it replaces the old one. The alternate is skipped
    // when it names the same file, so English is never attached to itself.
    auto file = fileName.isEmpty() ? std::make_unique<TQelIniFile>(QStringList(), QString())
                                   : std::make_unique<TQelIniFile>(fileName);
    if (!altFileName.isEmpty() && altFileName != fileName) {
        QelDebugLog(QStringLiteral("Opening alternate language file ") + altFileName);
        file->SetAltFile(std::make_unique<TQelIniFile>(altFileName));
    }
    LanguageFile() = std::move(file);
    // Runs after the swap so that every window reads from the new file.
    RetranslateAll();
}

void SetRetranslateAllHook(std::function<void()> hook) {
    RetranslateHook() = std::move(hook);
}

void RetranslateAll() {
    // Until the widget layer installs a hook this does nothing.
    if (RetranslateHook())
        RetranslateHook()();
}

QString CurrentLanguage() {
    return Language();
}

QString FindLanguageFile(const QString& language) {
    const QString folder = ProgFilesDir();
    if (language.isEmpty() || folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Sorting by name makes the choice repeatable when several files differ only in letter case.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The length test requires exactly the language plus ".lng": for "English" (7 characters)
        // only 11-character names pass, so "English2.lng" is rejected.
        if (name.size() != language.size() + LanguageSuffix.size() ||
            !name.endsWith(LanguageSuffix, Qt::CaseInsensitive))
            continue;
        if (name.left(language.size()).compare(language, Qt::CaseInsensitive) == 0)
            return entry.absoluteFilePath();
    }
    return {};
}

void SetLanguage(const QString& language, TQelIniFile& settingsFile) {
    const QString options = QStringLiteral("ProgramOptions");
    const QString key = QStringLiteral("Language");
    QString file;
    if (language.isEmpty()) {
        // Precedence: the stored setting, then the installer's language name, then English further
        // down.
        file = FindLanguageFile(settingsFile.ReadString(options, key, QString()));
        if (file.isEmpty())
            file = FindLanguageFile(LanguageOfInstaller(GetApplicationValue(key)));
    } else {
        file = FindLanguageFile(language);
        if (!file.isEmpty())
            settingsFile.WriteString(options, key, QFileInfo(file).completeBaseName());
    }
    const QString english = FindLanguageFile(EnglishLanguage);
    if (file.isEmpty())
        file = english;
    // Even without any English file the name "English" is recorded, and OpenLanguageFile gets "",
    // an empty store in which every look-up gives its default.
    const QString chosen = file.isEmpty() ? EnglishLanguage : QFileInfo(file).completeBaseName();

    SetApplicationValue(key, chosen);
    Language() = chosen;
    OpenLanguageFile(file, english);
}

QString GetLanguageText(const QString& section, const QString& key, const QString& def, bool useAlt) {
    const TQelIniFile& file = *LanguageFile();
    // An entry that exists with an empty value returns empty text rather than def.
    if (!file.ValueExists(section, key))
        return def;
    return ProcessValue(file.ReadString(section, key, QString(), useAlt));
}

QString GetObjectText(const QString& key, bool useAlt) {
    return GetLanguageText(ObjectsSection, key, key, useAlt);
}

QString GetDialogText(const QString& key, const QString& def) {
    return GetLanguageText(QStringLiteral("Dialogs"), key, def);
}

QString GetComponentText(const QString& owner, const QString& component, bool useAlt) {
    const QString o = StripFromUnderscore(owner);
    const QString c = StripFromUnderscore(component);
    // Owner "frmMain2_x" with component "btnGo_1" tries "frmMain2.btnGo", "frmMain.btnGo", then
    // "btnGo". With an empty owner only the component is tried, and entries with empty values are
    // passed over.
    QStringList keys;
    if (!o.isEmpty()) {
        keys << o + u'.' + c;
        if (o.back().isDigit())
            keys << WithoutTrailingDigits(o) + u'.' + c;
    }
    keys << c;
    for (const QString& key : keys) {
        QString text = GetLanguageText(ObjectsSection, key, QString(), useAlt);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString GetMesg(int n, bool useAlt) {
    return GetLanguageText(MessagesSection, QString::number(n), QStringLiteral("Mesg #") + QString::number(n),
                           useAlt);
}

QString FormatMesg(int n, const QVariantList& args, bool useAlt) {
    return QelFormat(GetMesg(n, useAlt), args);
}

QString GetCountMesg(qint64 k, int one, int many, bool useAlt) {
    // Only k == 1 takes the singular message; 0 and negatives take many.
    QString text = GetMesg(k == 1 ? one : many, useAlt);
    // A text without a placeholder is returned as it stands, so QelFormat never gets an argument
    // it has no place for.
    if (text.contains(QStringLiteral("%s")) || text.contains(QStringLiteral("%0:s")))
        return QelFormat(text, {QString::number(k)});
    return text;
}

QString GetCountMesgOrEmpty(qint64 k, int one, int many, bool useAlt) {
    return k <= 0 ? QString() : GetCountMesg(k, one, many, useAlt);
}

QString JoinMesg(int n, const QString& a, const QString& b, bool useAlt) {
    // When b is empty, a is returned unformatted, even if a is empty too.
    return b.isEmpty() ? a : FormatMesg(n, {a, b}, useAlt);
}

TQelFieldReader::TQelFieldReader(const QString& value) : FValue(value) {}

QString TQelFieldReader::Next() {
    if (AtEnd())
        return {};
    // FPos moves past each separator. For "Save|Ctrl+S" the first call gives "Save" with FPos 5,
    // and the second gives "Ctrl+S" with FPos 12, past the size of 11.
    qsizetype end = FValue.indexOf(u'|', FPos);
    if (end < 0)
        end = FValue.size();
    QString field = FValue.mid(FPos, end - FPos).trimmed();
    FPos = end + 1;
    return field;
}

QString TQelFieldReader::Rest() {
    QString rest = AtEnd() ? QString() : FValue.mid(FPos).trimmed();
    // Moves past the end, so AtEnd holds afterwards.
    FPos = FValue.size() + 1;
    return rest;
}

bool TQelFieldReader::AtEnd() const {
    // Using ">" rather than ">=" means an empty value, or one ending in "|", still yields one
    // empty last field before AtEnd becomes true.
    return FPos > FValue.size();
}
