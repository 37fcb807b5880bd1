// Replays inputs through a fuzzing harness without libFuzzer, so that the
// normal build and CI run every corpus file and every input that ever made a
// harness fail.
//
// Usage: <harness>_replay DIR...
// Each DIR is read (not recursively) and every regular file in it is passed
// once to LLVMFuzzerTestOneInput. A DIR that does not exist is reported and
// skipped (a harness has a regressions folder only once it has had a
// finding); no files at all in any DIR is a failure, so a wrong corpus path
// cannot pass unnoticed. A harness failure shows as a crash or a sanitizer
// report, as it would under libFuzzer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path dir(argv[i]);
    if (!std::filesystem::is_directory(dir)) {
      std::cout << "skipped " << dir.string() << ": no such directory\n";
      continue;
    }
    for (const std::filesystem::path& file : filesIn(dir)) {
      std::cout << "replaying " << file.string() << std::endl;
      const std::string input = contentsOf(file);
      // A heap copy of exactly the input's size, so that ASan sees a read past
      // its end; never a null pointer, as libFuzzer never passes one.
      std::vector<std::uint8_t> bytes(input.begin(), input.end());
      static const std::uint8_t kNoBytes = 0;
      LLVMFuzzerTestOneInput(bytes.empty() ? &kNoBytes : bytes.data(), bytes.size());
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::cerr << "no input files found in the directories given\n";
    return 1;
  }
  std::cout << replayed << " inputs replayed\n";
  return 0;
}
