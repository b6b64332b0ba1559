#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Sound servers for tests that need one of their own beside the shared
// test server: a real private daemon that can be killed and started again,
// and one that accepts connections and never answers.

// A private PulseAudio daemon with a null sink "out", in `dir`.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(QString dir) : dir_(std::move(dir)) {}
    ~PrivateSoundServer() { stop(); }

    void start();
    void stop();
    // SIGKILL, as a crash of the server would end it.
    void kill();
    // The value for PULSE_SERVER.
    QByteArray address() const;
    // pactl's output, run against this server.
    QString pactl(const QStringList& arguments) const;

private:
    void script(const QString& action) const;

    QString dir_;
};

// A listening Unix socket that never reads or writes: connections are
// made (the kernel queues them) and then nothing is ever said, as with a
// server that has hung.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const QString& path);
    ~SilentSoundServer();
    QByteArray address() const;

private:
    QString path_;
    int fd_ = -1;
};

// Sets an environment variable for a scope, and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name))
    {
        qputenv(name_, value);
    }
    ~ScopedEnv() { qputenv(name_, old_); }

private:
    const char* name_;
    QByteArray old_;
};
