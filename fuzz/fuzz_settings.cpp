// Any bytes as the window's settings file: what is read is written so that it reads back as the same settings,
// and writing those again gives the same bytes.
#include "store/SettingsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SettingsMap read = ReadSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = WriteSettings(read);
  if (ReadSettings(written) != read) std::abort();
  if (WriteSettings(ReadSettings(written)) != written) std::abort();
  return 0;
}
