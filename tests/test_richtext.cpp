// Tests for Windows-1252 conversion, the RTF reader, the text document that shows it and the text windows.
#include "dialogs/BuiltinTexts.h"
#include "dialogs/TextWindow.h"
#include "platform/Cp1252.h"
#include "platform/RichTextDocument.h"

#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vcl {
// Follows a text from its bytes to the window: Windows-1252, RTF or plain input becomes a
// RichDocument of paragraphs and formatted runs, which is written into a QTextDocument and held by
// a TTextWindow. Small helpers reduce each stage to something comparable: Flatten keeps the text
// alone, Fragments reads text and format back out of Qt, and Written gives the fragments a window
// should hold. Tests that need files share a fixture with a directory of its own, removed
// afterwards. The PrintTo overloads let a failed comparison show runs and fragments readably;
// gtest finds them only in the namespace of the type they print.
void PrintTo(const RichRun& run, std::ostream* os) {
  *os << '"' << run.text << '"' << (run.bold ? " b" : "") << (run.italic ? " i" : "") << (run.underline ? " u" : "")
      << " fs" << run.fontSizeHalfPoints;
}
}  // namespace vcl

namespace {

using vcl::RichDocument;
using vcl::RichRun;

namespace fs = std::filesystem;

// A size of 0 means that the run sets none, which is also what the reader reports for text without
// \fs or after \plain. Inside this function the parameter hides the namespace alias fs.
RichRun MakeRun(std::string text, bool bold = false, bool italic = false, bool underline = false, int fs = 0) {
  return RichRun{std::move(text), bold, italic, underline, fs};
}

// All text of a document, paragraphs separated by '|', formatting dropped.
std::string Flatten(const RichDocument& document) {
  // The bar goes between paragraphs, so an empty one shows as two bars in a row. A document
  // without paragraphs and one with a single empty paragraph both give "", and tests that care
  // must check the count as well.
  std::string out;
  for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
    if (i > 0) out += '|';
    for (const RichRun& run : document.paragraphs[i].runs) out += run.text;
  }
  return out;
}

// The space after \deff0 ends that control word and is no text, so a leading space in the body is
// kept as text.
std::optional<RichDocument> Parse(const std::string& body) {
  return vcl::ParseRtf("{\\rtf1\\ansi\\ansicpg1252\\deff0 " + body + "}");
}

// ---- Windows-1252 ----

TEST(Cp1252, GermanTextAndEuroRoundTrip) {
  const std::string utf8 = "Größe: 5 € für Äpfel, Öl, Übel – „ja“";
  // The literal is split because a hex escape takes every hex digit that follows: "\xDF" and "e"
  // in one piece would be read as the single escape \xDFe.
  const std::string bytes =
      "Gr\xF6\xDF"
      "e: 5 \x80 f\xFC"
      "r \xC4pfel, \xD6l, \xDC"
      "bel \x96 \x84ja\x93";
  EXPECT_EQ(vcl::Utf8ToCp1252(utf8), bytes);
  EXPECT_EQ(vcl::Cp1252ToUtf8(bytes), utf8);
}

