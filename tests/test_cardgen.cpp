// Checks the generated card bitmaps: file format, exact ink colours, and that every card is distinct.
#include "tools/cardgen/BmpWriter.h"
#include "tools/cardgen/CardSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

// Writes the whole card set once, decodes it, and lets the CardSetTest cases examine the shared
// files and pictures; the BmpWriterTest cases work on small images in temporary folders of their
// own. Headers are read from the raw bytes, while colours and differences are read from images
// decoded to RGB32. The Qt application has to exist before a card is drawn, which is why it is
// registered with googletest as a global environment. The fixture keeps its folder and its decoded
// images in static members, so they last from the first CardSetTest case to the last.
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kTableGreen = qRgb(0, 128, 0);

// Card drawing needs the font database, which only exists while a QGuiApplication does. The
// application is torn down after the last test so fontconfig releases its caches before exit.
class GuiEnvironment : public ::testing::Environment {
 public:
  // Leaves an application that already exists alone; app_ then stays null and TearDown has nothing
  // to destroy.
  void SetUp() override {
    if (QGuiApplication::instance()) return;
    // Qt chooses its platform plugin while the application is constructed, so the variable has to
    // be set first. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }

  void TearDown() override { app_.reset(); }

 private:
  // QGuiApplication keeps referring to argc and argv for as long as it lives. As members declared
  // before app_ they are destroyed after it.
  int argc_ = 1;
  // Twelve characters and the terminating zero fill the 13 bytes; a longer name needs a larger
  // array.
  char name_[13] = "test_cardgen";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// The initialiser runs before main, so the environment is registered before the tests start.
// Googletest takes ownership of the object and deletes it; the constant exists for that side
// effect alone.
[[maybe_unused]] const ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

struct Face {
  QString name;
  bool red;
};

// Builds the 52 names from c1.bmp to s13.bmp, suit by suit in the order c, d, h, s. The suits d
// and h are the red ones.
std::vector<Face> AllFaces() {
  std::vector<Face> faces;
  for (const char suit : {'c', 'd', 'h', 's'})
    for (int rank = 1; rank <= 13; ++rank)
      faces.push_back({QStringLiteral("%1%2.bmp").arg(QLatin1Char(suit)).arg(rank), suit == 'd' || suit == 'h'});
  return faces;
}

// Reads a little-endian number by starting at its highest byte and shifting: the bytes 36 00 00 00
// in hex give 54. The cast to an unsigned byte matters because a plain char may be signed, and
// 0x80 and above would then spill ones into the upper bits. The caller makes sure that four bytes
// exist at the offset.
std::uint32_t U32At(const QByteArray& data, int offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(data.at(offset + i));
  return v;
}

// Low byte first, as in U32At: the bytes 18 00 in hex give 24.
std::uint16_t U16At(const QByteArray& data, int offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(data.at(offset)) |
                                    (static_cast<std::uint8_t>(data.at(offset + 1)) << 8));
}

// A file that cannot be opened gives an empty array, which the size check in
// ExpectUncompressed24BitBmp then reports.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Checks the headers byte by byte, since a lenient reader would hide mistakes the game's loader rejects.
void ExpectUncompressed24BitBmp(const QByteArray& data, int width, int height, const QString& what) {
  SCOPED_TRACE(what.toStdString());
  // 14 bytes of file header and 40 of info header. The fatal form leaves the function here, so the
  // reads below stay inside the data.
  ASSERT_GE(data.size(), 54);
  // Rows are padded to a multiple of four bytes. Width 71 needs 213 bytes and gets (213 + 3) / 4 *
  // 4 = 216; width 1 needs 3 and gets 4.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  EXPECT_EQ(data.left(2), QByteArray("BM"));
  EXPECT_EQ(U32At(data, 2), static_cast<std::uint32_t>(data.size()));
  // The pixels follow the two headers directly, with no colour table between them.
  EXPECT_EQ(U32At(data, 10), 54u);
  EXPECT_EQ(U32At(data, 14), 40u);
  EXPECT_EQ(U32At(data, 18), static_cast<std::uint32_t>(width));
  EXPECT_EQ(U32At(data, 22), static_cast<std::uint32_t>(height));  // positive: bottom-up rows
  EXPECT_EQ(U16At(data, 26), 1u);
  EXPECT_EQ(U16At(data, 28), 24u);
  // Compression 0 means plain uncompressed pixels.
  EXPECT_EQ(U32At(data, 30), 0u);
  // For a 71x96 card this is 54 + 216 * 96 = 20790 bytes, so both missing padding and trailing
  // bytes show up.
  EXPECT_EQ(static_cast<std::uint32_t>(data.size()), 54 + stride * static_cast<std::uint32_t>(height));
}

// The alpha byte is forced to 0xFF before comparing, because qRgb builds its colours with full
// alpha while the top byte of an RGB32 pixel carries no meaning.
bool Contains(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == colour) return true;
  return false;
}

