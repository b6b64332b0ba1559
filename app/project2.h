#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The program entry: sets up the application, creates the three windows,
// runs the event loop and tears down. Returns the process's exit code.
// Files named on the command line are added to the playlist and the first
// is played; the start-up message is then not shown. When a player already
// runs in the session, the files go to it (none: it shows its window) and
// this start ends with 0.
int Project2(int argc, char** argv);

// The files of the command line (Qt's own options already taken out), made
// absolute against the working folder, in order; names that are not UTF-8
// are read as file_names.h says.
QStringList commandLineFiles(const QList<QByteArray>& arguments);

