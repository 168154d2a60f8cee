#include "DeviceLogFile.h"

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
    return WriteAll(file.Get(), text);
}

bool PlansTopFolderFile(const TVelmoProject& project, const QString& fileName) {
    for (const auto& item : project.FSourceList)
        if (!item->Omitted() && item->DerivePath.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
