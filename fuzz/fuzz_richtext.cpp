// Fuzz harness for the reader of the help and terms texts and the text document it fills: any bytes, read as RTF or
// as Windows-1252 text, give valid UTF-8, and the document holds every character and paragraph end and nothing else.
#include "platform/RichTextDocument.h"

#include <QString>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class Collector : public vcl::RichTextSink {
 public:
  void Paragraph(const vcl::RichParagraph& paragraph) override { document.paragraphs.push_back(paragraph); }
  vcl::RichDocument document;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Collector collector;
  if (!vcl::ReadRichText(std::string_view(reinterpret_cast<const char*>(data), size), collector)) return 0;
  const vcl::RichDocument& read = collector.document;

  qsizetype characters = 0;
  for (const vcl::RichParagraph& paragraph : read.paragraphs) {
    for (const vcl::RichRun& run : paragraph.runs) {
      const QString text = QString::fromUtf8(run.text);
      if (text.toUtf8().toStdString() != run.text) std::abort();
      if (run.fontSizeHalfPoints < 0 || run.fontSizeHalfPoints > 1000) std::abort();
      characters += text.size();
    }
  }

  QTextDocument document;
  vcl::WriteTextDocument(read, document);
  const qsizetype paragraphs = static_cast<qsizetype>(read.paragraphs.size());
  if (document.characterCount() != std::max<qsizetype>(1, characters + paragraphs)) std::abort();
  if (document.blockCount() > std::max<qsizetype>(1, paragraphs)) std::abort();
  if (!document.rootFrame()->childFrames().isEmpty()) std::abort();
  return 0;
}
