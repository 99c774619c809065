// German help and licence texts built into the program.
#include "dialogs/BuiltinTexts.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using vcl::RichDocument;
using vcl::RichParagraph;
using vcl::RichRun;

// Sizes are given in half points, so 32 stands for a 16 point title.
constexpr int kTitleHalfPoints = 32;

// Takes the text by value and moves it on, so a temporary from the caller is not copied here. Only
// the bold flag is set; the other attributes keep the defaults of RichRun, and a caller such as
// Title can still change them on the returned run.
RichRun Bold(std::string text) {
  RichRun run{std::move(text)};
  run.bold = true;
  return run;
}

RichRun Plain(std::string text) { return RichRun{std::move(text)}; }

// Collects a document paragraph by paragraph, in the order of the calls. The methods that add
// something return the builder itself, so a whole text can be written as one chain that ends
// before Build is called. One builder serves one document, because Build gives its content away.
class DocumentBuilder {
 public:
  // The size is set on the run, not on the paragraph, so it holds for the title's words only. No
  // blank paragraph is added on either side: what follows must bring its own distance.
  DocumentBuilder& Title(std::string text) {
    RichRun run = Bold(std::move(text));
    run.fontSizeHalfPoints = kTitleHalfPoints;
    return Add({run});
  }
  // Puts an empty paragraph in front of the heading, so the sections of a text need no Blank
  // between them. An extra Blank before a heading would double the gap.
  DocumentBuilder& Heading(std::string text) {
    Blank();
    return Add({Bold(std::move(text))});
  }
  // One call makes one paragraph. Long texts are passed as adjacent string literals, which are
  // joined without anything in between, so each piece has to carry the blank at its end or two
  // words run together.
  DocumentBuilder& Text(std::string text) { return Add({Plain(std::move(text))}); }
  // A menu entry or option name in bold, followed by its explanation.
  DocumentBuilder& Item(std::string name, std::string explanation) {
    // The colon and its blank belong to the plain run, so names are passed without them: "Info"
    // and "zeigt Angaben zum Programm." become "Info: zeigt Angaben zum Programm." with only the
    // first word bold.
    return Add({Bold(std::move(name)), Plain(": " + std::move(explanation))});
  }
  // The empty braces are an empty list of runs, which gives a paragraph without any text.
  DocumentBuilder& Blank() { return Add({}); }

  // Moves the document out instead of copying its paragraphs. Afterwards the builder's content
  // must not be relied on, so this has to be the last call on it.
  RichDocument Build() { return std::move(document_); }

 private:
  // The one place where the document grows. The elements of an initializer_list are const and live
  // only as long as the call, so the runs are copied into the paragraph here, even though the
  // helpers moved their strings.
  DocumentBuilder& Add(std::initializer_list<RichRun> runs) {
    document_.paragraphs.push_back(RichParagraph{runs});
    return *this;
  }

  RichDocument document_;
};