// QRect's bottom() and right() are the last row and column inside the area, hence the <=. QRect(1,
// 1, 12, 22) covers x 1 to 12 and y 1 to 22. The area must lie inside the image.
bool ContainsIn(const QImage& image, QRgb colour, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == colour) return true;
  return false;
}

class CardSetTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the set is written and decoded a single time
  // for all of them.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    QString error;
    ASSERT_TRUE(WriteCardSet(dir_->path(), &error)) << error.toStdString();
    // WriteCardSet puts its files into a subfolder "set" of the folder it is given.
    setDir_ = QDir(dir_->path()).filePath(QStringLiteral("set"));
    images_ = std::make_unique<std::map<QString, QImage>>();
    // Converting to one format lets whole images be compared with ==. A file that fails to decode
    // leaves a null image, which the first test looks for.
    for (const Face& face : AllFaces())
      (*images_)[face.name] = QImage(QDir(setDir_).filePath(face.name), "BMP").convertToFormat(QImage::Format_RGB32);
    (*images_)[QStringLiteral("back.bmp")] =
        QImage(QDir(setDir_).filePath(QStringLiteral("back.bmp")), "BMP").convertToFormat(QImage::Format_RGB32);
  }

  // Destroying the QTemporaryDir also deletes the folder and the cards in it.
  static void TearDownTestSuite() {
    images_.reset();
    dir_.reset();
  }

  // at() throws for an unknown name, where operator[] would quietly add an empty image.
  static const QImage& Image(const QString& name) { return images_->at(name); }

  static inline std::unique_ptr<QTemporaryDir> dir_;
  static inline QString setDir_;
  static inline std::unique_ptr<std::map<QString, QImage>> images_;
};

TEST_F(CardSetTest, EveryCardIsA71x96Uncompressed24BitBmp) {
  std::vector<QString> names;
  for (const Face& face : AllFaces()) names.push_back(face.name);
  names.push_back(QStringLiteral("back.bmp"));
  ASSERT_EQ(names.size(), 53u);

  for (const QString& name : names) {
    // Examines the bytes on disk; the checks after it look at the decoded picture.
    ExpectUncompressed24BitBmp(ReadAll(QDir(setDir_).filePath(name)), cardset::kCardWidth, cardset::kCardHeight, name);
    const QImage& image = Image(name);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_EQ(image.size(), QSize(71, 96)) << name.toStdString();
    // Sprites are drawn opaque: a pixel of the table's colour would show as a green speck where cards
    // overlap, and the corners most of all.
    EXPECT_FALSE(Contains(image, kTableGreen)) << name.toStdString();
    // The last column is 70 and the last row 95. The colour to match is taken from the middle of
    // the top edge, so a corner rounded off in another colour fails.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(70, 0), QPoint(0, 95), QPoint(70, 95)})
      EXPECT_EQ(image.pixel(corner) | 0xFF000000u, image.pixel(35, 0) | 0xFF000000u)
          << name.toStdString() << ": corner unlike the edge";
  }
  // 52 faces and the back, and nothing else in the folder.
  EXPECT_EQ(QDir(setDir_).entryList(QDir::Files).size(), 53);
}

