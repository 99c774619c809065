// Any bytes as the program's own game file at start: a damaged file is kept under a name of its own without being
// taken from its place, the close then puts a complete file there, and the kept one still holds every byte.
#include "store/SaveFile.h"
#include "tests/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>

namespace {

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The data directory of every run: in memory where the machine has it, emptied before each run. The run goes in
// there and comes back out after it, so that the fuzzer's own relative paths keep their meaning.
class InScratchDirectory {
 public:
  InScratchDirectory() : back_(std::filesystem::current_path()) {
    static const std::filesystem::path dir = [] {
      char made[] = "/dev/shm/tarmelune-start-XXXXXX";
      char fallback[] = "/tmp/tarmelune-start-XXXXXX";
      const char* name = std::filesystem::is_directory("/dev/shm") ? ::mkdtemp(made) : nullptr;
      if (name == nullptr) name = ::mkdtemp(fallback);
      if (name == nullptr) std::abort();
      static const std::filesystem::path kept = name;
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(kept, ec);
      });
      return kept;
    }();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    std::filesystem::current_path(dir);
  }
  ~InScratchDirectory() { std::filesystem::current_path(back_); }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  std::filesystem::path back_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InScratchDirectory scratch;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream("tarmelune.dat", std::ios::binary) << bytes;
  const std::string kept = std::string("tarmelune.dat") + Game::DamagedSuffix;
  TestTable t;
  const bool damaged = !t.form->StartNotes.empty();
  if (damaged != std::filesystem::exists(kept)) std::abort();
  if (ReadAll("tarmelune.dat") != bytes) std::abort();
  if (damaged && ReadAll(kept) != bytes) std::abort();
  if (t.TheGame().FormClose() != 0) std::abort();
  SaveContent written;
  if (ReadSaveFile(ReadAll("tarmelune.dat"), written).End == SaveEnd::Damaged) std::abort();
  if (damaged && ReadAll(kept) != bytes) std::abort();
  return 0;
}
