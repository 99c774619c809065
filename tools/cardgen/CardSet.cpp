// Draws the game's deck (52 faces and one back) and stores it as 24-bit BMP files.
#include "tools/cardgen/CardSet.h"

#include "tools/cardgen/BmpWriter.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace cardset {
namespace {

// The game marks a selected card by turning every pixel of exactly the suit's ink colour white and
// everything else black, so ink must be pure and nothing else on a face may share its colour.
constexpr QRgb kRedInk = qRgb(255, 0, 0);
constexpr QRgb kBlackInk = qRgb(0, 0, 0);
constexpr QRgb kPaper = qRgb(255, 255, 255);
constexpr QRgb kEdge = qRgb(120, 120, 120);

enum class Suit { Clubs, Diamonds, Hearts, Spades };
constexpr std::array<Suit, 4> kSuits = {Suit::Clubs, Suit::Diamonds, Suit::Hearts, Suit::Spades};

bool IsRed(Suit suit) { return suit == Suit::Diamonds || suit == Suit::Hearts; }

QRgb InkOf(Suit suit) { return IsRed(suit) ? kRedInk : kBlackInk; }

QChar LetterOf(Suit suit) {
  switch (suit) {
    case Suit::Clubs: return QLatin1Char('c');
    case Suit::Diamonds: return QLatin1Char('d');
    case Suit::Hearts: return QLatin1Char('h');
    case Suit::Spades: return QLatin1Char('s');
  }
  return QLatin1Char('?');
}

// German court letters: Ass, Bube, Dame, König.
QString RankText(int rank) {
  switch (rank) {
    case 1: return QStringLiteral("A");
    case 11: return QStringLiteral("B");
    case 12: return QStringLiteral("D");
    case 13: return QStringLiteral("K");
    default: return QString::number(rank);
  }
}

// A one-bit picture. Ink is collected in these rather than painted directly so that every inked
// pixel ends up exactly the ink colour, whatever the rasteriser's antialiasing does.
class Mask {
 public:
  Mask() = default;
  Mask(int w, int h) : w_(w), h_(h), bits_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ == 0 || h_ == 0; }

  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && bits_[Index(x, y)] != 0; }

  void set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) bits_[Index(x, y)] = 1;
  }

  // ORs `other` in with its top-left corner at (left, top); parts outside are dropped.
  void stamp(const Mask& other, int left, int top) {
    for (int y = 0; y < other.h_; ++y)
      for (int x = 0; x < other.w_; ++x)
        if (other.at(x, y)) set(left + x, top + y);
  }

  Mask rotated180() const {
    Mask out(w_, h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (at(x, y)) out.set(w_ - 1 - x, h_ - 1 - y);
    return out;
  }

  // Shrinks to the bounding box of the set pixels.
  Mask cropped() const {
    int minX = w_, minY = h_, maxX = -1, maxY = -1;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (at(x, y)) {
          minX = std::min(minX, x);
          minY = std::min(minY, y);
          maxX = std::max(maxX, x);
          maxY = std::max(maxY, y);
        }
    if (maxX < 0) return {};
    Mask out(maxX - minX + 1, maxY - minY + 1);
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x <= maxX; ++x)
        if (at(x, y)) out.set(x - minX, y - minY);
    return out;
  }

  static Mask FromAlpha(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Mask out(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x)
        if (qAlpha(line[x]) >= 128) out.set(x, y);
    }
    return out;
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }

  int w_ = 0;
  int h_ = 0;
  std::vector<std::uint8_t> bits_;
};

// The size a card is drawn at: every length of the design is in pixels of the 71 × 96 card and is scaled from
// there, so the set drawn at scale 1 is the one stored in the files.
struct Scale {
  double s = 1.0;
  int W = kCardWidth;
  int H = kCardHeight;

  explicit Scale(double scale) : s(scale), W(Px(kCardWidth)), H(Px(kCardHeight)) {}
  int Px(double v) const { return static_cast<int>(std::lround(v * s)); }
  int Line() const { return std::max(1, Px(1)); }  // width of a one-pixel line of the design
};

