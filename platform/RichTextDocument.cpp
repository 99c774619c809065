// The help and terms texts written into a Qt text document for the text view, as the readers find them.
#include "platform/RichTextDocument.h"

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vcl {

namespace {

// 1 pt = 4/3 px at 96 dpi, and a half point is half of that.
int HalfPointsToPixels(int halfPoints) { return std::max(1, (halfPoints * 2 + 1) / 3); }

// A paragraph break starts a new block once the block holds this many characters; a shorter paragraph is followed
// by a line separator in the same block. Each block costs the document and its layout more than a hundred bytes,
// while ordinary lines of text still get blocks of their own.
constexpr qsizetype kMinBlockChars = 64;
constexpr QChar kLineSeparator = QChar::LineSeparator;

QTextCharFormat CharFormatOf(const RichRun& run) {
  QTextCharFormat format;
  if (run.bold) format.setFontWeight(QFont::Bold);
  if (run.italic) format.setFontItalic(true);
  if (run.underline) format.setFontUnderline(true);
  if (run.fontSizeHalfPoints > 0)
    format.setProperty(QTextFormat::FontPixelSize, HalfPointsToPixels(run.fontSizeHalfPoints));
  return format;
}

// Inserted as text, Qt takes these characters for block or frame boundaries; a line break inside a paragraph stays
// a line break.
QString ViewText(const std::string& utf8) {
  QString text = QString::fromUtf8(utf8);
  for (QChar& c : text) {
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
      c = QChar::LineSeparator;
    else if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
      c = QChar::ReplacementCharacter;
  }
  return text;
}

// Collects text of one format and inserts it in one piece: one insertion per line end would cost more than the
// text itself.
class TextDocumentWriter : public RichTextSink {
 public:
  explicit TextDocumentWriter(QTextDocument& target) : cursor_(&target) {
    target.setUndoRedoEnabled(false);  // a read-only text has nothing to undo
    cursor_.beginEditBlock();
  }
  ~TextDocumentWriter() override {
    Flush();
    cursor_.endEditBlock();
  }

  void Paragraph(const RichParagraph& paragraph) override {
    if (started_) {
      if (blockChars_ >= kMinBlockChars) {
        Flush();
        // Plain formats: an empty paragraph is one line of the default font wherever it lies.
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        blockChars_ = 0;
      } else {
        // The separator takes the format of the text it ends, so its line is no taller than the paragraph's own.
        Append(QStringView(&kLineSeparator, 1), lastFormat_);
      }
    }
    started_ = true;
    lastFormat_ = QTextCharFormat();
    for (const RichRun& run : paragraph.runs) {
      if (run.text.empty()) continue;
      lastFormat_ = CharFormatOf(run);
      Append(ViewText(run.text), lastFormat_);
    }
  }

 private:
  void Append(QStringView text, const QTextCharFormat& format) {
    if (format != pendingFormat_) {
      Flush();
      pendingFormat_ = format;
    }
    pending_ += text;
    blockChars_ += text.size();
  }

  void Flush() {
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_, pendingFormat_);
    pending_.clear();
  }

  QTextCursor cursor_;
  QString pending_;
  QTextCharFormat pendingFormat_;
  QTextCharFormat lastFormat_;
  qsizetype blockChars_ = 0;
  bool started_ = false;
};

}  // namespace

void WriteTextDocument(const RichDocument& document, QTextDocument& target) {
  TextDocumentWriter writer(target);
  for (const RichParagraph& paragraph : document.paragraphs) writer.Paragraph(paragraph);
}

bool LoadTextDocument(const std::string& path, QTextDocument& target) {
  TextDocumentWriter writer(target);
  return ReadRichTextFile(path, writer);
}

}  // namespace vcl