TEST(Cp1252, EveryDefinedByteRoundTrips) {
  std::string all;
  // These five bytes have no character in the code page, which leaves 251 to convert, the zero
  // byte among them.
  for (int b = 0; b < 256; ++b)
    if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all.push_back(static_cast<char>(b));
  const std::string utf8 = vcl::Cp1252ToUtf8(all);
  // Checked apart from the round trip, so that a byte decoded to U+FFFD is reported as a decoding
  // failure.
  EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(vcl::Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, UndefinedCodesDecodeToReplacementCharacter) {
  // Each undefined byte gives its own U+FFFD (EF BF BD in UTF-8); neighbours are not merged into
  // one.
  EXPECT_EQ(vcl::Cp1252ToUtf8("a\x81\x8D\x8F\x90\x9D"
                              "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
}

TEST(Cp1252, UnencodableAndInvalidInputBecomesQuestionMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"a中b", "a?b"},               // no Windows-1252 code
      {"x😀y", "x?y"},                // four-byte sequence, one character
      {"\xEF\xBF\xBD", "?"},         // U+FFFD itself
      {"\xC2\x81", "?"},             // C1 control: its byte means something else in 1252
      {"a\xC3", "a?"},               // truncated at end
      {"\xC3(", "?("},               // bad continuation is not swallowed
      {"\xE2\x82z", "?z"},           // truncated three-byte sequence
      {"\xC0\xAF", "??"},            // overlong form
      {"\xE0\x9F\xBF", "???"},       // overlong three-byte form of U+07FF
      {"\xE0\xA0\x80", "?"},         // U+0800, the first real three-byte character
      {"\xF0\x8F\xBF\xBF", "????"},  // overlong four-byte form of U+FFFF
      {"\xF0\x90\x80\x80", "?"},     // U+10000, the first real four-byte character
      {"\xED\xA0\x80", "???"},       // encoded surrogate
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\xFF\xFE", "??"},
      {"\x80", "?"},  // stray continuation byte
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(vcl::Utf8ToCp1252(in), expected) << "input: " << in;
}

// ---- RTF ----

TEST(Rtf, CharacterFormattingRuns) {
  const auto doc = Parse(
      "normal \\b fett\\b0  \\i kursiv\\i0  \\ul unter\\ulnone  \\ul x\\ul0 "
      "\\b\\i\\fs32 beides\\plain ende");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->paragraphs.size(), 1u);
  const std::vector<RichRun> expected = {
      MakeRun("normal "),
      MakeRun("fett", true),
      MakeRun(" "),
      MakeRun("kursiv", false, true),
      MakeRun(" "),
      MakeRun("unter", false, false, true),
      MakeRun(" "),
      MakeRun("x", false, false, true),
      MakeRun("beides", true, true, false, 32),
      MakeRun("ende"),
  };
  EXPECT_EQ(doc->paragraphs[0].runs, expected);
}

// A group starts with the format around it and gives it back at its brace: "c" is bold and italic,
// "d" is bold again, "e" is plain.
TEST(Rtf, GroupsScopeFormatting) {
  const auto doc = Parse("a{\\b b{\\i c}d}e");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->paragraphs.size(), 1u);
  const std::vector<RichRun> expected = {MakeRun("a"), MakeRun("b", true), MakeRun("c", true, true), MakeRun("d", true),
                                         MakeRun("e")};
  EXPECT_EQ(doc->paragraphs[0].runs, expected);
}

TEST(Rtf, ControlWordDelimiters) {
  // An unknown word must vanish together with its number and delimiter, so that newer or foreign
  // control words leave no traces in the text.
  const std::pair<std::string, std::string> cases[] = {
      {"\\b x", "x"},    // the space belongs to the control word
      {"\\b  x", " x"},  // only one space does
      {"\\b;x", ";x"},   // any other character is text
      {"\\fs24 x", "x"},
      {"\\b0x", "x"},     // digits end at the first non-digit
      {"\\fs-4 x", "x"},  // negative parameter
      {"\\unknownword12 x", "x"},
  };
  for (const auto& [body, expected] : cases) {
    const auto doc = Parse(body);
    ASSERT_TRUE(doc) << body;
    EXPECT_EQ(Flatten(*doc), expected) << body;
  }
}

