#include <cstddef>
#include <cstdint>

#include <QVariantList>

#include "DefinitionFiles.h"
#include "FuzzInput.h"
#include "QelApplication.h"
#include "QelFormat.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "VelmoConst.h"

namespace {

// Every value of the store through every typed reader; the store's text form must read back
// to the same text.
void ReadEverything(const TQelIniFile& ini) {
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, QString());
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0);
            ini.ReadDateTime(section, key, 0);
            ini.ReadDate(section, key, 0);
            ini.ReadTime(section, key, 0);
            ini.ReadBinaryStream(section, key);
            ini.ReadPartString(section, key, QString(), 2);
            ini.ReadPartString(section, key, QString(), -1);
        }
        ini.ReadSectionValues(section);
    }
    const QStringList text = ini.GetStrings();
    if (TQelIniFile(text, QString()).GetStrings() != text)
        __builtin_trap();
}

// The language file's messages, as the program formats them; a format the arguments do not
// fit is reported by its error, as for any translation.
void FormatMessages() {
    for (int n = 0; n < 4000; n += 7) {
        try {
            FormatMesg(n, {QStringLiteral("a"), 12, 3.5});
            GetCountMesg(n, n, n + 1);
        } catch (const EQelFormatError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("DNXCOPY_USER_DIR", FuzzFolder().toLocal8Bit());
    return 0;
}

// The first byte picks the reader, the rest is the file as it would lie on disk: a settings
// file, a language file, or a definition file read by its byte-order mark or as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        FuzzFile(ApplicationTitle() + QStringLiteral(".ini"), bytes);
        LoadSettings();
        ReadEverything(SettingsFile());
        SettingsFile().ClearModified();
        break;
    }
    case 1: {
        const QString file = FuzzFile(QStringLiteral("Fuzz.lng"), bytes);
        OpenLanguageFile(file, file);
        FormatMessages();
        break;
    }
    default:
        ReadEverything(*ReadDefinitionFile(FuzzFile(QStringLiteral("Fuzz.ctl"), bytes), data[0] % 4 == 2));
        break;
    }
    return 0;
}
