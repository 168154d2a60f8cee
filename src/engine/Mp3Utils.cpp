#include "Mp3Utils.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {

constexpr long Id3v1Size = 128;

// The ID3v1 trailer is rewritten at its own place, so the file keeps its size.
bool StripId3v1(TagLib::MPEG::File& file) {
    TagLib::ID3v1::Tag* tag = file.ID3v1Tag(false);
    if (tag == nullptr || tag->title().isEmpty() || file.length() < Id3v1Size)
        return false;
    file.seek(-Id3v1Size, TagLib::File::End);
    if (file.readBlock(3) != TagLib::ByteVector("TAG"))
        return false;
    tag->setTitle(TagLib::String());
    file.seek(-Id3v1Size, TagLib::File::End);
    file.writeBlock(tag->render());
    return true;
}

// The tag is rendered again in its own version; the library pads it to its old size when it
// shrinks, so the audio data usually stays where it was.
bool StripId3v2(TagLib::MPEG::File& file) {
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    if (tag == nullptr)
        return false;
    const unsigned int version = tag->header()->majorVersion();
    if (version != 3 && version != 4)
        return false;
    const TagLib::ID3v2::FrameList titles = tag->frameList("TIT2");
    bool hasText = false;
    for (const TagLib::ID3v2::Frame* frame : titles)
        hasText = hasText || !frame->toString().isEmpty();
    if (!hasText)
        return false;
    file.seek(0);
    if (file.readBlock(3) != TagLib::ByteVector("ID3"))
        return false;
    const unsigned int oldSize = tag->header()->completeTagSize();
    tag->removeFrames("TIT2");
    file.insert(tag->render(version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4), 0, oldSize);
    return true;
}

} // namespace

bool StripTitleTags(const QString& fileName) {
    return StripTitleTags(fileName, fileName);
}

bool StripTitleTags(const QString& fileName, const QString& accessPath) {
    if (QFileInfo(fileName).suffix().toLower() != u"mp3" || !QFile::exists(accessPath))
        return false;
    TagLib::MPEG::File file(QFile::encodeName(accessPath).constData(), false);
    if (!file.isOpen() || file.readOnly())
        return false;
    const bool v1 = StripId3v1(file);
    const bool v2 = StripId3v2(file);
    return v1 || v2;
}