TEST(Rtf, EscapesAndSpecialCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"Gr\\'fc\\'dfe \\'80", "Grüße €"},
      {"\\'E4\\'c4", "äÄ"},
      {"\\'81", "\xEF\xBF\xBD"},
      {"\\u252?ber", "über"},
      {"\\u8364\\'80 x", "€ x"},  // an escape is one fallback character
      {"\\uc0\\u252 ber", "über"},
      {"\\uc2\\u8364 ab!", "€!"},
      {"\\uc2\\u8364\\'80\\'80!", "€!"},
      {"{\\uc0\\u252 a}\\u252?b", "üaüb"},  // \uc is scoped by the group
      {"{\\u252}x", "üx"},                  // the group end stops the skipping
      {"\\u-10179?\\u-8704?", "😀"},         // negative values, surrogate pair
      {"\\u-8704?", "\xEF\xBF\xBD"},        // lone low surrogate
      {"\\\\ \\{ \\}", "\\ { }"},
      {"a\\~b",
       "a\xC2\xA0"
       "b"},
      {"Silben\\-trennung", "Silbentrennung"},
      {"a\\_b",
       "a\xE2\x80\x91"
       "b"},
      {"a\\tab b", "a\tb"},
      {"\\ldblquote x\\rdblquote \\emdash", "“x”—"},
      {"a\r\nb", "ab"},  // raw line ends only wrap the source
  };
  for (const auto& [body, expected] : cases) {
    const auto doc = Parse(body);
    ASSERT_TRUE(doc) << body;
    EXPECT_EQ(Flatten(*doc), expected) << body;
  }
}

TEST(Rtf, ParagraphsAndLines) {
  const auto doc = Parse("\\pard eins\\par zwei\\line drei\\par\\par\\pard vier\\par\n");
  ASSERT_TRUE(doc);
  // \par closes a paragraph and opens none by itself, so four of them make four paragraphs with
  // nothing after the last. \line stays inside its paragraph as a newline.
  EXPECT_EQ(Flatten(*doc), "eins|zwei\ndrei||vier");
  ASSERT_EQ(doc->paragraphs.size(), 4u);
  EXPECT_TRUE(doc->paragraphs[2].runs.empty());
}

TEST(Rtf, NonTextDestinationsAreSkipped) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0"
      "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1 Ar\\'efal;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}}"
      "{\\*\\generator Writer 1.0;}"
      "{\\info{\\title Titel}{\\author Jemand}}"
      "{\\*\\unknowndest {\\b versteckt}}"
      "{\\header Kopfzeile\\par}{\\footer Fu\\'dfzeile\\par}"
      "\\pard Text{\\pict\\wmetafile8 0a0b\\bin4 }{\\ 0c}"
      "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}}\\par}";
  const auto doc = vcl::ParseRtf(rtf);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Flatten(*doc), "TextLink");
}

TEST(Rtf, BrokenInputIsRejected) {
  // The braces balance, so only their depth can be the reason for rejecting that input.
  const std::string deep(101, '{');
  const std::string deepEnd(101, '}');
  const std::string cases[] = {
      "",
      "{",
      "Hallo",
      "{\\rtf1 Hallo",        // unclosed
      "{\\rtf1 {Hallo}",      // unclosed inner group
      "{\\rtf1 Hallo}}",      // one brace too many
      "{\\rtf1 Hallo} Rest",  // text after the end
      "{\\rtf1 \\'e}",        // not a hex escape
      "{\\rtf1 \\'e",         // truncated escape
      "{\\rtf1 \\'",
      "{\\rtf1 \\",
      "{\\rtf1 \\bin50 xx}",  // binary data past the end
      "{\\rtf1 " + deep + deepEnd,
      " {\\rtf1 x}",  // header must come first
      "{\\rtf",
  };
  // The reader gives a whole document or none: even where "Hallo" was already read, an error
  // leaves no partial text.
  for (const std::string& input : cases) EXPECT_FALSE(vcl::ParseRtf(input)) << input;
}

TEST(Rtf, NestingIsAcceptedUpToTheLimitAndNoFurther) {
  // The document group counts, so 99 more groups reach the limit of 100.
  const auto doc = vcl::ParseRtf("{\\rtf1 " + std::string(99, '{') + "x" + std::string(100, '}'));
  ASSERT_TRUE(doc);
  EXPECT_EQ(Flatten(*doc), "x");
  // One group more is one past the limit.
  EXPECT_FALSE(vcl::ParseRtf("{\\rtf1 " + std::string(100, '{') + "x" + std::string(101, '}')));
  // The explicit length keeps the zero byte, at which a plain C string would end: nine characters
  // of RTF plus three of padding make 12. Only such padding may follow the last brace, as " Rest"
  // is refused above.
  EXPECT_TRUE(vcl::ParseRtf(std::string("{\\rtf1 x}\0\r\n", 12)));  // padding after the end
}

