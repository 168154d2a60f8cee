#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "UDisks2.h"

// A stand-in for the UDisks2 service: objects with their interfaces and properties, device
// nodes it resolves, and errors that its methods answer in turn. Answers from a thread of its
// own, so that the test's blocking calls get through.
class TFakeUDisks2Service : public QDBusVirtualObject {
    Q_OBJECT
public:
    void SetObject(const QString& path, const TDBusInterfaces& interfaces);
    void SetDevice(const QString& deviceNode, const QString& blockObject);
    // The next calls of the method answer these D-Bus error names ("" for success), then success.
    void ScriptErrors(const QString& method, const QStringList& errorNames);
    // "Object Method" for every method call other than property reads.
    QStringList Calls() const;
    // The arguments of the last call of the method.
    QVariantList Arguments(const QString& method) const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage Answer(const QDBusMessage& message);

    mutable QMutex FLock;
    TDBusObjects FObjects;
    QMap<QString, QString> FDevices;
    QMap<QString, QStringList> FErrors;
    QStringList FCalls;
    QMap<QString, QVariantList> FArguments;
};

// A message bus of its own (a dbus-daemon started for the test) with the fake service on it.
class TPrivateBus {
public:
    TPrivateBus();
    ~TPrivateBus();

    // Why the bus could not be set up; empty when it runs.
    QString Unavailable() const { return FUnavailable; }
    // A connection for the code under test.
    QDBusConnection Client() const;
    TFakeUDisks2Service& Service() { return *FService; }
    // Sends a signal from the service.
    void Emit(const QString& path, const QString& interface, const QString& name,
              const QVariantList& arguments);

private:
    QProcess FDaemon;
    QString FAddress;
    QString FUnavailable;
    QThread FThread;
    TFakeUDisks2Service* FService = nullptr;
};
