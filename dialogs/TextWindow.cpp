// Help and licence window contents: a built-in text that a file beside the program may replace.
#include "dialogs/TextWindow.h"

#include "dialogs/BuiltinTexts.h"

#include <filesystem>
#include <utility>

namespace {

// Builds the help and licence windows in two steps: the constructor writes the built-in text into
// the document, then each Make function tries its file over it. The result of that try can be
// ignored, since a failed load leaves the built-in text where it was.
std::string PathIn(const std::string& directory, const char* fileName) {
  if (directory.empty()) return fileName;
  return (std::filesystem::path(directory) / fileName).string();
}

}  // namespace

TTextWindow::TTextWindow(std::string caption, int left, int top, int width, int height, int fontHeight,
                         const vcl::RichDocument& builtin)
    : Caption(std::move(caption)),
      Left(left),
      Top(top),
      Width(width),
      Height(height),
      FontHeight(fontHeight),
      content_(std::make_unique<QTextDocument>()) {
  vcl::WriteTextDocument(builtin, *content_);
}

bool TTextWindow::LoadFromFile(const std::string& path) {
  // The file goes into a fresh document, so a load that fails halfway leaves Content untouched. On
  // success the old document is destroyed, and a reference taken earlier from Content() dies with
  // it.
  auto loaded = std::make_unique<QTextDocument>();
  if (!vcl::LoadTextDocument(path, *loaded)) return false;
  content_ = std::move(loaded);
  return true;
}

TTextWindow MakeHelptext(const std::string& directory) {
  TTextWindow window("Tarmelune Hilfe!", 11, 69, 812, 500, 16, BuiltinHelpText());
  window.LoadFromFile(PathIn(directory, "tarmelunehilfe.rtf"));
  return window;
}

TTextWindow MakeLizenztext(const std::string& directory) {
  TTextWindow window("Tarmelune Lizenzbedingungen", 126, 182, 847, 468, 11, BuiltinTermsText());
  window.LoadFromFile(PathIn(directory, "lizenz.txt"));
  return window;
}
