/*
 * Makes input files for tests, the audio ones by running sox, lame and ffmpeg as child processes.
 * Each helper blocks until its program has ended and returns the path of the new file, so the
 * result of one can be the input of the next. A failure throws std::runtime_error.
 */
#include "tests/support/audio_fixtures.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace fixtures {
namespace {

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables of the machine, so arguments are taken as UTF-8
    // everywhere.
    environment.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A program that cannot be started ends up here too, as waitForFinished then returns false; so
    // does one that runs longer than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + " failed: " + process.readAllStandardError()).toStdString());
}

}  // namespace

QString sineWav(const QString& dir, const QString& name, int hz, double seconds, int rate)
{
    const QString path = dir + "/" + name;
    run("sox", {"-n", "-r", QString::number(rate), "-c", "2", "-b", "16", path, "synth", QString::number(seconds),
                "sine", QString::number(hz), "vol", "0.5"});
    return path;
}

QString mp3From(const QString& wav, const QString& mp3, const QStringList& tags)
{
    run("lame", QStringList{"--quiet", "-b", "192"} + tags + QStringList{wav, mp3});
    return mp3;
}

QString ffmpegFrom(const QString& input, const QString& output, const QStringList& options)
{
    // With -y an existing output is overwritten, where ffmpeg would otherwise ask or give up.
    run("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-i", input} + options + QStringList{output});
    return output;
}

QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

}  // namespace fixtures
