// Formatted text for the help and licence windows, read from RTF or plain text files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Text is UTF-8. A line break inside a paragraph is '\n', a tab is '\t'.
struct RichRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int fontSizeHalfPoints = 0;  // 0 = the view's default size

  bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
  std::vector<RichRun> runs;

  bool operator==(const RichParagraph&) const = default;
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;

  bool operator==(const RichDocument&) const = default;
};

// Reads the plain-text subset of RTF that word processors write: character
// formatting (bold, italic, underline, size), paragraphs, tabs and special
// characters. Tables, pictures, fonts and colours are ignored. Returns
// nullopt for anything that is not well-formed RTF.
std::optional<RichDocument> ParseRtf(std::string_view bytes);

// One unformatted paragraph per line; a final line break adds no empty paragraph.
RichDocument PlainTextDocument(std::string_view utf8);

// Files up to this size are read; larger ones are refused.
inline constexpr std::size_t kMaxRichTextFileBytes = 4 * 1024 * 1024;

// RTF when the file starts with "{\rtf", otherwise Windows-1252 plain text.
// nullopt when the file cannot be read, is too large, or is broken RTF.
std::optional<RichDocument> LoadRichTextFile(const std::string& path);

// HTML for a Qt rich-text view; baseFontPx is the size of text without an
// explicit size.
std::string ToHtml(const RichDocument& document, int baseFontPx);

}  // namespace vcl