// Stamps a mask and the same turned round about the card's centre, as a double-ended card shows it.
void StampTwice(Mask& ink, const Mask& m, int left, int top) {
  ink.stamp(m, left, top);
  ink.stamp(m.rotated180(), ink.width() - left - m.width(), ink.height() - top - m.height());
}

// Suit symbols in a unit square; callers scale them to the pip box.
QPainterPath SuitPath(Suit suit) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  switch (suit) {
    case Suit::Diamonds:
      path.addPolygon(QPolygonF({{0.5, 0.0}, {0.95, 0.5}, {0.5, 1.0}, {0.05, 0.5}, {0.5, 0.0}}));
      break;
    case Suit::Hearts:
      path.addEllipse(QPointF(0.275, 0.29), 0.265, 0.265);
      path.addEllipse(QPointF(0.725, 0.29), 0.265, 0.265);
      path.addPolygon(QPolygonF({{0.035, 0.38}, {0.965, 0.38}, {0.5, 1.0}, {0.035, 0.38}}));
      path.addPolygon(QPolygonF({{0.3, 0.2}, {0.7, 0.2}, {0.5, 0.5}, {0.3, 0.2}}));
      break;
    case Suit::Spades:
      path.addEllipse(QPointF(0.27, 0.56), 0.245, 0.23);
      path.addEllipse(QPointF(0.73, 0.56), 0.245, 0.23);
      path.addPolygon(QPolygonF({{0.5, 0.0}, {0.965, 0.5}, {0.035, 0.5}, {0.5, 0.0}}));
      path.addPolygon(QPolygonF({{0.5, 0.55}, {0.76, 1.0}, {0.24, 1.0}, {0.5, 0.55}}));
      break;
    case Suit::Clubs:
      path.addEllipse(QPointF(0.5, 0.25), 0.235, 0.235);
      path.addEllipse(QPointF(0.235, 0.56), 0.235, 0.235);
      path.addEllipse(QPointF(0.765, 0.56), 0.235, 0.235);
      path.addEllipse(QPointF(0.5, 0.5), 0.15, 0.15);
      path.addPolygon(QPolygonF({{0.5, 0.5}, {0.76, 1.0}, {0.24, 1.0}, {0.5, 0.5}}));
      break;
  }
  return path;
}

Mask PipMask(Suit suit, int w, int h) {
  QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(w, h);
    painter.fillPath(SuitPath(suit), Qt::black);
  }
  return Mask::FromAlpha(canvas);
}

QFont IndexFont(int pixelSize) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setBold(true);
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The text's glyphs, cropped to their ink.
Mask TextMask(const QString& text, const QFont& font, const Scale& sc) {
  QImage canvas(sc.Px(96), sc.Px(64), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(sc.Px(16), sc.Px(48)), text);
  }
  return Mask::FromAlpha(canvas).cropped();
}

// Everything drawn more than once is made up front, so every copy is pixel for pixel the same.
struct Glyphs {
  std::array<Mask, 4> pip;       // number cards
  std::array<Mask, 4> smallPip;  // below the corner index
  std::array<Mask, 4> acePip;
  std::array<Mask, 4> courtPip;  // inside a court card's picture
  std::array<Mask, 14> rank;     // corner index text, by rank
  std::array<Mask, 14> courtLetter;
};

constexpr int kPipW = 11;
constexpr int kPipH = 12;

Glyphs MakeGlyphs(const Scale& sc) {
  Glyphs g;
  for (std::size_t i = 0; i < kSuits.size(); ++i) {
    g.pip[i] = PipMask(kSuits[i], sc.Px(kPipW), sc.Px(kPipH));
    g.smallPip[i] = PipMask(kSuits[i], sc.Px(7), sc.Px(8));
    g.acePip[i] = PipMask(kSuits[i], sc.Px(27), sc.Px(30));
    g.courtPip[i] = PipMask(kSuits[i], sc.Px(9), sc.Px(10));
  }
  for (int rank = 1; rank <= 13; ++rank) {
    g.rank[static_cast<std::size_t>(rank)] = TextMask(RankText(rank), IndexFont(sc.Px(12)), sc);
  }
  for (int rank = 11; rank <= 13; ++rank)
    g.courtLetter[static_cast<std::size_t>(rank)] = TextMask(RankText(rank), IndexFont(sc.Px(15)), sc);
  return g;
}

