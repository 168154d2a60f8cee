/*
 * Implements the speech module around an ISpeechEngine. The engine's voices are listed on first
 * need, and one is picked by language tags or by name. Each clip call runs ClipPath, ClipIsFresh,
 * ListOnce, PrepareFolders and Render, then a write that replaces the old clip in one step. MP3
 * clips first pass through a temporary WAV file and the encoder. The voice methods share FListed,
 * FVoices, FWantedVoice and FVoiceIndex.
 */
#include "SpeechModule.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include "ClipFiles.h"
#include "PlayerValues.h"
#include "QelApplication.h"
#include "QelLogHooks.h"
#include "QelMsgDlg.h"
#include "QelSysUtils.h"
#include "QelTranslate.h"
#include "SpeakableText.h"

namespace {

QLocale::Language LanguageNamed(const QString& name) {
    if (name.isEmpty())
        return QLocale::AnyLanguage;
    // A name matches either the English name or the language's own name, in any letter case, so
    // "german" and "Deutsch" both give German.
    for (int i = QLocale::C + 1; i <= QLocale::LastLanguage; ++i) {
        const auto language = static_cast<QLocale::Language>(i);
        if (QLocale::languageToString(language).compare(name, Qt::CaseInsensitive) == 0 ||
            QLocale(language).nativeLanguageName().compare(name, Qt::CaseInsensitive) == 0)
            return language;
    }
    return QLocale::AnyLanguage;
}

bool IsLanguage(QLocale::Language language) {
    return language != QLocale::AnyLanguage && language != QLocale::C;
}

QString DecodeSpeechText(const QByteArray& bytes) {
    // A byte-order mark decides first. Otherwise UTF-8 is used only if it decoded without error,
    // and Latin-1, which maps every byte, takes the rest.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin1(QStringConverter::Latin1);
    return latin1.decode(bytes);
}

QString ReadSpeechFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESpeechError(FormatMesg(1716, {fileName, file.errorString()}));
    return DecodeSpeechText(file.readAll());
}

bool IsInside(const QString& path, const QString& folder) {
    // The added slash keeps "/c/cache2" from counting as inside "/c/cache".
    return path == folder || path.startsWith(folder + u'/');
}

// Replaces an existing file in one step, so a clip is either the old one or the new one.
void ReplaceFile(const QString& from, const QString& to) {
    std::error_code error;
    // This form of rename overwrites an existing target. The error_code overload turns a failure
    // into ESpeechError instead of a filesystem exception.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                            error);
    if (error)
        throw ESpeechError(FormatMesg(1717, {to, QString::fromStdString(error.message())}));
}

} // namespace

TSpeechSetup TSpeechSetup::ForUser() {
    return {UserTempDir(), SpeechLanguageTags(CurrentLanguage(), QLocale::system()),
            TMp3Encoder::FindProgram()};
}

QStringList SpeechLanguageTags(const QString& interfaceLanguage, const QLocale& systemLocale) {
    QStringList tags;
    const auto add = [&tags](const QString& tag) {
        // Tags are lower-cased with '_' turned into '-', and empty or repeated tags are skipped.
        // An en_US system therefore yields "en-us" and "en" with no second "en".
        const QString lower = tag.toLower().replace(u'_', u'-');
        if (!lower.isEmpty() && !tags.contains(lower))
            tags << lower;
    };
    const QLocale::Language chosen = LanguageNamed(interfaceLanguage);
    // Take a de_AT system. Interface "German" matches the system language, so the else branch
    // gives "de-at", "de", "en". "French" gives "fr", "en". With no usable language the result is
    // just "en".
    if (IsLanguage(chosen) && chosen != systemLocale.language()) {
        add(QLocale::languageToCode(chosen));
    } else if (IsLanguage(systemLocale.language())) {
        add(systemLocale.name());
        add(QLocale::languageToCode(systemLocale.language()));
    }
    add(QStringLiteral("en"));
    return tags;
}

int DefaultVoiceIndex(const QList<TSpeechVoice>& voices, const QStringList& tags) {
    for (const QString& tag : tags) {
        int best = -1;
        int bestPriority = 0;
        for (int i = 0; i < voices.size(); ++i) {
            for (const TSpeechLanguage& language : voices[i].Languages) {
                // Within one tag the lowest Priority wins, and the strict less-than keeps the
                // first of equal voices. A later tag is tried only when no voice speaks this one.
                if (language.Tag == tag && (best < 0 || language.Priority < bestPriority)) {
                    best = i;
                    bestPriority = language.Priority;
                }
            }
        }
        if (best >= 0)
            return best;
    }
    return voices.isEmpty() ? -1 : 0;
}

