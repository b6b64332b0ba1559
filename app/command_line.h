#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// What the command line asks for, read before Qt or a display is touched,
// so that --help and --version answer anywhere.
struct CommandLine {
    enum class Asked { Play, Help, Version, Refused };
    Asked asked = Asked::Play;
    // The option refused, as given.
    QString refused;
    // The program's name and Qt's own options (-platform NAME, -style NAME
    // ...), for Qt, ended by a null pointer as argv is; they point into the
    // command line given.
    std::vector<char*> qtArguments;
    // The files, folders and lists to add, by their bytes: an argument
    // that names an existing file is one, whatever it looks like, and so is
    // everything after "--".
    QList<QByteArray> files;
};

CommandLine readCommandLine(int argc, char** argv);

// What --help and --version print, and what an unknown option is told.
QString helpText();
QString versionText();
QString refusedText(const QString& option);
