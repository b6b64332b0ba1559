/*
 * Runs sound servers for tests through outside programs: start, stop, kill, freeze and thaw each
 * pass a verb and the server's directory to a helper script, and pactl() talks to the server over
 * the socket in that directory. SilentSoundServer needs no program, only a socket listening in
 * this process.
 */
#include "tests/support/sound_servers.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

QString testSoundServerKind()
{
    return qgetenv("EZGILIK_TEST_SOUND_SERVER") == "pipewire" ? QStringLiteral("pipewire")
                                                               : QStringLiteral("pulseaudio");
}

void PrivateSoundServer::start(Sinks sinks)
{
    QStringList arguments{"start", dir_};
    if (sinks == Sinks::None)
        arguments << "nosink";
    script(arguments);
}

void PrivateSoundServer::stop()
{
    script({"stop", dir_});
}

void PrivateSoundServer::kill()
{
    script({"kill", dir_});
}

void PrivateSoundServer::freeze()
{
    script({"freeze", dir_});
}

void PrivateSoundServer::thaw()
{
    script({"thaw", dir_});
}

QByteArray PrivateSoundServer::address() const
{
    return "unix:" + QFile::encodeName(dir_) + "/native";
}

QString PrivateSoundServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; this process keeps its own PULSE_SERVER.
    env.insert("PULSE_SERVER", QString::fromLocal8Bit(address()));
    process.setProcessEnvironment(env);
    process.start("pactl", arguments);
    // The result and exit code are not looked at: after a failure or 5 s, the caller gets whatever
    // was printed.
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void PrivateSoundServer::script(const QStringList& arguments) const
{
    const QString name = testSoundServerKind() == QLatin1String("pipewire") ? QStringLiteral("pipewire-test-server")
                                                                              : QStringLiteral("pulse-test-server");
    QProcess process;
    process.start(QStringLiteral(EZGILIK_SOURCE_DIR "/scripts/") + name, arguments);
    // The wait is false when the script cannot start as well as when it runs past 30 s.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error((name + ' ' + arguments.join(' ') + " failed").toStdString());
}

SilentSoundServer::SilentSoundServer(const QString& path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that fills the array is refused too: the copy below brings no terminating zero, so
    // one byte of the zeroed structure must remain. With Linux's 108 bytes, 107 is the longest
    // name.
    if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    ::unlink(name.constData());
    // The unlink before this removes a socket file left at the path, which would make bind() fail.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0)
        throw std::runtime_error("cannot listen on " + path.toStdString());
}

SilentSoundServer::~SilentSoundServer()
{
    ::close(fd_);
    ::unlink(QFile::encodeName(path_).constData());
}

QByteArray SilentSoundServer::address() const
{
    return "unix:" + QFile::encodeName(path_);
}
