#pragma once

#include <string>
#include <string_view>

// Whole-file reads and plain writes of the file operations, in bytes: no line
// end or encoding is touched (Linux keeps LF as LF).

// The file's bytes; empty when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

enum class FileWriteMode {
    // Created, or truncated when it exists.
    Replace,
    // Created when missing; the bytes go after what it holds.
    Append,
};

// True when the file opened and every byte was written and flushed.
bool WriteFileBytes(const std::string& path, std::string_view bytes, FileWriteMode mode);
