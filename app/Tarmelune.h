// The main window as a model: its controls, menu and start sequence, the option handlers and the remark line.
#pragma once

#include "engine/Accessible.h"
#include "engine/Cursor.h"
#include "engine/Game.h"
#include "engine/Glide.h"
#include "engine/Hint.h"
#include "engine/Outlook.h"
#include "table/Card.h"
#include "table/Geometry.h"
#include "table/Table.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TTarmelune : public vcl::TForm {
 public:
  TTarmelune(IWindows& windows, IClock& clock, ISound& sound, vcl::ITimerBackend* timerBackend = nullptr);
  ~TTarmelune() override;

  // Controls, in the order of the layout.
  vcl::TLabel* Platz1 = nullptr;
  vcl::TLabel* Bemerkung = nullptr;
  vcl::TLabel* Stapelzahl = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TLabel* Fertigbereich = nullptr;
  vcl::TImage* Image1 = nullptr;
  vcl::TLabel* Zugzahllabel = nullptr;
  vcl::TLabel* Gewinnbarkeit = nullptr;  // shows only with "&Gewinnbarkeit anzeigen" ticked
  vcl::TPanel* Info = nullptr;
  vcl::TLabel* InfoLabel1 = nullptr;
  vcl::TLabel* InfoLabel2 = nullptr;
  vcl::TMemo* InfoMemo1 = nullptr;
  vcl::TButton* InfoBtn = nullptr;
  vcl::TTimer Timer1;
  vcl::TTimer PlayTimer;  // one step of a line played out each time it runs

  // The menu.
  vcl::TMenuItem MainMenu1;
  vcl::TMenuItem *Mische2, *Mische1, *Speichern1, *Laden1;
  vcl::TMenuItem *Zug1, *zurcknehmen1, *wiederholen1, *LsungsweginFilespeichern1, *Tipp1, *Lsungvorspielen1;
  vcl::TMenuItem *Option1, *erweitert, *auchaufLeer, *beimBeendenspeichern1, *engeAuslage1, *nachnamenfragen,
      *anpassen1, *gleiten1, *N1, *Statistik1;
  vcl::TMenuItem* Gewinnbar1 = nullptr;  // "&Gewinnbarkeit anzeigen"
  vcl::TMenuItem *Hilfe2, *Hilfe1, *Info1, *Lizenz1;
  vcl::TMenuItem *Ende2, *Ende1;

  Geometry Geo{*this};
  Table Tab{Geo};
  std::array<vcl::TLabel*, 11>& Places = places_;
  std::array<TCard*, 106>& Cards = Tab.Cards;
  TCard* Kartenstapel = nullptr;
  std::unique_ptr<Game> TheGame;  // made by FormCreate

  void FormCreate();
  // What the start found and the player should be told once the window is up.
  std::vector<std::string> StartNotes;

  // Who closes the window: the player, or the program is asked to end by a signal or the desktop session.
  enum class CloseBy { Player, Outside };
  // The window closes, for whatever reason: the save at the end runs the first time only. When it fails, the
  // player may try again; asked from outside, the program says so on the standard error output.
  void FormClose(CloseBy by = CloseBy::Player);

  // The handlers of the table's controls and of the menu, each handing the event to the game's action
  // (app/Handlers.cpp).
  void Card1MouseDown(vcl::TControl* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void Card1DblClick(vcl::TControl* Sender);
  void Card1EndDrag(vcl::TControl* Sender, vcl::TControl* Target, int X, int Y);
  void Platz1Click(vcl::TControl* Sender);
  void KartenstapelClick(vcl::TControl* Sender);
  void FertigbereichClick(vcl::TControl* Sender);
  void FormDragOver(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y, vcl::TDragState State, bool& Accept);
  void Platz1DragOver(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y, vcl::TDragState State, bool& Accept);
  void Card1DragOver(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y, vcl::TDragState State, bool& Accept);
  void KartenstapelDragOver(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y, vcl::TDragState State,
                            bool& Accept);
  void BemerkungDragOver(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y, vcl::TDragState State,
                         bool& Accept);
  void FertigbereichDragOver(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y, vcl::TDragState State,
                             bool& Accept);
  void Card1DragDrop(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y);
  void Platz1DragDrop(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y);
  void FertigbereichDragDrop(vcl::TControl* Sender, vcl::TControl* Source, int X, int Y);
  void Mische1Click(vcl::TControl* Sender);
  void Speichern1Click(vcl::TControl* Sender);
  void Laden1Click(vcl::TControl* Sender);
  void zurcknehmen1Click(vcl::TControl* Sender);
  void wiederholen1Click(vcl::TControl* Sender);
  void LsungsweginFilespeichern1Click(vcl::TControl* Sender);
  void erweitertClick(vcl::TControl* Sender);
  void auchaufLeerClick(vcl::TControl* Sender);
  void beimBeendenspeichern1Click(vcl::TControl* Sender);
  void engeAuslage1Click(vcl::TControl* Sender);
  void nachnamenfragenClick(vcl::TControl* Sender);
  void Statistik1Click(vcl::TControl* Sender);

  // Handlers of the main window.
  void Remark(const std::string& text, RemarkSound sound);
  // A press, a key or a menu choice: the words of a hint, which stay until then, go.
  void InputArrived();
  // An input, on its way to the table, stops the solver's search or its playing out: the words the stop shows
  // (that the game no longer counts) outlast that very input and go with the next one, once InputHandled says
  // that the stopping input is through.
  void StopHintsForInput();
  void InputHandled() { wordsOutlastInput_ = false; }
  void Timer1Timer(vcl::TControl* Sender);
  void anpassen1Click(vcl::TControl* Sender);
  void gleiten1Click(vcl::TControl* Sender);
  void Hilfe1Click(vcl::TControl* Sender);
  void Lizenz1Click(vcl::TControl* Sender);
  void Info1Click(vcl::TControl* Sender);
  void InfoBtnClick(vcl::TControl* Sender);
  void StapelzahlClick(vcl::TControl* Sender);
  void Ende(vcl::TControl* Sender);

  // The solver's help: the next step of a winning line, and the rest of the game played out. The menu and the
  // play timer forward to the service, which the game's start makes.
  void Tipp1Click(vcl::TControl* Sender);
  void Lsungvorspielen1Click(vcl::TControl* Sender);
  void PlayTimerTimer(vcl::TControl* Sender);
  std::unique_ptr<hint::Service> Hints;
  // Play by keyboard, and the table as screen readers read it.
  std::unique_ptr<Cursor> KeyCursor;
  std::unique_ptr<AccessibleTable> Reading;
  // Where the searches run; by default at once, in the calling thread.
  void SetSolverRunner(hint::Runner* runner);
  // Whether the table can still be won, told after every step while "&Gewinnbarkeit anzeigen" is ticked; its
  // searches run apart from the hint's, by default at once in the calling thread.
  std::unique_ptr<hint::Outlook> Outlook;
  void SetOutlookRunner(hint::Runner* runner);
  void Gewinnbar1Click(vcl::TControl* Sender);
  // Set by the window: the option was ticked or unticked, to be kept in the window's settings.
  std::function<void()> OutlookChanged;

  // Set by the window that shows this form; "&Ende" asks it to close.
  std::function<void()> CloseRequested;
  // Set by the window: the table fitted to the window was ticked or unticked. A matter of the window alone, kept
  // in its settings and never in the game file.
  std::function<void()> FitChanged;
  // The same for the cards that glide to their places.
  std::function<void()> GlideChanged;

  static const char* const VersionText;
  static const char* const CreditLines[4];

 private:
  void BuildControls();
  void BuildMenu();
  // Gives the game its controls and services, once the start sequence has made them all.
  void MakeGame();

  IWindows& windows_;
  IClock& clock_;
  ISound& sound_;
  std::array<vcl::TLabel*, 11> places_{};
  hint::InlineRunner inlineRunner_;
  hint::Runner* runner_ = &inlineRunner_;
  hint::InlineRunner outlookInlineRunner_;
  hint::Runner* outlookRunner_ = &outlookInlineRunner_;
  bool closed_ = false;
  bool wordsStay_ = false;
  bool wordsOutlastInput_ = false;
  // Where the cards were drawn before the change being made, while the cards glide.
  glide::Picture drawnBefore_{};
};
