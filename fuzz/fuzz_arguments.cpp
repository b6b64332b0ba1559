// What a start hands the player, on arbitrary bytes; the first byte picks:
//   0  a command line, its arguments separated by NUL bytes: it asks for
//      one thing; Qt's arguments end with a null pointer and point into
//      the line; every file is an argument, made an absolute, clean path;
//   1  a dropped or handed "file:" address: a local file's absolute path,
//      never one holding a NUL, which would name another file.

#include "app/command_line.h"
#include "app/project2.h"
#include "platform/text/file_names.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 1) {
        if (const std::optional<QString> path = localFileFromUri(bytes))
            if (!path->startsWith(u'/') || path->contains(QChar(0)))
                std::abort();
        return 0;
    }
    QList<QByteArray> arguments{QByteArray("ezgilik")};
    for (const QByteArray& argument : bytes.split('\0'))
        arguments << argument;
    if (arguments.size() > 64)
        return 0;
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const CommandLine line = readCommandLine(static_cast<int>(arguments.size()), argv.data());
    if (line.asked == CommandLine::Asked::Play) {
        if (line.qtArguments.empty() || line.qtArguments.back() != nullptr || line.qtArguments.front() != argv[0])
            std::abort();
        for (std::size_t i = 0; i + 1 < line.qtArguments.size(); ++i)
            if (std::find(argv.begin(), argv.end() - 1, line.qtArguments[i]) == argv.end() - 1)
                std::abort();
        if (line.files.size() + static_cast<qsizetype>(line.qtArguments.size()) - 1 > arguments.size())
            std::abort();
        for (const QString& file : commandLineFiles(QList<QByteArray>{arguments[0]} + line.files))
            if (!file.startsWith(u'/') || QDir::cleanPath(file) != file)
                std::abort();
    } else if (line.asked == CommandLine::Asked::Refused && line.refused.isEmpty()) {
        std::abort();
    }
    return 0;
}
