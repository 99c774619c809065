// Bitmaps read and decoded once per run and shared by every picture control that shows them: the window's side of
// the picture names the model holds.
#pragma once

#include "platform/Vcl.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace vcl {

// The program never changes its working directory, so a file name stands for one file for the whole run; whoever
// changes the directory (a test) clears the cache.
class PictureCache {
 public:
  // The decoded bitmap, in 8 bits a pixel with a colour table where it has at most 256 colours and in 32-bit RGB
  // otherwise (so are all the pictures below); throws EFOpenError when the file cannot be read. A file that failed
  // is read again the next time it is asked for.
  static QImage Load(const std::string& fileName);
  // Reads a file ahead of its first use. A file that cannot be read is left to the control that needs it, which
  // reports it then.
  static bool Preload(const std::string& fileName);
  // Checks the files (below the directory) in their order and reads each into the cache on the way. The full path
  // of the first one that is missing or unreadable, or an empty string when all are there.
  static std::string ReadAll(const std::vector<std::string>& fileNames);
  // The two-colour mask of a picture: white where it shows the ink colour exactly, black everywhere else.
  static QImage Mask(const QImage& picture, QRgb ink);
  // What a picture control shows, at the bitmaps' own size: the bitmap, its mask, or the strips side by side on
  // white. Made once per picture and shared; a null image when a bitmap cannot be read (the model was told so when
  // it showed the name).
  static QImage Pixels(const TPicture& picture);

  // Draws a bitmap of the program's own card set at a scale (file name as the model gives it, pixels per model
  // pixel); a null image for a file it does not draw. With `insteadOfFiles`, it also stands for the files at scale 1,
  // so that nothing is read from disk.
  using Drawer = std::function<QImage(const std::string& fileName, double scale)>;
  static void SetDrawer(Drawer drawer, bool insteadOfFiles = false);
  // The picture at `scale` times its size (each side rounded): drawn anew by the drawer where it draws the file, the
  // mask made from that; otherwise the bitmap scaled smoothly. Sized returns it when it has been made for this scale,
  // else nullptr; MakeSized makes it. One scale is kept at a time.
  static const QImage* Sized(const TPicture& picture, double scale);
  static QImage MakeSized(const TPicture& picture, double scale);

  static int FileReads();  // files read from disk since the last Clear
  // Whether the pixels of a file at its own size are held now. A file of the own set that the drawer makes exactly
  // is let go of once its picture is made at another size, and made by the drawer again when it is wanted.
  static bool Holds(const std::string& fileName);
  static void Clear();  // forgets every picture; the directory stays

  // Relative file names are read below this directory; the working directory while it is empty.
  static void SetDirectory(const std::string& dir);
  static std::string Directory();
  static std::string PathOf(const std::string& fileName);

  // The model's question whether a file can be shown, answered by reading it into the cache.
  static IPictureFiles& Files();
};

}  // namespace vcl
