// Reader for the everyday subset of RTF, plain-text loading, and the Qt text document that shows either.
#include "platform/RichText.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vcl {

namespace {

constexpr int kMaxDepth = 100;
constexpr int kMaxHalfPoints = 1000;  // 500 pt; anything larger is a corrupt value
constexpr int kMaxUnicodeSkip = 1000;
constexpr char32_t kReplacement = 0xFFFD;

// Destinations whose content is never shown. Unknown destinations marked
// with \* are skipped as well, so this list only needs the old ones that
// writers emit without \*.
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn",
    "aftnsep",
    "aftnsepc",
    "annotation",
    "atnauthor",
    "atnid",
    "author",
    "bkmkend",
    "bkmkstart",
    "colortbl",
    "colorschememapping",
    "comment",
    "datastore",
    "docvar",
    "filetbl",
    "fldinst",
    "fonttbl",
    "footer",
    "footerf",
    "footerl",
    "footerr",
    "footnote",
    "ftncn",
    "ftnsep",
    "ftnsepc",
    "generator",
    "header",
    "headerf",
    "headerl",
    "headerr",
    "info",
    "latentstyles",
    "listoverridetable",
    "listtable",
    "nonshppict",
    "object",
    "objdata",
    "operator",
    "pict",
    "pn",
    "private",
    "revtbl",
    "rsidtbl",
    "stylesheet",
    "tc",
    "template",
    "themedata",
    "title",
    "txe",
    "userprops",
    "xe",
    "xmlnstbl",
};

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int fontSizeHalfPoints = 0;

  bool operator==(const CharFormat&) const = default;
};

struct GroupState {
  CharFormat format;
  int unicodeSkip = 1;
  bool skipped = false;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class RtfReader {
 public:
  RtfReader(std::string_view in, RichTextSink& sink) : in_(in), sink_(sink) {}

  bool Read() {
    if (!in_.starts_with("{\\rtf")) return false;
    int depth = 0;
    bool finished = false;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (finished) {
        // Some writers pad the file after the closing brace.
        if (c != '\0' && c != ' ' && c != '\r' && c != '\n' && c != '\t') return false;
        ++pos_;
        continue;
      }
      switch (c) {
        case '{':
          if (depth == kMaxDepth) return false;
          FlushSurrogate();
          pendingSkip_ = 0;
          stack_.push_back(state_);
          ++depth;
          ++pos_;
          break;
        case '}':
          FlushSurrogate();
          pendingSkip_ = 0;
          state_ = stack_.back();
          stack_.pop_back();
          --depth;
          finished = depth == 0;
          ++pos_;
          break;
        case '\\':
          if (!ReadControl()) return false;
          break;
        case '\r':
        case '\n':
          // Raw line ends only wrap the RTF source.
          ++pos_;
          break;
        default:
          ++pos_;
          if (ConsumeFallback() || state_.skipped) break;
          EmitCodePoint(Cp1252ToCodePoint(static_cast<unsigned char>(c)));
          break;
      }
    }
    if (!finished) return false;
    FlushSurrogate();
    // The last \par closes the last paragraph rather than opening an empty one.
    if (!paragraph_.runs.empty()) sink_.Paragraph(paragraph_);
    return true;
  }

 private:
  // pos_ is on the backslash. False when the input is broken.
  bool ReadControl() {
    ++pos_;
    if (pos_ >= in_.size()) return false;
    const char c = in_[pos_];
    if (IsLetter(c)) {
      const std::size_t start = pos_;
      while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
      const std::string_view word = in_.substr(start, pos_ - start);

      bool hasParam = false;
      bool negative = false;
      if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
      }
      std::int64_t value = 0;
      while (pos_ < in_.size() && IsDigit(in_[pos_])) {
        hasParam = true;
        // Saturate instead of overflowing on absurdly long numbers.
        value = std::min<std::int64_t>(value * 10 + (in_[pos_] - '0'), INT32_MAX);
        ++pos_;
      }
      if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting space belongs to the control word
      const int param = static_cast<int>(negative ? -value : value);
      return HandleWord(word, hasParam, param);
    }

