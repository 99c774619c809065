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

// Takes a text paragraph by paragraph as a reader finds it, so that a long file need not be held a second time
// on its way into a view.
class RichTextSink {
 public:
  virtual ~RichTextSink() = default;
  virtual void Paragraph(const RichParagraph& paragraph) = 0;
};

// Reads the plain-text subset of RTF that word processors write: character
// formatting (bold, italic, underline, size), paragraphs, tabs and special
// characters. Tables, pictures, fonts and colours are ignored. False for
// anything that is not well-formed RTF; the sink has then seen a part of it.
bool ReadRtf(std::string_view bytes, RichTextSink& sink);

// One unformatted paragraph per line; a final line break adds no empty paragraph.
void ReadPlainText(std::string_view utf8, RichTextSink& sink);

// Files up to this size are read; larger ones are refused.
inline constexpr std::size_t kMaxRichTextFileBytes = 4 * 1024 * 1024;

// RTF when the bytes start with "{\rtf", otherwise Windows-1252 plain text. False for broken RTF.
bool ReadRichText(std::string_view bytes, RichTextSink& sink);

// ReadRichText on a file's bytes; also false when the file cannot be read or is too large.
bool ReadRichTextFile(const std::string& path, RichTextSink& sink);

// The readers above, collected into a document; nullopt where they fail.
std::optional<RichDocument> ParseRtf(std::string_view bytes);
RichDocument PlainTextDocument(std::string_view utf8);
std::optional<RichDocument> LoadRichTextFile(const std::string& path);

}  // namespace vcl
