#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// Keeps the desktop program to one running instance per user. The first instance listens on a
// local socket in a folder only its user may enter; a later instance hands its parameters over
// that socket and ends. Connections from another user are refused. GUI thread only.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the socket and its lock live; created private to the user when missing.
    explicit TSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The folder in the user's runtime folder that the program uses.
    static QString DefaultFolder();

    // Hands the parameters (made absolute against the current folder) to a running instance and
    // returns true, or becomes the running instance and returns false. Also false when the folder
    // cannot be made private: the program then runs without the channel.
    bool HandOverOrListen(const QStringList& parameters);
    bool Listening() const;

signals:
    // Another instance started and handed over its parameters, in their order (maybe none).
    void ParametersReceived(const QStringList& parameters);

private:
    bool PrepareFolder() const;
    bool SendTo(const QString& serverName, const QStringList& parameters);
    void AcceptConnection();
    void EmitParameters(const QByteArray& message);

    QString FFolder;
    QLocalServer* FServer = nullptr;
};