std::size_t SuitIndex(Suit suit) { return static_cast<std::size_t>(suit); }

// White card with a grey edge. The corners are square: a sprite is drawn opaque, so any pixel left in the
// table's colour would show as a speck wherever the card lies over another.
QImage BlankCard(const Scale& sc) {
  QImage card(sc.W, sc.H, QImage::Format_RGB32);
  card.fill(kEdge);
  const int e = sc.Line();
  for (int y = e; y < sc.H - e; ++y) {
    auto* line = reinterpret_cast<QRgb*>(card.scanLine(y));
    std::fill(line + e, line + sc.W - e, kPaper);
  }
  return card;
}

// Keeps decoration from accidentally matching an ink colour, so the selection mask shows only ink.
void KeepInkColoursFree(QImage& art) {
  for (int y = 0; y < art.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(art.scanLine(y));
    for (int x = 0; x < art.width(); ++x) {
      const QRgb px = line[x] | 0xFF000000u;
      if (px == kBlackInk)
        line[x] = qRgb(32, 32, 32);
      else if (px == kRedInk)
        line[x] = qRgb(224, 0, 0);
    }
  }
}

void ApplyInk(QImage& card, const Mask& ink, QRgb colour) {
  for (int y = 0; y < card.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(card.scanLine(y));
    for (int x = 0; x < card.width(); ++x)
      if (ink.at(x, y)) line[x] = colour;
  }
}

// Rank over a small pip in the top-left corner, and the same turned round in the bottom-right.
void AddCornerIndex(Mask& ink, const Glyphs& g, Suit suit, int rank, const Scale& sc) {
  const int columnLeft = sc.Px(2);
  const int columnWidth = sc.Px(10);
  const int top = sc.Px(4);
  const Mask& text = g.rank[static_cast<std::size_t>(rank)];
  const Mask& pip = g.smallPip[SuitIndex(suit)];

  StampTwice(ink, text, columnLeft + (columnWidth - text.width() + 1) / 2, top);
  const int pipTop = top + g.rank[13].height() + sc.Px(3);
  StampTwice(ink, pip, columnLeft + (columnWidth - pip.width() + 1) / 2, pipTop);
}

struct PipSpot {
  int centreX;
  int top;
  bool pairedBelow;  // also drawn turned round at the mirrored place in the lower half
};

// Classic pip layouts on a three-column grid; lower-half pips are the upper ones turned round.
std::vector<PipSpot> PipLayout(int rank) {
  constexpr int kMid = kCardWidth / 2;
  constexpr int kLeft = kMid - 13;
  constexpr int kRight = kMid + 13;
  constexpr int kRow0 = 10;                             // top row
  constexpr int kRowMid = kCardHeight / 2 - kPipH / 2;  // centred on the card
  constexpr int kRow4a = 31;                            // second of four rows
  switch (rank) {
    case 2: return {{kMid, kRow0, true}};
    case 3: return {{kMid, kRow0, true}, {kMid, kRowMid, false}};
    case 4: return {{kLeft, kRow0, true}, {kRight, kRow0, true}};
    case 5: return {{kLeft, kRow0, true}, {kRight, kRow0, true}, {kMid, kRowMid, false}};
    case 6: return {{kLeft, kRow0, true}, {kRight, kRow0, true}, {kLeft, kRowMid, false}, {kRight, kRowMid, false}};
    case 7:
      return {{kLeft, kRow0, true},
              {kRight, kRow0, true},
              {kLeft, kRowMid, false},
              {kRight, kRowMid, false},
              {kMid, (kRow0 + kRowMid) / 2, false}};
    case 8:
      return {{kLeft, kRow0, true},
              {kRight, kRow0, true},
              {kLeft, kRowMid, false},
              {kRight, kRowMid, false},
              {kMid, (kRow0 + kRowMid) / 2, true}};
    case 9:
      return {{kLeft, kRow0, true},
              {kRight, kRow0, true},
              {kLeft, kRow4a, true},
              {kRight, kRow4a, true},
              {kMid, kRowMid, false}};
    case 10:
      return {{kLeft, kRow0, true},
              {kRight, kRow0, true},
              {kLeft, kRow4a, true},
              {kRight, kRow4a, true},
              {kMid, (kRow0 + kRow4a) / 2 + 1, true}};
    default: return {};
  }
}

