#pragma once

// The program entry: sets up the application, creates the three windows,
// runs the event loop and tears down. Returns the process's exit code.
int Project2(int argc, char** argv);

