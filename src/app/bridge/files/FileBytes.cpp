#include "app/bridge/files/FileBytes.h"

#include <cstdio>
#include <fstream>
#include <iterator>

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return {};
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes, FileWriteMode mode)
{
    std::FILE* file = std::fopen(path.c_str(), mode == FileWriteMode::Append ? "ab" : "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
