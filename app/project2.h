#pragma once

// The program entry: sets up the application, creates the three windows,
// runs the event loop and tears down. Returns the process's exit code.
int Project2(int argc, char** argv);

// Ends the program at once from inside a handler: the windows are torn down
// as at a normal end and the process exits with code 0. Never returns.
[[noreturn]] void Halt();
