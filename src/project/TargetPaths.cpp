/*
 * Splits, orders and checks planned target paths. CompareTargetPaths and the byte keys of
 * TargetSortKey fold only ASCII letters, compare the folder part before the name, and must agree
 * with each other. IsTrackName checks an extension against the audio and video lists. Those lists
 * are built once into a sorted table that packs short ASCII extensions into integers.
 */
#include "TargetPaths.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include <QStringList>

#include "MediaExtensions.h"
#include "ProjectPaths.h"
#include "QelStrings.h"

namespace {
char16_t FoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

char16_t FoldAsciiToLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// An extension of one to seven plain ASCII characters as one number, its length above its
// characters folded to lower case; 0 for any other.
quint64 PackedExtension(std::u16string_view ext) {
    if (ext.empty() || ext.size() > 7)
        return 0;
    // Seven characters at eight bits each plus the length byte fill the 64 bits. Starting from the
    // length keeps each key nonzero, so 0 can mean "not packable". For "Mp3" the key goes 3,
    // 0x36D, 0x36D70, 0x36D7033.
    quint64 key = ext.size();
    for (const char16_t c : ext) {
        if (c >= 0x80)
            return 0;
        key = key << 8 | FoldAsciiToLower(c);
    }
    return key;
}

// The audio and video extensions, case-folded and sorted for halving: packed where they can be
// (every one, in practice), as texts otherwise.
struct TTrackExtensions {
    std::vector<quint64> Packed;
    std::vector<std::u16string> Other;

    // The caller passes an already folded extension. One that packs is sought as a number and any
    // other as text, matching how the table was split.
    bool Contains(std::u16string_view folded) const {
        if (const quint64 key = PackedExtension(folded))
            return std::binary_search(Packed.begin(), Packed.end(), key);
        return std::binary_search(Other.begin(), Other.end(), folded, std::less<>());
    }
};

const TTrackExtensions& TrackExtensions() {
    // A static local, so it is built once on first use, even across threads.
    static const TTrackExtensions extensions = [] {
        TTrackExtensions list;
        for (const QString& word :
             CaseFolded(AudioExtensionList() + u';' + VideoExtensionList()).split(u';')) {
            std::u16string text = word.toStdU16String();
            if (const quint64 key = PackedExtension(text))
                list.Packed.push_back(key);
            else
                list.Other.push_back(std::move(text));
        }
        std::sort(list.Packed.begin(), list.Packed.end());
        std::sort(list.Other.begin(), list.Other.end());
        return list;
    }();
    return extensions;
}

int CompareFolded(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a[i].unicode());
        const char16_t y = FoldAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With a common prefix the shorter text comes first: "ab" against "AB\" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsSeparator(QChar c) {
    return c == TargetSep || c == HostSep;
}
} // namespace

QString TargetDirOf(const QString& path) {
    return path.left(path.lastIndexOf(TargetSep) + 1);
}

QString TargetNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(TargetSep) + 1);
}

QString TargetExtOf(const QString& path) {
    const QString name = TargetNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "x.tar.gz" gives ".gz". In "a.b\c" the dot lies outside the name, so the result is "".
    return dot < 0 ? QString() : name.mid(dot);
}

QString TargetComponent(const QString& path, int k) {
    QString rest = path;
    QString component;
    // For "a\b\c" and k=2 the passes give "a", then "b". A k of 0 or less gives "".
    for (int i = 0; i < k; ++i) {
        if (rest.isEmpty())
            return {};
        component = TakeFirstComponent(rest);
    }
    return component;
}

QString TakeFirstComponent(QString& path) {
    const qsizetype sep = path.indexOf(TargetSep);
    const QString first = (sep < 0 ? path : path.left(sep)).trimmed();
    path = sep < 0 ? QString() : path.mid(sep + 1);
    return first;
}

int CompareTargetPaths(QStringView A, QStringView B) {
    const qsizetype da = A.lastIndexOf(TargetSep) + 1;
    const qsizetype db = B.lastIndexOf(TargetSep) + 1;
    // Folder parts keep their trailing backslash, so "A\" is a prefix of "A\B\" and sorts first.
    // This puts "A\x" before "A\B\y" although "x" follows "B".
    const int byFolder = CompareFolded(A.left(da), B.left(db));
    return byFolder != 0 ? byFolder : CompareFolded(A.mid(da), B.mid(db));
}

std::string TargetSortKey(QStringView path) {
    const qsizetype folder = path.lastIndexOf(TargetSep) + 1;
    // Each code unit high byte first, so that comparing bytes compares code units.
    std::string key(std::size_t(2 * (path.size() + 1)), '\0');
    char* at = key.data();
    const auto put = [&at](char16_t c) {
        *at++ = char(c >> 8);
        *at++ = char(c & 0xFF);
    };
    for (qsizetype i = 0; i < folder; ++i)
        put(FoldAscii(path[i].unicode()));
    // A folder part that is a prefix of another sorts first: nothing sorts below this mark.
    put(u'\0');
    // The zero mark stands where a longer folder part still has a character, so "A\" entries sort
    // before "A\B\" ones. std::string compares bytes as unsigned char, which keeps high code units
    // above ASCII as CompareFolded does.
    for (qsizetype i = folder; i < path.size(); ++i)
        put(FoldAscii(path[i].unicode()));
    return key;
}

bool IsTrackName(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot before a backslash belongs to a folder, so "a.mp3\b" is no track name.
    if (dot < 0 || name.indexOf(TargetSep, dot) >= 0)
        return false;
    const QStringView ext = name.mid(dot + 1);
    const std::u16string_view units(ext.utf16(), std::size_t(ext.size()));
    // A short ASCII extension folds as it is packed; anything else is folded the way Qt folds it.
    if (PackedExtension(units) != 0)
        return TrackExtensions().Contains(units);
    return TrackExtensions().Contains(CaseFolded(ext.toString()).toStdU16String());
}

QString DecName(const QString& x) {
    QString result = x;
    // Walking from the end, wrapping characters wrap and the walk goes on, the first steppable one
    // steps and ends it, and others are passed over: "b0a" gives "a9z", and "x-1" gives "x-0".
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        const char16_t c = result[i].unicode();
        if (c == u'0' || c == u'A' || c == u'a') {
            result[i] = QChar(c == u'0' ? u'9' : c == u'A' ? u'Z' : u'z');
        } else if ((c >= u'1' && c <= u'9') || (c >= u'B' && c <= u'Z') || (c >= u'b' && c <= u'z')) {
            result[i] = QChar(char16_t(c - 1));
            break;
        }
    }
    return result;
}

bool IsSafeTargetPath(const QString& path) {
    const auto isControl = [](QChar c) {
        return c.unicode() < 0x80 ? c.unicode() < 0x20 || c.unicode() == 0x7F
                                  : c.category() == QChar::Other_Control;
    };
    if (std::any_of(path.begin(), path.end(), isControl))
        return false;
    // Only one trailing backslash is dropped, so "a\\" still ends in an empty component and fails.
    const QString body = path.endsWith(TargetSep) ? path.chopped(1) : path;
    if (body.isEmpty())
        return true;
    if (body.size() >= 2 && body[1] == u':' && body[0].isLetter())
        return false;
    qsizetype start = 0;
    // Running to i == size closes the last component. A leading separator makes an empty first
    // component, and "a/../b" fails at "..".
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && !IsSeparator(body[i]))
            continue;
        const QStringView component = QStringView(body).mid(start, i - start);
        if (component.isEmpty() || component == u"." || component == u"..")
            return false;
        start = i + 1;
    }
    return true;
}