TEST(Rtf, EveryTruncationIsRejectedSafely) {
  // The sample holds the constructs that read ahead or count: a hex escape, a Unicode escape with
  // one fallback and with two, and binary data whose three bytes are "{}x". The cuts thus fall
  // inside each of them.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\b Gr\\'fc\\'df{\\i e}\\u8364?"
      "\\uc2\\u8364\\'80\\'80\\bin3 {}x\\par}";
  // The full text must parse first, or the loop would pass for a sample that is broken anyway. Its
  // last byte closes the outer group, so every shorter prefix is incomplete.
  ASSERT_TRUE(vcl::ParseRtf(rtf));
  for (std::size_t length = 0; length < rtf.size(); ++length)
    EXPECT_FALSE(vcl::ParseRtf(std::string_view(rtf).substr(0, length))) << length;
}

// ---- plain text and HTML ----

TEST(PlainText, OneParagraphPerLine) {
  // \n, \r\n and a lone \r each end one line, and a line end at the very end opens no further
  // paragraph.
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb", "a|b"}, {"a\r\nb", "a|b"}, {"a\rb", "a|b"}, {"a\n\nb", "a||b"}, {"a\r\n\r\nb", "a||b"},
      {"a\n", "a"},    {"\n", ""},        {"", ""},        {"\tx", "\tx"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(Flatten(vcl::PlainTextDocument(in)), expected) << in;
  // Flatten cannot tell no paragraph from one empty paragraph, so the counts are checked directly.
  EXPECT_EQ(vcl::PlainTextDocument("a\n\nb").paragraphs.size(), 3u);
  EXPECT_TRUE(vcl::PlainTextDocument("").paragraphs.empty());
}

// One entry per stretch of text of one format: its text (a line separator shown as '|') and its format.
struct Fragment {
  std::string text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  // 0 where the format carries no size; Qt's intProperty returns 0 for a property that is not set.
  int pixelSize = 0;

  // Compares every field, so an expected value that lists only the text also demands that no
  // format is set.
  bool operator==(const Fragment&) const = default;
};

void PrintTo(const Fragment& f, std::ostream* os) {
  *os << '"' << f.text << '"' << (f.bold ? " b" : "") << (f.italic ? " i" : "") << (f.underline ? " u" : "") << " px"
      << f.pixelSize;
}

std::vector<Fragment> Fragments(const QTextDocument& document) {
  std::vector<Fragment> out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // Qt keeps neighbouring characters of equal format in one fragment, so a fragment can span
    // several runs or paragraphs as long as they share a block and a format.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      out.push_back({fragment.text().replace(QChar::LineSeparator, u'|').toStdString(), f.fontWeight() == QFont::Bold,
                     f.fontItalic(), f.fontUnderline(), f.intProperty(QTextFormat::FontPixelSize)});
    }
  }
  return out;
}

TEST(TextDocument, FormatsAreCharFormatsAndMarkupIsText) {
  RichDocument doc;
  doc.paragraphs.push_back({{MakeRun("<a & \"b\">"), MakeRun("fett", true), MakeRun("gross", false, true, true, 24)}});
  doc.paragraphs.push_back({});
  doc.paragraphs.push_back({{MakeRun("<b>eins\nzwei</b>")}});
  QTextDocument document;
  vcl::WriteTextDocument(doc, document);

  // The angle brackets, the ampersand and the quotes must come back as typed; read as HTML, they
  // would vanish or change the format.
  EXPECT_EQ(document.toPlainText().toStdString(), "<a & \"b\">fettgross\n\n<b>eins\nzwei</b>");
  // 24 half points = 12 pt = 16 px. A paragraph's end takes the format of its last text, so it adds no height.
  const std::vector<Fragment> expected = {
      {"<a & \"b\">"},
      {"fett", true},
      {"gross|", false, true, true, 16},
      {"|<b>eins|zwei</b>"},
  };
  // The bar after "gross" ends the first paragraph in that run's format. The next bar ends the
  // empty paragraph, which has no format, so it merges with the plain text behind it; the bar
  // between "eins" and "zwei" is the newline inside the run.
  EXPECT_EQ(Fragments(document), expected);
}

