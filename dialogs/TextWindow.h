// Content and placement of the help and licence windows, independent of the GUI toolkit.
#pragma once

#include "platform/RichTextDocument.h"

#include <QTextDocument>

#include <memory>
#include <string>

class TTextWindow {
 public:
  std::string Caption;
  int Left;
  int Top;
  int Width;
  int Height;
  int FontHeight;  // pixels

  TTextWindow(std::string caption, int left, int top, int width, int height, int fontHeight,
              const vcl::RichDocument& builtin);

  // The text shown: the built-in one until a file replaces it. Kept as the view's document, so a file is held
  // once and never converted again.
  QTextDocument& Content() const { return *content_; }

  // Replaces Content with the file's text when the file is readable;
  // otherwise keeps Content and returns false.
  bool LoadFromFile(const std::string& path);

 private:
  std::unique_ptr<QTextDocument> content_;
};

// Both look for their text file in `directory`, the current directory when empty,
// and fall back to the built-in text.
TTextWindow MakeHelptext(const std::string& directory = {});
TTextWindow MakeLizenztext(const std::string& directory = {});
