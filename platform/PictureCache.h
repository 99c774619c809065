// Bitmaps read and decoded once per run and shared by every picture control that shows them.
#pragma once

#include <QImage>

#include <string>

namespace vcl {

// The program never changes its working directory, so a file name stands for one file for the whole run; whoever
// changes the directory (a test) clears the cache. Pictures are shared, not copied: a control that paints on its
// picture gets a copy of its own.
class PictureCache {
 public:
  // The decoded bitmap in 32-bit RGB; throws EFOpenError when the file cannot be read. A file that failed is
  // read again the next time it is asked for.
  static QImage Load(const std::string& fileName);
  // Reads a file ahead of its first use. A file that cannot be read is left to the control that needs it, which
  // reports it then.
  static bool Preload(const std::string& fileName);
  // The two-colour mask of a picture: white where it shows the ink colour exactly, black everywhere else. The
  // mask of a cached picture is made once.
  static QImage Mask(const QImage& picture, QRgb ink);

  static int FileReads();  // files read from disk since the last Clear
  static void Clear();     // forgets every picture; the directory stays

  // Relative file names are read below this directory; the working directory while it is empty.
  static void SetDirectory(const std::string& dir);
  static std::string PathOf(const std::string& fileName);
};

}  // namespace vcl