// The game highlights a selected card by its exact ink colour, so a face must use its own ink and
// never the other suit colour's.
TEST_F(CardSetTest, FacesUseExactlyTheirSuitInk) {
  for (const Face& face : AllFaces()) {
    const QImage& image = Image(face.name);
    const QRgb own = face.red ? kRed : kBlack;
    const QRgb other = face.red ? kBlack : kRed;
    EXPECT_TRUE(Contains(image, own)) << face.name.toStdString();
    EXPECT_FALSE(Contains(image, other)) << face.name.toStdString();
    // Cards overlap in columns, so the index must be visible in both corners.
    EXPECT_TRUE(ContainsIn(image, own, QRect(1, 1, 12, 22))) << face.name.toStdString() << " top-left index";
    // The top-left area mirrored: 71 - 1 - 12 = 58 and 96 - 1 - 22 = 73, so it ends at x 69 and y
    // 94 and leaves out the outermost pixels.
    EXPECT_TRUE(ContainsIn(image, own, QRect(58, 73, 12, 22))) << face.name.toStdString() << " bottom-right index";
  }
}

TEST_F(CardSetTest, EveryCardLooksDifferent) {
  const std::vector<Face> faces = AllFaces();
  const QImage& back = Image(QStringLiteral("back.bmp"));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    EXPECT_NE(Image(faces[i].name), back) << faces[i].name.toStdString();
    // Starting at i + 1 compares each pair of faces once and no card with itself.
    for (std::size_t j = i + 1; j < faces.size(); ++j)
      EXPECT_NE(Image(faces[i].name), Image(faces[j].name))
          << faces[i].name.toStdString() << " vs " << faces[j].name.toStdString();
  }
}

// Drawn at any size for a larger table: at scale 1 the stored pictures; larger, the same design with its lines and
// glyphs at that size: the size rounded, an opaque edge all round, the suit's ink exact and no other suit's ink, the
// indices in both corners, and no card like another.
TEST_F(CardSetTest, DrawnAtAnySizeTheSameDesign) {
  std::vector<QString> names{QStringLiteral("back.bmp")};
  for (const Face& face : AllFaces()) names.push_back(face.name);
  for (const QString& name : names) EXPECT_EQ(DrawCard(name, 1.0), Image(name)) << name.toStdString();
  // A name that is no card and a scale of zero both give a null image.
  EXPECT_TRUE(DrawCard(QStringLiteral("x1.bmp"), 2.0).isNull());
  EXPECT_TRUE(DrawCard(QStringLiteral("h1.bmp"), 0.0).isNull());

  for (const double scale : {0.8, 1.5, 2.0, 3.3}) {
    SCOPED_TRACE(scale);
    // lround rounds halves away from zero: at 1.5 the width is 106.5 and becomes 107; at 0.8 the
    // size is 57x77.
    const QSize size(int(std::lround(71 * scale)), int(std::lround(96 * scale)));
    std::map<QString, QImage> drawn;
    for (const QString& name : names) drawn[name] = DrawCard(name, scale);
    for (const Face& face : AllFaces()) {
      const QImage& image = drawn[face.name];
      // Fatal, because the pixel positions below are worked out from the expected size.
      ASSERT_EQ(image.size(), size) << face.name.toStdString();
      EXPECT_EQ(image.pixel(0, size.height() / 2) | 0xFF000000u, qRgb(120, 120, 120));
      EXPECT_EQ(image.pixel(size.width() - 1, 0) | 0xFF000000u, qRgb(120, 120, 120));
      EXPECT_FALSE(Contains(image, kTableGreen)) << face.name.toStdString();
      const QRgb own = face.red ? kRed : kBlack;
      EXPECT_FALSE(Contains(image, face.red ? kBlack : kRed)) << face.name.toStdString();
      // The index area scaled and cut to whole pixels: 10x18 at 0.8, 42x75 at 3.3.
      const int cw = int(13 * scale), ch = int(23 * scale);
      EXPECT_TRUE(ContainsIn(image, own, QRect(1, 1, cw, ch))) << face.name.toStdString();
      EXPECT_TRUE(ContainsIn(image, own, QRect(size.width() - 1 - cw, size.height() - 1 - ch, cw, ch)))
          << face.name.toStdString();
    }
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = i + 1; j < names.size(); ++j)
        EXPECT_NE(drawn[names[i]], drawn[names[j]]) << names[i].toStdString() << " " << names[j].toStdString();
  }
}