void AddPips(Mask& ink, const Glyphs& g, Suit suit, int rank, const Scale& sc) {
  const Mask& pip = g.pip[SuitIndex(suit)];
  for (const PipSpot& spot : PipLayout(rank)) {
    const int left = sc.Px(spot.centreX) - pip.width() / 2;
    const int top = sc.Px(spot.top);
    if (spot.pairedBelow)
      StampTwice(ink, pip, left, top);
    else
      ink.stamp(pip, left, top);
  }
}

// ---- Court cards ------------------------------------------------------------------------------

// The picture frame; its two halves are the same figure turned round, as on real double-headed
// courts, so a card reads the same either way up.
constexpr int kFrameLeft = 14;
constexpr int kFrameTop = 6;
constexpr int kFrameW = kCardWidth - 2 * kFrameLeft;  // 43, odd so the figure has a middle column
constexpr int kFrameH = kCardHeight - 2 * kFrameTop;  // 84
constexpr int kHalfH = kFrameH / 2;

const QColor kSkin(250, 214, 176);
const QColor kGold(236, 188, 32);
const QColor kHair(224, 168, 40);
const QColor kBlue(36, 72, 176);
const QColor kRobeRed(196, 36, 44);
const QColor kGreen(40, 140, 64);
const QColor kOutline(48, 40, 40);
const QColor kBackdrop(255, 248, 220);

QPolygonF Poly(std::initializer_list<QPointF> pts) {
  QPolygonF p(pts);
  p.append(p.first());
  return p;
}

// The head sits right of the middle and the robe widens to the full frame at the seam, so the
// turned-round lower half joins without a step and the pip and letter get the upper-left corner.
constexpr double kHeadShift = 4.0;

QPolygonF RobeOutline() {
  return Poly({{0.5, 42.0}, {0.5, 31.0}, {5.0, 26.5}, {12.0, 24.5}, {37.0, 24.5}, {42.5, 28.5}, {42.5, 42.0}});
}

void DrawFace(QPainter& p, bool beard) {
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kSkin);
  p.drawEllipse(QRectF(16.0, 8.5, 11.0, 12.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  p.drawRect(QRectF(18.5, 13.0, 1.5, 1.5));
  p.drawRect(QRectF(23.0, 13.0, 1.5, 1.5));
  if (beard) {
    p.setPen(QPen(kOutline, 0.6));
    p.setBrush(kHair);
    p.drawPolygon(Poly({{16.5, 15.5}, {26.5, 15.5}, {25.5, 21.0}, {21.5, 24.5}, {17.5, 21.0}}));
    p.setPen(Qt::NoPen);
    p.setBrush(kRobeRed.lighter(120));
    p.drawRect(QRectF(20.0, 17.0, 3.0, 1.2));
  } else {
    p.setBrush(QColor(210, 80, 80));
    p.drawRect(QRectF(20.0, 17.5, 3.0, 1.2));
  }
}

void DrawKing(QPainter& p) {
  // blue robe with a gold band and an ermine collar
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kBlue);
  p.drawPolygon(RobeOutline());
  p.setBrush(kGold);
  p.drawRect(QRectF(23.5, 25.0, 4.0, 17.0));
  p.translate(kHeadShift, 0.0);
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(Qt::white);
  p.drawPolygon(Poly({{6.0, 28.0}, {9.0, 22.5}, {34.0, 22.5}, {37.0, 28.0}}));
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  for (double x : {11.0, 16.0, 26.0, 31.0}) p.drawRect(QRectF(x, 24.5, 1.2, 1.5));
  DrawFace(p, true);
  p.setPen(Qt::NoPen);
  p.setBrush(kHair);
  p.drawRect(QRectF(14.5, 10.0, 2.5, 8.0));
  p.drawRect(QRectF(26.0, 10.0, 2.5, 8.0));
  // crown with three points and jewels
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kGold);
  p.drawPolygon(Poly({{14.5, 10.5}, {14.5, 2.0}, {17.5, 6.0}, {21.5, 0.8}, {25.5, 6.0}, {28.5, 2.0}, {28.5, 10.5}}));
  p.setPen(Qt::NoPen);
  p.setBrush(kRobeRed);
  p.drawEllipse(QPointF(21.5, 7.5), 1.4, 1.4);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(16.8, 8.0), 1.0, 1.0);
  p.drawEllipse(QPointF(26.2, 8.0), 1.0, 1.0);
  // sceptre
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kGold);
  p.drawRect(QRectF(32.0, 13.0, 2.0, 26.0));
  p.drawEllipse(QPointF(33.0, 11.0), 2.6, 2.6);
}