TEST(TextDocument, ParagraphsLinesAndTabsSurvive) {
  const std::string longLine(100, 'x');
  struct Case {
    std::vector<std::string> paragraphs;
    std::string shown;
  };
  const Case cases[] = {
      {{"eins", "", "zwei\tdrei", "", ""}, "eins\n\nzwei\tdrei\n\n"},
      {{longLine, "kurz", longLine, longLine, "", "a\nb"},
       longLine + "\nkurz\n" + longLine + "\n" + longLine + "\n\na\nb"},
      {{"", "", longLine}, "\n\n" + longLine},
      // Qt's paragraph separator and frame marks inside a text are characters, not structure
      {{"a\u2029b\uFDD0c\uFDD1"}, "a\nb\uFFFDc\uFFFD"},
  };
  for (const Case& c : cases) {
    RichDocument doc;
    for (const std::string& text : c.paragraphs) {
      doc.paragraphs.push_back({});
      // An empty paragraph gets no run at all, the same shape the RTF reader produces for two \par
      // in a row.
      if (!text.empty()) doc.paragraphs.back().runs.push_back(MakeRun(text));
    }
    QTextDocument document;
    vcl::WriteTextDocument(doc, document);
    EXPECT_EQ(document.toPlainText().toStdString(), c.shown) << c.shown;
    // A text must not be able to open a frame, so the root frame has to stay without children.
    EXPECT_EQ(document.rootFrame()->childFrames().size(), 0) << c.shown;
  }
}

// ---- files ----

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes that run side by side out of each
    // other's directory.
    dir_ = fs::temp_directory_path() / ("tarmelune-richtext-" + std::to_string(::getpid()) + "-" + info->name());
    // Leftovers under the same name must go first, since several tests depend on a file being
    // absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode keeps \r\n and the high bytes as given. The unnamed stream closes at the end of
    // the statement, so the bytes are written before the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

using LoadRichTextFileTest = TempDir;

TEST_F(LoadRichTextFileTest, ReadsRtfAndWindows1252Text) {
  const auto rtf = vcl::LoadRichTextFile(Write("a.rtf", "{\\rtf1 {\\b Titel}\\par K\\'e4se\\par}"));
  ASSERT_TRUE(rtf);
  EXPECT_EQ(Flatten(*rtf), "Titel|Käse");
  EXPECT_TRUE(rtf->paragraphs[0].runs[0].bold);

  // The high bytes are Windows-1252, not UTF-8: E4 is "ä" and 80 is the euro sign.
  const auto text = vcl::LoadRichTextFile(Write("a.txt", "K\xE4se \x80\r\nzweite Zeile\r\n"));
  ASSERT_TRUE(text);
  EXPECT_EQ(Flatten(*text), "Käse €|zweite Zeile");
}

TEST_F(LoadRichTextFileTest, UnreadableFilesGiveNothing) {
  EXPECT_FALSE(vcl::LoadRichTextFile((dir_ / "fehlt.rtf").string()));
  // A directory is a path that exists but holds no text, so it must fail like a missing file.
  EXPECT_FALSE(vcl::LoadRichTextFile(dir_.string()));
  // Broken RTF is refused as a whole; it does not fall back to showing its source as plain text.
  EXPECT_FALSE(vcl::LoadRichTextFile(Write("kaputt.rtf", "{\\rtf1 {\\b offen}")));
}

TEST_F(LoadRichTextFileTest, SizeLimit) {
  // The limit itself is still allowed; a single byte more gives nothing.
  const std::string atLimit(vcl::kMaxRichTextFileBytes, 'x');
  EXPECT_TRUE(vcl::LoadRichTextFile(Write("grenze.txt", atLimit)));
  EXPECT_FALSE(vcl::LoadRichTextFile(Write("gross.txt", atLimit + "x")));
}