    ++pos_;
    if (c == '\'') {
      if (pos_ + 2 > in_.size()) return false;
      const int high = HexValue(in_[pos_]);
      const int low = HexValue(in_[pos_ + 1]);
      if (high < 0 || low < 0) return false;
      pos_ += 2;
      if (ConsumeFallback() || state_.skipped) return true;
      EmitCodePoint(Cp1252ToCodePoint(static_cast<unsigned char>(high * 16 + low)));
      return true;
    }
    if (ConsumeFallback()) return true;
    switch (c) {
      case '*':
        // We know no destination that is marked optional, so all are skipped.
        state_.skipped = true;
        break;
      case '\\':
      case '{':
      case '}': Emit(static_cast<unsigned char>(c)); break;
      case '~': Emit(0x00A0); break;
      case '_': Emit(0x2011); break;
      case '\r':
      case '\n':
        if (!state_.skipped) EndParagraph();
        break;
      default:
        // \- (optional hyphen) and the rarely used symbols show nothing.
        break;
    }
    return true;
  }

  bool HandleWord(std::string_view word, bool hasParam, int param) {
    if (word == "bin") {
      // Raw binary data may contain braces and backslashes; step over it.
      if (hasParam && param > 0) {
        if (static_cast<std::size_t>(param) > in_.size() - pos_) return false;
        pos_ += static_cast<std::size_t>(param);
      }
      return true;
    }
    if (ConsumeFallback()) return true;
    if (std::ranges::find(kSkippedDestinations, word) != std::end(kSkippedDestinations)) {
      state_.skipped = true;
      return true;
    }

    CharFormat& format = state_.format;
    const bool on = !hasParam || param != 0;
    if (word == "par" || word == "sect" || word == "page" || word == "row") {
      if (!state_.skipped) EndParagraph();
    } else if (word == "line") {
      Emit('\n');
    } else if (word == "tab" || word == "cell") {
      Emit('\t');
    } else if (word == "plain") {
      format = CharFormat{};
    } else if (word == "b") {
      format.bold = on;
    } else if (word == "i") {
      format.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldash" || word == "uldb" || word == "ulth" || word == "ulw" ||
               word == "ulwave") {
      format.underline = on;
    } else if (word == "ulnone") {
      format.underline = false;
    } else if (word == "fs") {
      format.fontSizeHalfPoints = hasParam && param > 0 ? std::min(param, kMaxHalfPoints) : 0;
    } else if (word == "uc") {
      if (hasParam) state_.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
    } else if (word == "u") {
      if (hasParam) {
        // Writers store values above 32767 as negative 16-bit numbers.
        const std::int64_t cp = param < 0 ? std::int64_t{param} + 65536 : param;
        Emit(cp < 0 ? kReplacement : static_cast<char32_t>(cp));
        pendingSkip_ = state_.unicodeSkip;
      }
    } else if (word == "emdash") {
      Emit(0x2014);
    } else if (word == "endash") {
      Emit(0x2013);
    } else if (word == "bullet") {
      Emit(0x2022);
    } else if (word == "lquote") {
      Emit(0x2018);
    } else if (word == "rquote") {
      Emit(0x2019);
    } else if (word == "ldblquote") {
      Emit(0x201C);
    } else if (word == "rdblquote") {
      Emit(0x201D);
    } else if (word == "emspace") {
      Emit(0x2003);
    } else if (word == "enspace") {
      Emit(0x2002);
    } else if (word == "qmspace") {
      Emit(0x2005);
    }
    // Everything else (fonts, colours, paragraph layout, \pard, \rtf, ...) changes nothing we show.
    return true;
  }

  // The characters after \uN are the fallback for readers without Unicode;
  // each text byte, escape, control symbol or control word counts as one.
  bool ConsumeFallback() {
    if (pendingSkip_ <= 0) return false;
    --pendingSkip_;
    return true;
  }

  void Emit(char32_t cp) {
    if (!state_.skipped) EmitCodePoint(cp);
  }

  void EmitCodePoint(char32_t cp) {
    if (highSurrogate_ != 0) {
      if (cp >= 0xDC00 && cp <= 0xDFFF) {
        const char32_t combined = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00);
        highSurrogate_ = 0;
        AppendCodePoint(combined);
        return;
      }
      FlushSurrogate();
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      highSurrogate_ = cp;
      return;
    }
    AppendCodePoint(cp);
  }

  void FlushSurrogate() {
    if (highSurrogate_ != 0) {
      highSurrogate_ = 0;
      AppendCodePoint(kReplacement);
    }
  }

  void AppendCodePoint(char32_t cp) {
    // Control characters other than tab and line break have no meaning in a text view.
    if (cp < 0x20 && cp != '\t' && cp != '\n') return;
    const CharFormat& f = state_.format;
    auto& runs = paragraph_.runs;
    if (runs.empty() || runs.back().bold != f.bold || runs.back().italic != f.italic ||
        runs.back().underline != f.underline || runs.back().fontSizeHalfPoints != f.fontSizeHalfPoints) {
      runs.push_back(RichRun{{}, f.bold, f.italic, f.underline, f.fontSizeHalfPoints});
    }
    AppendUtf8(runs.back().text, cp);
  }

  void EndParagraph() {
    FlushSurrogate();
    sink_.Paragraph(paragraph_);
    paragraph_.runs.clear();
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_;
  GroupState state_;
  int pendingSkip_ = 0;
  char32_t highSurrogate_ = 0;
  RichTextSink& sink_;
  RichParagraph paragraph_;
};

class DocumentCollector : public RichTextSink {
 public:
  void Paragraph(const RichParagraph& paragraph) override { document.paragraphs.push_back(paragraph); }
  RichDocument document;
};

}  // namespace

bool ReadRtf(std::string_view bytes, RichTextSink& sink) { return RtfReader(bytes, sink).Read(); }

void ReadPlainText(std::string_view utf8, RichTextSink& sink) {
  RichParagraph paragraph;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    paragraph.runs.clear();
    if (end > start) paragraph.runs.push_back(RichRun{std::string(utf8.substr(start, end - start))});
    sink.Paragraph(paragraph);
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

bool ReadRichText(std::string_view bytes, RichTextSink& sink) {
  if (bytes.starts_with("{\\rtf")) return ReadRtf(bytes, sink);
  ReadPlainText(Cp1252ToUtf8(bytes), sink);
  return true;
}

bool ReadRichTextFile(const std::string& path, RichTextSink& sink) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;

  // Read at most one byte past the limit, so a file that grows after the
  // check is still refused and never read whole.
  std::string bytes;
  std::array<char, 65536> buffer{};
  while (file) {
    file.read(buffer.data(), buffer.size());
    bytes.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > kMaxRichTextFileBytes) return false;
  }
  if (file.bad()) return false;

  return ReadRichText(bytes, sink);
}

std::optional<RichDocument> ParseRtf(std::string_view bytes) {
  DocumentCollector collector;
  if (!ReadRtf(bytes, collector)) return std::nullopt;
  return std::move(collector.document);
}

RichDocument PlainTextDocument(std::string_view utf8) {
  DocumentCollector collector;
  ReadPlainText(utf8, collector);
  return std::move(collector.document);
}

std::optional<RichDocument> LoadRichTextFile(const std::string& path) {
  DocumentCollector collector;
  if (!ReadRichTextFile(path, collector)) return std::nullopt;
  return std::move(collector.document);
}

}  // namespace vcl