void DrawQueen(QPainter& p) {
  // red dress with a blue bodice
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kRobeRed);
  p.drawPolygon(RobeOutline());
  p.translate(kHeadShift, 0.0);
  // long hair falling behind the shoulders
  p.setPen(QPen(kOutline, 0.7));
  p.setBrush(kHair);
  p.drawPolygon(Poly({{15.0, 12.0}, {21.5, 6.0}, {28.0, 12.0}, {30.5, 29.0}, {12.5, 29.0}}));
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kBlue);
  p.drawPolygon(Poly({{15.0, 25.0}, {28.0, 25.0}, {25.0, 42.0}, {18.0, 42.0}}));
  p.setBrush(kSkin);
  p.drawPolygon(Poly({{16.5, 25.0}, {26.5, 25.0}, {21.5, 31.0}}));
  DrawFace(p, false);
  p.setPen(Qt::NoPen);
  p.setBrush(kHair);
  p.drawPolygon(Poly({{16.0, 12.5}, {21.5, 8.5}, {27.0, 12.5}, {21.5, 10.5}}));
  // tiara
  p.setPen(QPen(kOutline, 0.7));
  p.setBrush(kGold);
  p.drawPolygon(Poly({{15.5, 9.0}, {18.0, 5.5}, {21.5, 3.0}, {25.0, 5.5}, {27.5, 9.0}}));
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(21.5, 6.2), 1.3, 1.3);
  // a flower held in front
  p.setPen(QPen(kGreen, 1.2));
  p.drawLine(QPointF(32.5, 20.0), QPointF(29.0, 37.0));
  p.setPen(QPen(kOutline, 0.6));
  p.setBrush(QColor(240, 110, 160));
  for (const QPointF& c : {QPointF(31.0, 13.0), QPointF(35.0, 13.0), QPointF(31.0, 17.0), QPointF(35.0, 17.0)})
    p.drawEllipse(c, 2.0, 2.0);
  p.setBrush(kGold);
  p.drawEllipse(QPointF(33.0, 15.0), 1.4, 1.4);
}

void DrawJack(QPainter& p) {
  // green tunic with gold stripes
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kGreen);
  p.drawPolygon(RobeOutline());
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  p.drawRect(QRectF(7.0, 30.0, 34.0, 2.0));
  p.drawRect(QRectF(1.0, 37.0, 41.5, 2.0));
  p.translate(kHeadShift, 0.0);
  // halberd held upright
  p.setPen(QPen(kOutline, 0.7));
  p.setBrush(QColor(150, 110, 60));
  p.drawRect(QRectF(32.0, 5.0, 1.8, 37.0));
  p.setBrush(QColor(190, 196, 206));
  p.drawPolygon(Poly({{33.8, 7.0}, {37.5, 4.5}, {37.5, 13.5}, {33.8, 11.0}}));
  p.drawPolygon(Poly({{32.9, 0.5}, {34.3, 5.0}, {31.5, 5.0}}));
  p.setPen(QPen(kOutline, 0.7));
  p.setBrush(Qt::white);
  p.drawPolygon(Poly({{15.0, 22.5}, {28.0, 22.5}, {26.5, 26.5}, {16.5, 26.5}}));
  DrawFace(p, false);
  p.setPen(Qt::NoPen);
  p.setBrush(kHair);
  p.drawRect(QRectF(15.0, 10.0, 2.5, 6.5));
  p.drawRect(QRectF(25.5, 10.0, 2.5, 6.5));
  // flat cap worn at a slant, with a feather
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kRobeRed);
  p.drawPolygon(Poly({{12.5, 11.0}, {14.0, 4.5}, {22.0, 2.5}, {29.0, 5.5}, {30.5, 10.5}}));
  p.setBrush(kBlue);
  p.drawRect(QRectF(13.0, 9.0, 17.0, 2.4));
  p.setPen(QPen(kOutline, 0.6));
  p.setBrush(Qt::white);
  p.drawPolygon(Poly({{14.5, 5.0}, {10.5, 1.0}, {9.5, 3.0}, {13.0, 7.0}}));
}

