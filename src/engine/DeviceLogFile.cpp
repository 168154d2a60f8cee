#include "DeviceLogFile.h"

#include <cerrno>

#include <unistd.h>

#include "DestinationDir.h"
#include "VelmoCopyDataMod.h"

int SaveDeviceLog(const QString& drivePath, const QString& fileName, const QStringList& lines) {
    const TDestinationDir destination(drivePath);
    if (destination.RootError() != 0)
        return destination.RootError();
    TFd file;
    if (const int error = destination.CreateFile(destination.RootFd(), fileName, file))
        return error;
    // One conversion for the whole log: it runs on the main thread, and logs run to many lines.
    const QByteArray text = lines.isEmpty()
                                ? QByteArray()
                                : (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(file.Get(), text.constData() + done, size_t(text.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return ::fsync(file.Get()) == 0 ? 0 : errno;
}

bool PlansTopFolderFile(const TVelmoProject& project, const QString& fileName) {
    for (const auto& item : project.FSourceList)
        if (!item->Omitted() && item->DerivePath.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
