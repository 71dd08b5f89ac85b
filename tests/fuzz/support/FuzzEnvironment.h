#pragma once

#include <cstddef>
#include <cstdint>

// The entry point every fuzz target defines: it takes one input of outside
// bytes, loads it and works the loaded object a little. It must never crash,
// whatever the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace FuzzSupport {

// Sets up what the libraries expect of a process once: a QCoreApplication and
// a fresh home folder (KELVANE_HOME) for staging files, both kept to the end.
void EnsureEnvironment();

}  // namespace FuzzSupport