TEST_F(LoadRichTextFileTest, ManyLineEndsMakeADocumentOfFewBlocks) {
  constexpr int kLines = 100000;
  std::string pars;
  // No delimiter is needed, because the next backslash or the closing brace ends each control
  // word.
  for (int i = 0; i < kLines; ++i) pars += "\\par";
  struct Case {
    const char* name;
    std::string bytes;
    int paragraphs;
  };
  const Case cases[] = {
      {"leer.txt", std::string(kLines, '\n'), kLines},
      {"leer2.txt", std::string(2 * kLines, '\r'), 2 * kLines},
      {"leer.rtf", "{\\rtf1 " + pars + "}", kLines},
  };
  for (const Case& c : cases) {
    QTextDocument document;
    ASSERT_TRUE(vcl::LoadTextDocument(Write(c.name, c.bytes), document)) << c.name;
    EXPECT_EQ(document.characterCount(), c.paragraphs) << c.name;  // each paragraph ends in one character
    // Paragraphs share blocks, parted by line separators. 100000 empty ones may take at most 3125
    // blocks, so a file of bare line ends cannot fill the document with them.
    EXPECT_LE(document.blockCount(), c.paragraphs / 32) << c.name;
  }
}

// ---- text windows ----

using TextWindowTest = TempDir;

// Sends the expected text through the same writer the windows are compared against, so these tests
// do not depend on how paragraphs are spread over blocks.
std::vector<Fragment> Written(const RichDocument& doc) {
  QTextDocument document;
  vcl::WriteTextDocument(doc, document);
  return Fragments(document);
}

TEST_F(TextWindowTest, MissingOrBrokenFileKeepsBuiltinText) {
  const std::vector<Fragment> help = Written(BuiltinHelpText());
  const std::vector<Fragment> terms = Written(BuiltinTermsText());
  // The window is a temporary that lives until the end of this statement; Fragments returns
  // copies, so nothing refers to it afterwards.
  EXPECT_EQ(Fragments(MakeHelptext(dir_.string()).Content()), help);
  EXPECT_EQ(Fragments(MakeLizenztext(dir_.string()).Content()), terms);

  // The brace at the end closes only the bold group. The outer group stays open, so the file is
  // found but rejected.
  Write("tarmelunehilfe.rtf", "{\\rtf1 Hilfe{\\b aus der Datei\\par}");
  EXPECT_EQ(Fragments(MakeHelptext(dir_.string()).Content()), help);

  // The window starts with the terms and is given the help file, so either text taking the other's
  // place would be noticed. A failed load returns false and leaves the content as it was.
  TTextWindow window("T", 0, 0, 10, 10, 12, BuiltinTermsText());
  EXPECT_FALSE(window.LoadFromFile((dir_ / "tarmelunehilfe.rtf").string()));
  EXPECT_EQ(Fragments(window.Content()), terms);
}

TEST_F(TextWindowTest, ReadableFileReplacesBuiltinText) {
  // Both files must exist before the windows are made, because the Make functions read them while
  // building the window.
  Write("tarmelunehilfe.rtf", "{\\rtf1 Hilfe {\\b aus der Datei}\\par}");
  Write("lizenz.txt", "Lizenz f\xFCr alle\r\n");
  const TTextWindow help = MakeHelptext(dir_.string());
  const TTextWindow terms = MakeLizenztext(dir_.string());
  EXPECT_EQ(Fragments(help.Content()), (std::vector<Fragment>{{"Hilfe "}, {"aus der Datei", true}}));
  EXPECT_EQ(Fragments(terms.Content()), std::vector<Fragment>{{"Lizenz für alle"}});
  // The captions stay the same whichever text is shown; nothing in the files sets them.
  EXPECT_EQ(help.Caption, "Tarmelune Hilfe!");
  EXPECT_EQ(terms.Caption, "Tarmelune Lizenzbedingungen");
}

}  // namespace