// One half of the court picture in colour (frame interior, upper half).
QImage CourtHalfArt(int rank, const Scale& sc) {
  QImage half(sc.Px(kFrameW), sc.Px(kHalfH), QImage::Format_RGB32);
  half.fill(kBackdrop);
  QPainter p(&half);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(double(half.width()) / kFrameW, double(half.height()) / kHalfH);
  switch (rank) {
    case 11: DrawJack(p); break;
    case 12: DrawQueen(p); break;
    case 13: DrawKing(p); break;
    default: break;
  }
  return half;
}

void AddCourtPicture(QImage& card, Mask& ink, const Glyphs& g, Suit suit, int rank, const Scale& sc) {
  const QImage half = CourtHalfArt(rank, sc);
  const QImage lower = half.mirrored(true, true);
  // The frame's corner and size on this card; the lower half is the upper one turned round about the card's centre.
  const int frameLeft = sc.Px(kFrameLeft);
  const int frameTop = sc.Px(kFrameTop);
  const int frameW = half.width();
  const int halfH = half.height();
  const int lowerTop = sc.H - frameTop - halfH;
  for (int y = 0; y < halfH; ++y) {
    auto* upperLine = reinterpret_cast<QRgb*>(card.scanLine(frameTop + y)) + frameLeft;
    auto* lowerLine = reinterpret_cast<QRgb*>(card.scanLine(lowerTop + y)) + (sc.W - frameLeft - frameW);
    const auto* from = reinterpret_cast<const QRgb*>(half.constScanLine(y));
    const auto* turned = reinterpret_cast<const QRgb*>(lower.constScanLine(y));
    std::copy(from, from + frameW, upperLine);
    std::copy(turned, turned + frameW, lowerLine);
  }

  // Frame line and the suit pip and court letter inside it are ink.
  const int e = sc.Line();
  Mask upper(frameW, halfH);
  for (int y = 0; y < halfH; ++y)
    for (int x = 0; x < frameW; ++x)
      if (y < e || x < e || x >= frameW - e) upper.set(x, y);
  const Mask& pip = g.courtPip[SuitIndex(suit)];
  upper.stamp(pip, sc.Px(2), sc.Px(3));
  const Mask& letter = g.courtLetter[static_cast<std::size_t>(rank)];
  upper.stamp(letter, sc.Px(2) + (pip.width() - letter.width()) / 2, sc.Px(3) + pip.height() + sc.Px(2));
  StampTwice(ink, upper, frameLeft, frameTop);
}

QImage RenderFace(const Glyphs& g, Suit suit, int rank, const Scale& sc) {
  QImage card = BlankCard(sc);
  Mask ink(sc.W, sc.H);
  AddCornerIndex(ink, g, suit, rank, sc);
  if (rank == 1) {
    const Mask& ace = g.acePip[SuitIndex(suit)];
    ink.stamp(ace, (sc.W - ace.width()) / 2, (sc.H - ace.height()) / 2);
  } else if (rank <= 10) {
    AddPips(ink, g, suit, rank, sc);
  } else {
    AddCourtPicture(card, ink, g, suit, rank, sc);
  }
  KeepInkColoursFree(card);
  ApplyInk(card, ink, InkOf(suit));
  return card;
}

