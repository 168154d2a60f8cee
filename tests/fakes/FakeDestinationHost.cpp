/*
 * Records what the destination list asks of its host so a test can read it back later:
 * standard-mode requests, questions, created projects and the overall progress.
 */
#include "FakeDestinationHost.h"

#include "IAttachedImage.h"

void TFakeDestinationHost::SetStandardMode() {
    ++StandardModeRequests;
    if (OnSetStandardMode)
        OnSetStandardMode();
}

int TFakeDestinationHost::AskYesNoCancel(const QString& text) {
    Questions << text;
    // Prepared answers are used in order. Once none are left, every question gets 6 (Yes).
    return Answers.isEmpty() ? 6 : Answers.takeFirst();
}

void TFakeDestinationHost::CreateProject(const QString& title, const QString& dir, const QString& volume) {
    CreatedProjects << title + u'|' + dir + u'|' + volume;
}

void TFakeDestinationHost::ShowOverallProgress(bool active, int percent) {
    ProgressActive = active;
    ProgressPercent = percent;
}

std::unique_ptr<IAttachedImage> TFakeDestinationHost::AttachImage(const QString& image,
                                                                  const QString& blankFileSystem) {
    // Without OnAttachImage, the base IDestinationHost behaviour is used.
    return OnAttachImage ? OnAttachImage(image, blankFileSystem)
                         : IDestinationHost::AttachImage(image, blankFileSystem);
}