TSpeechDataModule::TSpeechDataModule(std::unique_ptr<ISpeechEngine> engine, const TSpeechSetup& setup)
    : FEngine(std::move(engine)), FEncoder(setup.EncoderProgram),
      FTempDir(QDir::cleanPath(QFileInfo(setup.TempDir).absoluteFilePath())), FLanguages(setup.Languages) {}

void TSpeechDataModule::LoadVoiceList() {
    // FListed is set first because SetVoiceIndex calls ListOnce. If it were set later, that call
    // would start a second listing.
    FListed = true;
    if (FVoices.isEmpty()) {
        try {
            // Voices are fetched only while the list is empty. A later call keeps the list and
            // only selects again: the default first, then any name asked for.
            FVoices = FEngine->Voices();
        } catch (const ESpeechError& error) {
            QelDebugLog(QString::fromStdString(error.what()));
            ShowWarningMesg(1710);
        }
    }
    if (FVoices.isEmpty())
        return;
    SetVoiceIndex(DefaultVoiceIndex(FVoices, FLanguages));
    if (!FWantedVoice.isEmpty())
        SetVoiceName(FWantedVoice);
}

void TSpeechDataModule::ListOnce() {
    if (!FListed)
        LoadVoiceList();
}

QStringList TSpeechDataModule::VoiceList() const {
    QStringList names;
    for (const TSpeechVoice& voice : FVoices)
        names << voice.Name;
    return names;
}

void TSpeechDataModule::SetVoiceIndex(int Value) {
    ListOnce();
    if (Value < 0 || Value >= FVoices.size())
        return;
    // SelectVoice runs before the assignment, so an engine that throws leaves FVoiceIndex
    // unchanged.
    FEngine->SelectVoice(Value);
    FVoiceIndex = Value;
}

QString TSpeechDataModule::GetVoiceName() const {
    return FVoiceIndex >= 0 && FVoiceIndex < FVoices.size() ? FVoices[FVoiceIndex].Name : QString();
}

QString TSpeechDataModule::DefaultVoiceName() const {
    const int index = DefaultVoiceIndex(FVoices, FLanguages);
    return index >= 0 ? FVoices[index].Name : QString();
}

void TSpeechDataModule::SetVoiceName(const QString& Value) {
    // The name is stored even after listing, so that a later LoadVoiceList applies it again. The
    // first case-insensitive match wins, and an unknown name leaves the current voice selected.
    FWantedVoice = Value;
    if (!FListed)
        return;
    if (Value.isEmpty()) {
        SetVoiceIndex(DefaultVoiceIndex(FVoices, FLanguages));
        return;
    }
    for (int i = 0; i < FVoices.size(); ++i) {
        if (FVoices[i].Name.compare(Value, Qt::CaseInsensitive) == 0) {
            SetVoiceIndex(i);
            return;
        }
    }
}

QString TSpeechDataModule::SpeakableString(const QString& text) const {
    return ::SpeakableString(text, SpeechWordLists().WhiteList, SpeechWordLists().BlackList);
}

QString TSpeechDataModule::TempDir() const {
    return FTempDir + u'/';
}

void TSpeechDataModule::MakeWavFromText(const QString& Speech, const QString& WavFileName, bool SpeechIsFile,
                                        TDateTime VoiceChangeTime) {
    const QString clip = ClipPath(WavFileName);
    // Freshness is checked before ListOnce, so a run whose clips are all up to date never lists
    // the voices.
    if (ClipIsFresh(clip, Speech, SpeechIsFile, VoiceChangeTime))
        return;
    ListOnce();
    PrepareFolders(clip);
    const QByteArray samples = FEngine->Render(TextToSpeak(Speech, SpeechIsFile));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old clip in place.
    QSaveFile file(clip);
    if (!file.open(QIODevice::WriteOnly) || file.write(WavFileBytes(samples)) < 0 || !file.commit())
        throw ESpeechError(FormatMesg(1717, {clip, file.errorString()}));
}

