#pragma once

// The headless host: the back end with the page on the other side of a pipe.
// Standard input carries one JSON-RPC request per line; standard output
// carries every script for the page as one JSON string per line, and nothing
// else (the program's trace lines go to its log file). Returns the exit code.
int RunHeadlessHost(int argc, char** argv);
