#pragma once

// The headless host: the back end with the page on the other side of a pipe.
// Standard input carries one JSON-RPC request per line; standard output
// carries every script for the page as one JSON string per line, and nothing
// else (the program's trace lines go to its log file). The command line is
// read as the window reads it, and the host holds the program's one instance
// as the window does: a later start hands its file to the page. Returns the
// exit code.
int RunHeadlessHost(int argc, char** argv);