// A blue lattice inside a white margin. Larger than the design, each pixel shows the design's pixel it lies in.
QImage RenderBack(const Scale& sc) {
  QImage card = BlankCard(sc);
  const QRgb field = qRgb(28, 64, 156);
  const QRgb lattice = qRgb(110, 150, 226);
  const QRgb knot = qRgb(232, 200, 80);
  const QRgb rim = qRgb(170, 190, 236);
  constexpr int kMargin = 4;
  const int right = kCardWidth - 1 - kMargin;
  const int bottom = kCardHeight - 1 - kMargin;
  for (int dy = sc.Px(kMargin); dy < sc.H - sc.Px(kMargin); ++dy)
    for (int dx = sc.Px(kMargin); dx < sc.W - sc.Px(kMargin); ++dx) {
      const int x = std::clamp(int((dx + 0.5) / sc.s), kMargin, right);
      const int y = std::clamp(int((dy + 0.5) / sc.s), kMargin, bottom);
      QRgb c = field;
      const bool onEdge = x == kMargin || y == kMargin || x == right || y == bottom;
      const bool onRim = x == kMargin + 2 || y == kMargin + 2 || x == right - 2 || y == bottom - 2;
      const bool inside = x > kMargin + 2 && y > kMargin + 2 && x < right - 2 && y < bottom - 2;
      // Measured from the centre so the pattern is the same either way up.
      const int u = 2 * x - (kCardWidth - 1);
      const int v = 2 * y - (kCardHeight - 1);
      const int a = ((u + v) % 16 + 16) % 16;
      const int b = ((u - v) % 16 + 16) % 16;
      if (onEdge || onRim)
        c = rim;
      else if (inside && ((a == 1 && b == 1) || (a == 1 && b == 9)))
        c = knot;
      else if (inside && (a <= 1 || b <= 1))
        c = lattice;
      card.setPixel(dx, dy, c);
    }
  KeepInkColoursFree(card);
  return card;
}

}  // namespace
}  // namespace cardset

bool WriteCardSet(const QString& dir, QString* error) {
  using namespace cardset;
  auto fail = [error](const QString& message) {
    if (error) *error = message;
    return false;
  };

  if (!QGuiApplication::instance()) return fail(QStringLiteral("card drawing needs a QGuiApplication"));

  const QString setDir = QDir(dir).filePath(QStringLiteral("set"));
  if (!QDir().mkpath(setDir)) return fail(QStringLiteral("%1: cannot create folder").arg(setDir));

  const Scale one(1.0);
  const Glyphs glyphs = MakeGlyphs(one);
  for (int rank = 1; rank <= 13; ++rank)
    if (glyphs.rank[static_cast<std::size_t>(rank)].empty())
      return fail(QStringLiteral("no usable font: the card index \"%1\" draws nothing").arg(RankText(rank)));

  QString writeError;
  for (Suit suit : kSuits)
    for (int rank = 1; rank <= 13; ++rank) {
      const QString name = QStringLiteral("%1%2.bmp").arg(LetterOf(suit)).arg(rank);
      if (!WriteBmp24(RenderFace(glyphs, suit, rank, one), QDir(setDir).filePath(name), &writeError))
        return fail(writeError);
    }
  if (!WriteBmp24(RenderBack(one), QDir(setDir).filePath(QStringLiteral("back.bmp")), &writeError))
    return fail(writeError);
  return true;
}

QImage DrawCard(const QString& fileName, double scale) {
  using namespace cardset;
  if (!QGuiApplication::instance() || !(scale > 0.0) || scale > 64.0) return {};
  const Scale sc(scale);
  if (fileName == QStringLiteral("back.bmp")) return RenderBack(sc);
  // The glyphs of the stored size and of the last other size asked for: a table asks for one size at a time, and
  // the stored size comes in between (a picture at its own size made again, or compared with its file), which must
  // not cost the glyphs of the table's size.
  static std::array<std::unique_ptr<std::pair<double, Glyphs>>, 2> glyphs;
  for (Suit suit : kSuits)
    for (int rank = 1; rank <= 13; ++rank) {
      if (fileName != QStringLiteral("%1%2.bmp").arg(LetterOf(suit)).arg(rank)) continue;
      std::unique_ptr<std::pair<double, Glyphs>>& slot = glyphs[scale == 1.0 ? 0 : 1];
      if (!slot || slot->first != scale) slot = std::make_unique<std::pair<double, Glyphs>>(scale, MakeGlyphs(sc));
      return RenderFace(slot->second, suit, rank, sc);
    }
  return {};
}