void TSpeechDataModule::MakeMp3FromText(const QString& Speech, const QString& Mp3FileName, bool SpeechIsFile,
                                        TDateTime VoiceChangeTime) {
    const QString clip = ClipPath(Mp3FileName);
    if (ClipIsFresh(clip, Speech, SpeechIsFile, VoiceChangeTime))
        return;
    ListOnce();
    PrepareFolders(clip);
    const QByteArray samples = FEngine->Render(TextToSpeak(Speech, SpeechIsFile));
    // The WAV input lives in the cache folder, which PrepareFolders has made. It is removed when
    // wav goes out of scope.
    QTemporaryFile wav(FTempDir + QStringLiteral("/XXXXXX.wav"));
    if (!wav.open() || wav.write(WavFileBytes(samples)) < 0 || !wav.flush())
        throw ESpeechError(FormatMesg(1717, {wav.fileName(), wav.errorString()}));
    wav.close();
    // The part file is made in the clip's own folder, so that ReplaceFile renames within one file
    // system. It is closed so that the encoder can write it by name.
    QTemporaryFile mp3(clip + QStringLiteral(".XXXXXX.part"));
    if (!mp3.open())
        throw ESpeechError(FormatMesg(1717, {clip, mp3.errorString()}));
    mp3.close();
    try {
        FEncoder.Encode(wav.fileName(), mp3.fileName(), clip);
    } catch (const EMp3EncoderError& error) {
        QelErrorLog(QStringLiteral("ERROR: ") + QString::fromStdString(error.what()));
        // A stale clip would let the plan copy old speech without noticing the failure.
        QFile::remove(clip);
        return;
    }
    ReplaceFile(mp3.fileName(), clip);
    // After the rename no file is left under the part name, so auto-removal is turned off. If
    // ReplaceFile throws, auto-removal stays on and deletes the part.
    mp3.setAutoRemove(false);
}

void TSpeechDataModule::SpeakFromText(const QString& Speech, bool SpeechIsFile) {
    ListOnce();
    FEngine->Speak(TextToSpeak(Speech, SpeechIsFile));
}

QString TSpeechDataModule::ClipPath(const QString& fileName) const {
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    // Comparing the cleaned path catches ".." escapes: with the cache at /c/cache,
    // "/c/cache/../x.wav" becomes "/c/x.wav" and throws. Links are not resolved here;
    // PrepareFolders checks those.
    if (!path.startsWith(FTempDir + u'/'))
        throw ESpeechError(FormatMesg(1715, {fileName, TempDir()}));
    return path;
}

bool TSpeechDataModule::ClipIsFresh(const QString& clip, const QString& Speech, bool SpeechIsFile,
                                    TDateTime VoiceChangeTime) const {
    // A missing clip is stale. So is a clip older than the last voice change, or, for a text file,
    // one older than that file.
    if (!QFileInfo(clip).isFile())
        return false;
    const TDateTime clipTime = FileAgeOrZero(clip);
    if (VoiceChangeTime > clipTime)
        return false;
    return !(SpeechIsFile && FileAgeOrZero(Speech) > clipTime);
}

void TSpeechDataModule::PrepareFolders(const QString& clip) const {
    if (!QDir().mkpath(FTempDir) ||
        !QFile::setPermissions(FTempDir,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw ESpeechError(FormatMesg(1718, {FTempDir}));
    const QString root = QFileInfo(FTempDir).canonicalFilePath();
    const QString folder = QFileInfo(clip).path();
    // The part that exists is checked before anything is made, so that no folder is made
    // through a link that leads out of the cache.
    QString existing = folder;
    // The climb always ends, since "/" exists. For /c/cache/a/b/x.mp3 with only /c/cache/a
    // present, the check runs on /c/cache/a.
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    if (!IsInside(QFileInfo(existing).canonicalFilePath(), root))
        throw ESpeechError(FormatMesg(1715, {clip, TempDir()}));
    if (!QDir().mkpath(folder))
        throw ESpeechError(FormatMesg(1718, {folder}));
    // The new folder is resolved again through its links, so the clip is written only when its
    // real folder lies in the cache.
    if (!IsInside(QFileInfo(folder).canonicalFilePath(), root))
        throw ESpeechError(FormatMesg(1715, {clip, TempDir()}));
}

QString TSpeechDataModule::TextToSpeak(const QString& Speech, bool SpeechIsFile) const {
    // Text read from a file is spoken as it is; only literal text passes through the word filters.
    return SpeechIsFile ? ReadSpeechFile(Speech) : SpeakableString(Speech);
}