// Writes into the folder the whole suite shares. The decoded images were taken earlier and are not
// read again, so this test does not disturb them.
TEST_F(CardSetTest, RunningAgainReplacesTheFilesWithTheSameBytes) {
  std::map<QString, QByteArray> before;
  for (const Face& face : AllFaces()) before[face.name] = ReadAll(QDir(setDir_).filePath(face.name));

  QString error;
  ASSERT_TRUE(WriteCardSet(dir_->path(), &error)) << error.toStdString();
  for (const auto& [name, bytes] : before)
    EXPECT_EQ(ReadAll(QDir(setDir_).filePath(name)), bytes) << name.toStdString();
  // No temporary files are left beside the cards.
  EXPECT_EQ(QDir(setDir_).entryList(QDir::Files | QDir::Hidden).size(), 53);
}

TEST_F(CardSetTest, ReportsAFolderThatCannotBeCreated) {
  // A folder of its own, so the set shared by the suite stays as it is.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A plain file where the set folder should go.
  QFile blocker(QDir(dir.path()).filePath(QStringLiteral("set")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  QString error;
  EXPECT_FALSE(WriteCardSet(dir.path(), &error));
  // The message has to name what stood in the way.
  EXPECT_TRUE(error.contains(QStringLiteral("set"))) << error.toStdString();
}

TEST(BmpWriterTest, RoundTripsPixelsWithRowPadding) {
  // Widths 1..4 cover every amount of row padding.
  for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(4, 5), QSize(5, 4)}) {
    QImage image(size, QImage::Format_RGB32);
    // Red depends on x and green on y, so swapped rows, columns or channels change the picture.
    // The largest values are 40 * 4 + 7 = 167 and 50 * 4 + 3 = 203, so neither wraps.
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        image.setPixel(x, y, qRgb(40 * x + 7, 50 * y + 3, (x * 31 + y * 17) % 256));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("img.bmp"));
    QString error;
    ASSERT_TRUE(WriteBmp24(image, path, &error)) << error.toStdString();

    const QString what = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // The file length shows whether the padding is right; reading the file back then shows whether
    // the pixels are.
    ExpectUncompressed24BitBmp(ReadAll(path), size.width(), size.height(), what);
    const QImage back = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, image) << what.toStdString();
  }
}

TEST(BmpWriterTest, FailsWithoutLeavingAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage image(3, 3, QImage::Format_RGB32);
  image.fill(Qt::white);

  QString error;
  // The folder "nope" does not exist, and the writer is expected to fail, not to create it.
  const QString missingFolder = QDir(dir.path()).filePath(QStringLiteral("nope/img.bmp"));
  EXPECT_FALSE(WriteBmp24(image, missingFolder, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(missingFolder));

  // Without this the message of the first failure would satisfy the check after the second.
  error.clear();
  const QString target = QDir(dir.path()).filePath(QStringLiteral("null.bmp"));
  EXPECT_FALSE(WriteBmp24(QImage(), target, &error));
  EXPECT_FALSE(error.isEmpty());
  // Hidden files are listed too, so a leftover temporary file would be noticed.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
