// Conversion between Windows-1252 (the encoding of the game's text files) and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

// Every byte decodes to one character. The five codes Windows-1252 leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) become U+FFFD, so a damaged file still
// shows where the damage is instead of silently dropping text.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters without a Windows-1252 code, and each invalid UTF-8 sequence,
// become a single '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Appends the UTF-8 form of a code point; surrogates and values above
// U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point for one Windows-1252 byte (U+FFFD for undefined codes).
char32_t Cp1252ToCodePoint(unsigned char byte);

}  // namespace vcl
