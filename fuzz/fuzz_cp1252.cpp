// Fuzz harness for the Windows-1252 codec: decoding gives valid UTF-8 that encodes back to the same bytes, and
// encoding any bytes taken as UTF-8 gives Windows-1252 that survives the way back.
#include "platform/Cp1252.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsValidUtf8(const std::string& text) { return QString::fromUtf8(text).toUtf8().toStdString() == text; }

// The five codes that Windows-1252 leaves undefined decode to U+FFFD, which has no code and comes back as '?'.
bool IsUndefined(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string decoded = vcl::Cp1252ToUtf8(bytes);
  if (!IsValidUtf8(decoded)) std::abort();
  std::string expected(bytes);
  for (char& c : expected)
    if (IsUndefined(static_cast<unsigned char>(c))) c = '?';
  if (vcl::Utf8ToCp1252(decoded) != expected) std::abort();

  const std::string encoded = vcl::Utf8ToCp1252(bytes);
  if (encoded.size() > bytes.size()) std::abort();
  if (vcl::Utf8ToCp1252(vcl::Cp1252ToUtf8(encoded)) != encoded) std::abort();
  return 0;
}