RichDocument MakeHelpText() {
  DocumentBuilder b;
  // The explicit Blank is needed because plain text follows the title, and Text adds no distance
  // of its own.
  b.Title("Tarmelune")
      .Blank()
      .Text("Tarmelune ist eine Patience mit zwei Kartenspielen, zusammen 104 Karten.")
      .Heading("Neues Spiel")
      .Text(
          "Bei einem neuen Spiel fragt das Programm nach einer Spielnummer von -32768 bis 32767. "
          "Dieselbe Nummer ergibt immer dieselbe Verteilung der Karten.")
      .Heading("Die Auslage")
      .Text(
          "50 Karten werden offen in zehn Spalten zu je fünf Reihen ausgelegt. Die übrigen "
          "54 Karten bilden den Talon oben rechts.")
      .Heading("Die Regeln")
      .Text(
          "Eine Karte darf auf eine Karte gelegt werden, die genau einen Rang höher ist; die "
          "Farbe spielt dabei keine Rolle.")
      .Text(
          "Eine Folge von einer Karte bis zum Ende ihrer Spalte darf nur dann als Ganzes "
          "bewegt werden, wenn sie Rang um Rang absteigt und alle ihre Karten dieselbe Farbe "
          "haben.")
      .Text("Eine leere Spalte nimmt jede Folge auf.")
      .Text("Ein Klick auf den Talon legt auf jede nicht leere Spalte eine Karte.")
      .Text(
          "Eine vollständige Familie vom König bis zum Ass in einer Farbe kommt auf die "
          "Ablage rechts: durch einen Doppelklick auf eine ihrer Karten, durch einen Klick auf "
          "die Ablage, während die Familie markiert ist, oder indem man sie dorthin zieht.")
      .Text("Liegen alle acht Familien auf der Ablage, ist das Spiel gewonnen.")
      .Heading("Karten bewegen")
      .Text(
          "Klicken Sie auf eine Karte: Sie wird zusammen mit den Karten bis zum Ende ihrer "
          "Spalte markiert (invertiert dargestellt). Klicken Sie dann auf eine Karte der "
          "Zielspalte oder auf deren leeren Platz. Ein zweiter Klick auf die markierte Karte "
          "hebt die Auswahl wieder auf.")
      .Text("Karten lassen sich auch mit der Maus auf die Zielspalte ziehen.")
      .Heading("Spielen mit der Tastatur")
      .Text(
          "Die Pfeiltasten links und rechts führen einen Rahmen über die zehn Spalten und den Talon, die "
          "Ziffern 1 bis 9 und 0 springen zu den Spalten 1 bis 10. In einer Spalte steht der Rahmen zuerst auf "
          "der letzten Karte; die Pfeiltasten nach oben und unten wählen eine andere Karte, die sich nehmen "
          "lässt.")
      .Text(
          "Eingabe oder Leertaste wirken wie ein Klick auf die Karte oder den Platz unter dem Rahmen: Folge "
          "markieren, markierte Folge ablegen, Karten vom Talon geben. Umschalt+Eingabe wirkt wie ein "
          "Doppelklick und legt eine vollständige Familie ab; Escape hebt die Auswahl auf. Ein Mausklick "
          "blendet den Rahmen aus.")
      .Text(
          "Bildschirmleser lesen den Tisch vor: die Spalten mit ihren Karten, den Talon, die Zahl der Züge und "
          "die Bemerkungszeile; die Karte unter dem Rahmen hat den Fokus.")
      .Heading("Menü Spiel")
      .Item("Mische", "beginnt ein neues Spiel.")
      .Item("Speichern (Strg+S)", "speichert das laufende Spiel.")
      .Item("Laden (Strg+L)", "lädt ein gespeichertes Spiel.")
      .Heading("Menü Zug")
      .Item("zurücknehmen (F1)", "nimmt den letzten Zug zurück.")
      .Item("wiederholen (Umschalt+F1)", "macht den zuletzt zurückgenommenen Zug noch einmal.")
      .Item("Lösungsweg in File speichern", "schreibt die Züge des Spiels in eine Datei.")
      .Item("Tipp (F2)", "zeigt den nächsten Schritt eines Weges, der das Spiel gewinnt.")
      .Item("Lösung vorspielen (F3)",
            "spielt das Spiel zu Ende; ein so beendetes Spiel zählt weder als gewonnen noch als verloren.")
      .Heading("Menü Optionen")
      .Item("erweiterte Züge",
            "Folgen aus Karten verschiedener Farben werden in einem Zug "
            "bewegt; passende Spalten und eine leere Spalte dienen dabei als "
            "Zwischenplätze.")
      .Item("auch auf Leerplätze nachlegen",
            "ein Klick auf den Talon legt auch auf leere "
            "Spalten eine Karte.")
      .Item("beim Beenden speichern",
            "das laufende Spiel wird beim Beenden gespeichert und beim "
            "nächsten Start fortgesetzt. Ohne diese Option zählt ein "
            "nicht beendetes Spiel als verloren.")
      .Item("enge Auslage", "die Karten werden enger ausgelegt.")
      .Item("nach Namen fragen", "bei einem Rekord wird nach dem Namen des Spielers gefragt.")
      .Item("Gewinnbarkeit anzeigen",
            "unter den abgelegten Familien steht nach jedem Zug, ob das Spiel noch zu gewinnen ist: "
            "\"gewinnbar\", wenn ein Weg zum Gewinn bekannt ist, \"nicht mehr gewinnbar\", wenn bewiesen ist, "
            "dass keiner mehr bleibt, und nichts, solange die Prüfung läuft oder sie nichts entscheiden konnte. "
            "Verliert ein Zug das Spiel, sagt die Bemerkungszeile es sofort; F1 nimmt ihn zurück. Beim Mischen "
            "zeigt das Fenster der Spielnummer, ob das Spiel dieser Nummer zu gewinnen ist (ohne erweiterte Züge "
            "und ohne Nachlegen auf Leerplätze).")
      .Item("Tisch ans Fenster anpassen", "der Tisch wird so groß gezeichnet, wie das Fenster Platz hat.")
      .Item("Statistik",
            "zeigt die Statistik der Spiele mit den Rekorden: den 10 kürzesten und "
            "den 5 längsten gewonnenen Spielen.")
      .Heading("Menü Hilfe")
      .Item("Hilfe", "zeigt diesen Text.")
      .Item("Info", "zeigt Angaben zum Programm.")
      .Item("Lizenz", "zeigt die Lizenzbedingungen.")
      .Heading("Ende")
      .Text("Beendet das Programm.");
  return b.Build();
}

// Here the title is followed directly by a heading, whose own empty paragraph makes the gap, so no
// Blank is called.
RichDocument MakeTermsText() {
  DocumentBuilder b;
  b.Title("Tarmelune Lizenzbedingungen")
      .Heading("Freie Software")
      .Text(
          "Tarmelune ist freie Software: Sie können es unter den Bedingungen der GNU General Public License, "
          "wie von der Free Software Foundation veröffentlicht, weitergeben und/oder verändern, entweder nach "
          "Version 3 der Lizenz oder (nach Ihrer Wahl) jeder späteren Version.")
      .Heading("Keine Gewährleistung")
      .Text(
          "Tarmelune wird in der Hoffnung verbreitet, dass es nützlich ist, aber OHNE JEDE GEWÄHRLEISTUNG, "
          "sogar ohne die stillschweigende Gewährleistung der MARKTREIFE oder der EIGNUNG FÜR EINEN BESTIMMTEN "
          "ZWECK. Einzelheiten stehen in der GNU General Public License.")
      .Heading("Der Lizenztext")
      .Text(
          "Eine Kopie der GNU General Public License liegt dem Programm bei (die Datei LICENSE, auf Debian "
          "/usr/share/common-licenses/GPL-3). Falls nicht, siehe https://www.gnu.org/licenses/.");
  return b.Build();
}

}  // namespace

// The text is built on the first call and kept until the program ends, so later calls cost nothing
// and the reference stays valid between them. The language makes this initialisation happen once
// even when several threads arrive together. Callers share one const document; whoever wants to
// alter it needs a copy.
const vcl::RichDocument& BuiltinHelpText() {
  static const RichDocument text = MakeHelpText();
  return text;
}

// Has a static of its own, so asking for the help text does not build the licence text, nor the
// other way round.
const vcl::RichDocument& BuiltinTermsText() {
  static const RichDocument text = MakeTermsText();
  return text;
}
