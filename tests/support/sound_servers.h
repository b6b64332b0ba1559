#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Sound servers for tests that need one of their own beside the shared
// test server: a real private daemon that can be killed and started again,
// and one that accepts connections and never answers.

// The sound server the tests run against: "pipewire" when
// EZGILIK_TEST_SOUND_SERVER says so, else "pulseaudio".
QString testSoundServerKind();

// A private sound server of the tests' kind with a null sink "out", in
// `dir`: a PulseAudio daemon, or PipeWire with its PulseAudio service.
class PrivateSoundServer {
public:
    enum class Sinks { NullSink, None };

    explicit PrivateSoundServer(QString dir) : dir_(std::move(dir)) {}
    ~PrivateSoundServer() { stop(); }

    // Starts the server, or brings back the part that kill() ended.
    void start(Sinks sinks = Sinks::NullSink);
    void stop();
    // SIGKILL to the server's PulseAudio side (the daemon, or PipeWire's
    // PulseAudio service), as a crash would end it.
    void kill();
    // SIGSTOP to the server's PulseAudio side, as a server that hangs with
    // its connections open; thaw() lets it go on.
    void freeze();
    void thaw();
    // The value for PULSE_SERVER.
    QByteArray address() const;
    // pactl's output, run against this server.
    QString pactl(const QStringList& arguments) const;

private:
    void script(const QStringList& arguments) const;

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
