#pragma once

#include <cstddef>
#include <random>
#include <string>

// Making and removing a benchmark's data. Each fails the benchmark rather than let it time less.
namespace veltrip::bench {

// Also content with a folder that is there already.
void makeFolder(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Bytes that no file system or archive can compress.
void writeRandomFile(const std::string& path, std::size_t size, std::mt19937_64& random);
void removeIfThere(const std::string& path);

} // namespace veltrip::bench
