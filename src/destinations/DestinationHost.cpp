/*
 * Supplies IDestinationHost's default AttachImage, which refuses every image with an ENOTSUP
 * EOSError.
 */
#include "DestinationHost.h"

#include "IAttachedImage.h"
#include "OSError.h"

std::unique_ptr<IAttachedImage> IDestinationHost::AttachImage(const QString& image, const QString&) {
    throw EOSError(ENOTSUP, image + QStringLiteral(": image files cannot be attached here"));
}
