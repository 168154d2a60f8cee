#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QVariantList>

class TQelIniFile;

// The interface language: one language file held in memory with "English.lng" as its alternate
// file, answering component texts and numbered messages. The file is opened and replaced on the
// GUI thread only, while no worker runs a job; look-ups may come from any thread.
//
// Every text taken from the file is processed the same way: surrounding blanks removed, folder
// placeholders such as "{ProgData}" expanded, and each backslash-n turned into CR LF. With
// useAlt set, a key is looked up in the English file first (for logs meant to be read in
// English); otherwise in the current language first.

// Replaces the current file by fileName ("" gives an empty store) with altFileName attached as
// its alternate when not empty and not the same name; then retranslates every window.
void OpenLanguageFile(const QString& fileName, const QString& altFileName);
// Installed by the widget layer: translates every open window again.
void SetRetranslateAllHook(std::function<void()> hook);
void RetranslateAll();

// Base name of the language in use, such as "English"; empty before the first SetLanguage.
QString CurrentLanguage();
// Full path of the ".lng" file for a language name in the program folder, looked up without
// regard to letter case; empty when there is none. Only a name that matches a file is accepted,
// so a name can never point elsewhere.
QString FindLanguageFile(const QString& language);
// Picks and opens the interface language. An empty name takes the "Language" setting of
// settingsFile, then the installer's choice in the application folder file, then English; a
// given name (the settings dialog's choice) is stored in settingsFile. Unknown names give English.
void SetLanguage(const QString& language, TQelIniFile& settingsFile);

// The processed value of key in section, or def when neither file has it.
QString GetLanguageText(const QString& section, const QString& key, const QString& def, bool useAlt = false);
// An entry of section "Objects"; the key itself when missing.
QString GetObjectText(const QString& key, bool useAlt = false);
// A dialog title or button caption from section "Dialogs".
QString GetDialogText(const QString& key, const QString& def);
// The texts of a component named component on a form or frame named owner: "owner.component",
// then owner without trailing digits, then the component alone; the first non-empty value wins.
// Both names lose everything from their first "_" on. Empty when there is no entry.
QString GetComponentText(const QString& owner, const QString& component, bool useAlt = false);

// Message n, or "Mesg #" + n when neither file has it.
QString GetMesg(int n, bool useAlt = false);
// Message n filled with the arguments (see QelFormat); throws EQelFormatError on a mismatch.
QString FormatMesg(int n, const QVariantList& args, bool useAlt = false);
// Message one for k = 1, else many; k is filled in when the text has "%s" or "%0:s".
QString GetCountMesg(qint64 k, int one, int many, bool useAlt = false);
// Empty for k <= 0, else GetCountMesg.
QString GetCountMesgOrEmpty(qint64 k, int one, int many, bool useAlt = false);
// a when b is empty, else message n filled with a and b.
QString JoinMesg(int n, const QString& a, const QString& b, bool useAlt = false);

// Reads the "|"-separated fields of a component text from left to right, each trimmed.
class TQelFieldReader {
public:
    explicit TQelFieldReader(const QString& value);
    // The text up to the next "|"; empty when everything has been read.
    QString Next();
    // Everything not yet read.
    QString Rest();
    bool AtEnd() const;

private:
    QString FValue;
    qsizetype FPos = 0;
};
