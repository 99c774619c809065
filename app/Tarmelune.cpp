// The main window as a model: the controls at their designed places, the menu, the start sequence and the
// small handlers that tick the window's own option, open windows and keep the remark line.
#include "app/Tarmelune.h"

#include "store/SaveFile.h"

#include <cstdio>

const char* const TTarmelune::VersionText = "Version 1.0";
// BuildControls copies these into InfoMemo1, one line of the memo for each entry.
const char* const TTarmelune::CreditLines[4] = {
    "Idee und Regeln: klassische Patience",
    "Programm: das Tarmelune-Team",
    "Kartenbilder: eigener Kartensatz",
    "Viel Vergnügen beim Spielen!",
};

namespace {

// The bounds count from the owner, not from the window: InfoLabel1 at 0, 24 sits inside the panel
// Info, which itself lies at 200, 24.
template <class T>
T* Place(vcl::TContainer& owner, const char* name, int left, int top, int width, int height) {
  T* c = owner.Make<T>();
  c->Name = name;
  c->SetBounds(left, top, width, height);
  return c;
}

// Inside TTarmelune the member Font hides this function, which is why the calls there are written
// ::Font.
vcl::TFont Font(int height, uint32_t color = vcl::clBlack, bool bold = false) {
  vcl::TFont f;
  f.Height = height;
  f.Color = color;
  f.Bold = bold;
  return f;
}

// Event names of the freedesktop sound theme that come closest to the system sounds the game was made with.
const char* SoundFor(RemarkSound sound) {
  // Null means silence, and Remark then plays nothing. There is no default branch, so a compiler
  // can warn when a new RemarkSound has no case; the return after the switch only covers values
  // outside the enumeration.
  switch (sound) {
    case RemarkSound::None: return nullptr;
    case RemarkSound::Refusal: return "bell";                   // the default beep: refusals and errors
    case RemarkSound::Family: return "dialog-question";         // "SystemQuestion": a family was removed
    case RemarkSound::Deal: return "menu-click";                // "MenuCommand": a deal from the stock
    case RemarkSound::Won: return "desktop-login";              // "SystemStart": the game is won
    case RemarkSound::WindowOpens: return "window-maximized";   // "Maximize": a window opens
    case RemarkSound::WindowCloses: return "window-minimized";  // "Minimize": it closes
  }
  return nullptr;
}

using DragOverHandler = void (TTarmelune::*)(vcl::TControl*, vcl::TControl*, int, int, vcl::TDragState, bool&);
using DragDropHandler = void (TTarmelune::*)(vcl::TControl*, vcl::TControl*, int, int);

// Binds a member function to its form, so that it can be stored as a control's event. The form is
// held as a plain pointer and must outlive each event bound this way. The type of the handler
// picks between the two overloads.
vcl::TDragOverEvent Forward(TTarmelune* form, DragOverHandler handler) {
  return [form, handler](vcl::TControl* s, vcl::TControl* src, int x, int y, vcl::TDragState st, bool& accept) {
    (form->*handler)(s, src, x, y, st, accept);
  };
}

vcl::TDragDropEvent Forward(TTarmelune* form, DragDropHandler handler) {
  return [form, handler](vcl::TControl* s, vcl::TControl* src, int x, int y) { (form->*handler)(s, src, x, y); };
}

}  // namespace

// Builds only the controls and the menu. TheGame, Hints and Outlook stay empty until FormCreate
// runs, so handlers that use them must not be called before that. Timer backends and solver
// runners may be set in between, as Program does.
TTarmelune::TTarmelune(IWindows& windows, IClock& clock, ISound& sound, vcl::ITimerBackend* timerBackend)
    : windows_(windows), clock_(clock), sound_(sound) {
  Caption = "Tarmelune";
  ClientWidth = 800;
  ClientHeight = 552;
  Color = vcl::clGreen;
  Font = ::Font(13);
  // A remark stays for three seconds, until Timer1Timer clears it.
  Timer1.Interval = 3000;
  Timer1.SetBackend(timerBackend);
  Timer1.OnTimer = [this](vcl::TControl* s) { Timer1Timer(s); };
  // The pace of a solution being played out: each tick, 400 ms apart, goes to Hints through
  // PlayTimerTimer.
  PlayTimer.Interval = 400;
  PlayTimer.SetBackend(timerBackend);
  PlayTimer.OnTimer = [this](vcl::TControl* s) { PlayTimerTimer(s); };
  BuildControls();
  BuildMenu();
}

TTarmelune::~TTarmelune() {
  // Outlook was built on references to Hints and to the game, so it has to go before both of them.
  Outlook.reset();
  Hints.reset();  // a search still running is dropped before the game goes
  // The backends belong to the caller, so the timers let go of them here.
  Timer1.SetBackend(nullptr);
  PlayTimer.SetBackend(nullptr);
}

// Sets the designed positions and binds the events. The handlers look up TheGame only when they
// are called, so they can be bound here although the game does not exist yet.
void TTarmelune::BuildControls() {
  // Only the first place label is built here. FormCreate makes places 2 to 10 with the same
  // handlers and clears this caption.
  Platz1 = Place<vcl::TLabel>(*this, "Platz1", 51, 6, 59, 459);
  Platz1->AutoSize = false;
  Platz1->Caption = "Platz1";
  Platz1->Transparent = true;

  Bemerkung = Place<vcl::TLabel>(*this, "Bemerkung", 680, 336, 65, 41);
  Bemerkung->AutoSize = false;
  Bemerkung->WordWrap = true;
  Bemerkung->Transparent = true;
  Bemerkung->Font = ::Font(13, vcl::clWindowText);

  Stapelzahl = Place<vcl::TLabel>(*this, "Stapelzahl", 680, 6, 57, 16);
  Stapelzahl->Alignment = vcl::TAlignment::taCenter;
  Stapelzahl->AutoSize = false;
  Stapelzahl->Transparent = true;
  Stapelzahl->Font = ::Font(13);
  Stapelzahl->OnClick = [this](vcl::TControl* s) { StapelzahlClick(s); };

  Label2 = Place<vcl::TLabel>(*this, "Label2", 165, 178, 331, 48);
  Label2->Alignment = vcl::TAlignment::taCenter;
  Label2->AutoSize = true;
  Label2->Transparent = true;
  Label2->Font = ::Font(40, vcl::clRed, true);
  Label2->SetCaption("Tarmelune");

  Fertigbereich = Place<vcl::TLabel>(*this, "Fertigbereich", 680, 136, 73, 169);
  Fertigbereich->AutoSize = false;
  Fertigbereich->Transparent = true;

  Image1 = Place<vcl::TImage>(*this, "Image1", 456, 240, 64, 96);
  Image1->Visible = false;

  Zugzahllabel = Place<vcl::TLabel>(*this, "Zugzahllabel", 977, 48, 5, 24);
  Zugzahllabel->AutoSize = true;
  Zugzahllabel->Transparent = true;
  Zugzahllabel->Font = ::Font(19, vcl::clRed);

  Gewinnbarkeit = Place<vcl::TLabel>(*this, "Gewinnbarkeit", 896, 508, 79, 40);
  Gewinnbarkeit->AutoSize = false;
  Gewinnbarkeit->WordWrap = true;
  Gewinnbarkeit->Transparent = true;
  Gewinnbarkeit->Enabled = false;  // words only: a press there reaches the table below
  Gewinnbarkeit->Visible = false;
  Gewinnbarkeit->Font = ::Font(12, vcl::clWindowText);

  Info = Place<vcl::TPanel>(*this, "Info", 200, 24, 233, 225);
  Info->BorderWidth = 1;
  Info->Font = ::Font(13);
  InfoLabel1 = Place<vcl::TLabel>(*Info, "InfoLabel1", 0, 24, 226, 33);
  InfoLabel1->Caption = "Tarmelune";
  InfoLabel1->Alignment = vcl::TAlignment::taCenter;
  InfoLabel1->AutoSize = false;
  InfoLabel1->Transparent = true;
  InfoLabel1->Font = ::Font(23, vcl::clRed, true);
  InfoLabel2 = Place<vcl::TLabel>(*Info, "InfoLabel2", 0, 56, 226, 25);
  InfoLabel2->Alignment = vcl::TAlignment::taCenter;
  InfoLabel2->AutoSize = false;
  InfoLabel2->Color = vcl::clBtnFace;
  InfoLabel2->Font = ::Font(13);
  InfoMemo1 = Place<vcl::TMemo>(*Info, "InfoMemo1", 0, 104, 226, 81);
  InfoMemo1->Alignment = vcl::TAlignment::taCenter;
  InfoMemo1->Lines.assign(std::begin(CreditLines), std::end(CreditLines));
  InfoBtn = Place<vcl::TButton>(*Info, "InfoBtn", 88, 184, 75, 25);
  InfoBtn->Caption = "OK";
  InfoBtn->OkGlyph = true;
  // MainWindow::keyPressEvent passes Enter on to the default button, so Enter can close the panel
  // without the mouse.
  InfoBtn->Default = true;
  InfoBtn->ModalResult = vcl::TModalResult::mrOk;
  InfoBtn->OnClick = [this](vcl::TControl* s) { InfoBtnClick(s); };

  auto clickPlace = [this](vcl::TControl* s) { Platz1Click(s); };
  Platz1->OnClick = clickPlace;
  Fertigbereich->OnClick = [this](vcl::TControl* s) { FertigbereichClick(s); };

  // Drag and drop. FormCreate gives the other place labels the handlers of Platz1.
  OnDragOver = Forward(this, &TTarmelune::FormDragOver);
  Platz1->OnDragOver = Forward(this, &TTarmelune::Platz1DragOver);
  Platz1->OnDragDrop = Forward(this, &TTarmelune::Platz1DragDrop);
  Bemerkung->OnDragOver = Forward(this, &TTarmelune::BemerkungDragOver);
  Stapelzahl->OnDragOver = Forward(this, &TTarmelune::BemerkungDragOver);
  Fertigbereich->OnDragOver = Forward(this, &TTarmelune::FertigbereichDragOver);
  Fertigbereich->OnDragDrop = Forward(this, &TTarmelune::FertigbereichDragDrop);
}

void TTarmelune::BuildMenu() {
  // Despite its name this only binds a handler to an item. Ticks are flipped in the handlers
  // themselves, as in anpassen1Click, and Tipp1 or Hilfe1 have no tick at all.
  auto toggle = [](vcl::TMenuItem* item, void (TTarmelune::*handler)(vcl::TControl*), TTarmelune* self) {
    item->OnClick = [self, handler](vcl::TControl* s) { (self->*handler)(s); };
  };
  Mische2 = MainMenu1.Add("Mische2", "&Spiel");
  Mische1 = Mische2->Add("Mische1", "&Mische");
  Mische1->OnClick = [this](vcl::TControl* s) { Mische1Click(s); };
  Speichern1 = Mische2->Add("Speichern1", "&Speichern", "Ctrl+S");
  Laden1 = Mische2->Add("Laden1", "&Laden", "Ctrl+L");
  Speichern1->OnClick = [this](vcl::TControl* s) { Speichern1Click(s); };
  Laden1->OnClick = [this](vcl::TControl* s) { Laden1Click(s); };

  Zug1 = MainMenu1.Add("Zug1", "&Zug");
  zurcknehmen1 = Zug1->Add("zurcknehmen1", "&zurücknehmen", "F1");
  // The menu is built before FormCreate makes the game, so the condition must hold out without one
  // and then answers false.
  zurcknehmen1->EnabledWhen = [this] { return TheGame && TheGame->CanTakeBack(); };
  zurcknehmen1->OnClick = [this](vcl::TControl* s) { zurcknehmen1Click(s); };
  wiederholen1 = Zug1->Add("wiederholen1", "&wiederholen", "Shift+F1");
  wiederholen1->EnabledWhen = [this] { return TheGame && TheGame->CanRedo(); };
  wiederholen1->OnClick = [this](vcl::TControl* s) { wiederholen1Click(s); };
  LsungsweginFilespeichern1 = Zug1->Add("LsungsweginFilespeichern1", "&Lösungsweg in File speichern");
  LsungsweginFilespeichern1->OnClick = [this](vcl::TControl* s) { LsungsweginFilespeichern1Click(s); };
  LsungsweginFilespeichern1->Enabled = false;
  Tipp1 = Zug1->Add("Tipp1", "&Tipp", "F2");
  toggle(Tipp1, &TTarmelune::Tipp1Click, this);
  Lsungvorspielen1 = Zug1->Add("Lsungvorspielen1", "Lösung &vorspielen", "F3");
  toggle(Lsungvorspielen1, &TTarmelune::Lsungvorspielen1Click, this);

  Option1 = MainMenu1.Add("Option1", "&Optionen");
  erweitert = Option1->Add("erweitert", "&erweiterte Züge");
  erweitert->OnClick = [this](vcl::TControl* s) { erweitertClick(s); };
  auchaufLeer = Option1->Add("auchaufLeer", "&auch auf Leerplätze nachlegen");
  auchaufLeer->OnClick = [this](vcl::TControl* s) { auchaufLeerClick(s); };
  beimBeendenspeichern1 = Option1->Add("beimBeendenspeichern1", "&beim Beenden speichern");
  beimBeendenspeichern1->OnClick = [this](vcl::TControl* s) { beimBeendenspeichern1Click(s); };
  engeAuslage1 = Option1->Add("engeAuslage1", "e&nge Auslage");
  engeAuslage1->OnClick = [this](vcl::TControl* s) { engeAuslage1Click(s); };
  nachnamenfragen = Option1->Add("nachnamenfragen", "nach Namen fragen");
  nachnamenfragen->OnClick = [this](vcl::TControl* s) { nachnamenfragenClick(s); };
  Gewinnbar1 = Option1->Add("Gewinnbar1", "&Gewinnbarkeit anzeigen");
  toggle(Gewinnbar1, &TTarmelune::Gewinnbar1Click, this);
  Gewinnbar1->GroupIndex = 1;
  Gewinnbar1->Checkable = true;
  anpassen1 = Option1->Add("anpassen1", "Tisch ans Fenster an&passen");
  toggle(anpassen1, &TTarmelune::anpassen1Click, this);
  gleiten1 = Option1->Add("gleiten1", "&Karten gleiten lassen");
  toggle(gleiten1, &TTarmelune::gleiten1Click, this);
  // The dividing line is an ordinary entry with 42 hyphens as its caption, disabled so that it
  // cannot be chosen.
  N1 = Option1->Add("N1", std::string(42, '-'));
  N1->Enabled = false;
  Statistik1 = Option1->Add("Statistik1", "&Statistik");
  Statistik1->OnClick = [this](vcl::TControl* s) { Statistik1Click(s); };
  for (vcl::TMenuItem* item :
       {auchaufLeer, beimBeendenspeichern1, engeAuslage1, nachnamenfragen, anpassen1, gleiten1, N1, Statistik1})
    item->GroupIndex = 1;
  // MainWindow::Sync copies Checked only to checkable items, so an option left out here would
  // never show its tick. Gewinnbar1 is missing because it was made checkable above.
  for (vcl::TMenuItem* item :
       {erweitert, auchaufLeer, beimBeendenspeichern1, engeAuslage1, nachnamenfragen, anpassen1, gleiten1})
    item->Checkable = true;

  Hilfe2 = MainMenu1.Add("Hilfe2", "&Hilfe");
  Hilfe1 = Hilfe2->Add("Hilfe1", "&Hilfe");
  toggle(Hilfe1, &TTarmelune::Hilfe1Click, this);
  Info1 = Hilfe2->Add("Info1", "&Info");
  toggle(Info1, &TTarmelune::Info1Click, this);
  Lizenz1 = Hilfe2->Add("Lizenz1", "&Lizenz");
  toggle(Lizenz1, &TTarmelune::Lizenz1Click, this);

  Ende2 = MainMenu1.Add("Ende2", "&Ende");
  Ende1 = Ende2->Add("Ende1", "&Ende");
  toggle(Ende1, &TTarmelune::Ende, this);
}

// Hands the controls to the game and wires the helpers around it. It copies pointers, so
// FormCreate may call it only once the stock and all ten places exist; a control made later would
// reach the game as null.
void TTarmelune::MakeGame() {
  GameWindow ui;
  ui.Kartenstapel = Kartenstapel;
  ui.Stapelzahl = Stapelzahl;
  ui.Zugzahllabel = Zugzahllabel;
  ui.Gewinnbarkeit = Gewinnbarkeit;
  ui.Fertigbereich = Fertigbereich;
  ui.Bemerkung = Bemerkung;
  ui.Places = places_;
  ui.Form = this;
  ui.Label2 = Label2;
  ui.Image1 = Image1;
  ui.LsungsweginFilespeichern1 = LsungsweginFilespeichern1;
  ui.Statistik1 = Statistik1;
  ui.erweitert = erweitert;
  ui.auchaufLeer = auchaufLeer;
  ui.beimBeendenspeichern1 = beimBeendenspeichern1;
  ui.engeAuslage1 = engeAuslage1;
  ui.nachnamenfragen = nachnamenfragen;
  ui.Windows = &windows_;
  ui.Clock = &clock_;
  ui.Remark = [this](const std::string& text, RemarkSound sound) { Remark(text, sound); };
  // The order counts: Remark starts Timer1 and clears wordsStay_, so both have to be set the other
  // way after it. Done before, the words would vanish after three seconds like an ordinary remark.
  ui.Say = [this](const std::string& text) {
    Remark(text, RemarkSound::None);
    Timer1.SetEnabled(false);  // the words stay until the player does something
    wordsStay_ = true;
  };
  ui.Tell = [this] {
    if (TellNow) TellNow();
  };
  TheGame = std::make_unique<Game>(Tab, std::move(ui));
  // The cursor refers to the game and the reading to both, so they are made in this order.
  KeyCursor = std::make_unique<Cursor>(*TheGame);
  Reading = std::make_unique<AccessibleTable>(*TheGame, *KeyCursor, Info, Gewinnbarkeit);
  // Old words are cleared before the key acts. Done afterwards, InputArrived would wipe out the
  // words that this very key brought up.
  OnKeyDown = [this](vcl::TKey key, vcl::TShiftState shift) {
    InputArrived();
    return KeyCursor->Key(key, shift);
  };
  OnPointerPress = [this] {
    InputArrived();
    KeyCursor->Hide();
  };
  // The cursor settles first, so the frame handed out belongs to the position it has after the
  // change.
  CursorFrame = [this] {
    KeyCursor->Settle();
    return KeyCursor->Frame();
  };
  Accessible = Reading.get();
  // Notes where the cards are drawn before a change, as the starting points for glide::Plan in
  // Changed. Without gliding nothing needs to be noted.
  BeforeChange = [this] {
    if (gleiten1->Checked) drawnBefore_ = glide::DrawnNow(Tab);
  };
  Changed = [this] {
    Outlook->Update();  // first, so that the words of a losing step are told with the step
    // Taken even when the cards do not glide, because the spoken result is made from the same
    // list.
    std::vector<Change> changes = TheGame->TakeChanges();
    // The cards that a change moved glide there, but not while the pointer drags them.
    if (gleiten1->Checked && !Dragging() && !DragPending()) Glides = glide::Plan(changes, drawnBefore_, Tab);
    return SpokenResult(changes, Tab);
  };
  // Takes whichever runner is set by now. Program calls SetSolverRunner and SetOutlookRunner
  // before FormCreate; a later call passes the new runner on to the existing service.
  Hints = std::make_unique<hint::Service>(*TheGame, PlayTimer, runner_);
  Hints->Point = [this](int32_t place, int32_t row) { KeyCursor->ShowAt(place, row); };
  Outlook = std::make_unique<hint::Outlook>(*TheGame, *Hints, outlookRunner_);
  Outlook->Shown = [this] { Gewinnbarkeit->SetCaption(Outlook->Words()); };
  // A solution found by the outlook check is offered to the hints together with the position it
  // starts from, as the steps only fit that position.
  Outlook->Found = [this](const tarmelune::solver::Problem& from, const std::vector<core::Step>& line) {
    Hints->Offer(from, line);
  };
}

void TTarmelune::SetSolverRunner(hint::Runner* runner) {
  // Null selects the runner inside this object, so runner_ always points to something after this
  // call. Program's destructor uses that to detach its own runner before it goes.
  runner_ = runner ? runner : &inlineRunner_;
  if (Hints) Hints->SetRunner(runner_);
}

void TTarmelune::SetOutlookRunner(hint::Runner* runner) {
  // The outlook has a fallback runner of its own. A QtSolverRunner cancels its current search when
  // a new one starts, so with a shared runner a check of the outlook would cut off a hint.
  outlookRunner_ = runner ? runner : &outlookInlineRunner_;
  if (Outlook) Outlook->SetRunner(outlookRunner_);
}

// The second half of the start, run once after the constructor and before the window is built.
// Places and stock come first because MakeGame hands them over; the cards follow, then the title
// picture, which borrows from them, and at last the saved state. A picture that cannot be read
// ends the start with an exception.
void TTarmelune::FormCreate() {
  places_[1] = Platz1;
  for (int32_t i = 1; i <= 10; ++i) {
    if (i >= 2) {
      places_[i] = Make<vcl::TLabel>();
      places_[i]->Name = "Platz" + std::to_string(i);
      places_[i]->AutoSize = Platz1->AutoSize;
      places_[i]->Transparent = true;
      places_[i]->OnClick = Platz1->OnClick;
      places_[i]->OnDragDrop = Platz1->OnDragDrop;
      places_[i]->OnDragOver = Platz1->OnDragOver;
    }
    // The Tag is what the Platz1 handlers pass on as the place number. Numbering starts at 1,
    // which leaves 0 free to mean no place.
    places_[i]->Tag = i;
    places_[i]->Caption.clear();
  }

  Kartenstapel = Make<TCard>();
  Kartenstapel->Name = "Kartenstapel";
  Kartenstapel->OnClick = [this](vcl::TControl* s) { KartenstapelClick(s); };
  Kartenstapel->OnDragOver = Forward(this, &TTarmelune::KartenstapelDragOver);
  Kartenstapel->LoadPicture("set/back.bmp");
  // The stock takes the slot after the 104 playing cards and, unlike them, gets no Tag here; its
  // handlers name it by themselves.
  Cards[105] = Kartenstapel;

  MakeGame();
  Tab.Relayout();
  Info->Visible = false;
  Label2->Left = 310;
  Label2->Top = 230;
  Label2->BringToFront();

  for (int32_t i = 1; i <= 104; ++i) {
    TCard* card = Make<TCard>();
    card->Name = "Card" + std::to_string(i);
    card->OnDblClick = [this](vcl::TControl* s) { Card1DblClick(s); };
    card->OnEndDrag = [this](vcl::TControl* s, vcl::TControl* t, int x, int y) { Card1EndDrag(s, t, x, y); };
    card->OnDragOver = Forward(this, &TTarmelune::Card1DragOver);
    card->OnDragDrop = Forward(this, &TTarmelune::Card1DragDrop);
    card->OnMouseDown = [this](vcl::TControl* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
      Card1MouseDown(s, b, sh, x, y);
    };
    // Title arrangement: two decks, each clubs, diamonds, spades, hearts from Ace to King.
    int32_t value = 0, left = 0, top = 0;
    // The cards form a closed ring. The first deck climbs from 32, 276 (card 1) to 224, 132 (card
    // 13) and runs right along the top to 848, 120 (card 52). The second goes down from 832, 132
    // (card 53) to 640, 276 (card 65) and runs left along the bottom to 16, 288 (card 104).
    if (i <= 13) {
      value = i, left = 16 * (i + 1), top = 288 - 12 * i;
    } else if (i <= 26) {
      value = i, left = 16 * (i + 1), top = 120;
    } else if (i <= 39) {
      // The third and fourth runs of 13 swap their values: cards 27 to 39 get 40 to 52, and cards
      // 40 to 52 get 27 to 39. The second deck does the same, so card 79 gets 40 and card 92 gets
      // 27.
      value = i + 13, left = 16 * (i + 1), top = 120;
    } else if (i <= 52) {
      value = i - 13, left = 16 * (i + 1), top = 120;
    } else if (i <= 65) {
      value = i - 52, left = 16 * (105 - i), top = 12 * i - 504;
    } else if (i <= 78) {
      value = i - 52, left = 16 * (105 - i), top = 288;
    } else if (i <= 91) {
      value = i - 39, left = 16 * (105 - i), top = 288;
    } else {
      value = i - 65, left = 16 * (105 - i), top = 288;
    }
    card->Left = left;
    card->Top = top;
    card->Visible = true;
    card->Enabled = false;
    // The card handlers find the card by this number, which is also its index in Cards.
    card->Tag = i;
    Cards[i] = card;
    Tab.SetFace(i, static_cast<uint8_t>(value));
  }
  // Later cards lie above earlier ones, so the end of the bottom row would cover the start of the
  // ring. Raising 1 to 13 in turn closes it, with card 13 on top.
  for (int32_t i = 1; i <= 13; ++i) Cards[i]->BringToFront();

  // The title picture: the left strips of the Ace to 4 of diamonds as they lie fanned in the upper row.
  Image1->Picture = vcl::TPicture{};
  // Cards 14 to 17 lie at 240, 256, 272 and 288, so four strips 16 pixels wide, put at 240, 120,
  // cover exactly what shows of them. Card 13, at 224, 132 and just raised, would hide part of
  // that row; the picture in front of it restores the row. The faces must be set before, since the
  // strips take their names from them.
  for (int32_t i = 0; i < 4; ++i) Image1->Picture.Strips.push_back({Cards[14 + i]->Picture.Name, 16 * i, 16});
  Image1->Left = 240;
  Image1->Top = 120;
  Image1->Visible = true;
  Image1->BringToFront();

  TheGame->StartValues();
  StartNotes = TheGame->StartLoad();
  // What the start did is on the screen when the window shows; the first press tells only its own result.
  TheGame->TakeChanges();
}

void TTarmelune::FormClose(CloseBy by) {
  // However the window comes to close, the game is saved once.
  if (closed_) return;
  // Set before any work, so a second call returns at once, even while the question about a failed
  // save is open or after the player gave up saving.
  closed_ = true;
  Hints->Stop();  // no search answers and no step is played into a game being saved
  Outlook->SetEnabled(false);
  // The first attempt is the game's whole FormClose; each repeat only writes again, so the rest of
  // the closing is not done twice. An error of 0 ends the loop.
  for (int error = TheGame->FormClose(); error != 0; error = TheGame->WriteAtClose()) {
    const std::string text = "Das Spiel konnte nicht gespeichert werden: " + FileErrorText(error);
    // When the close comes from outside nobody is asked: after the first failure the message goes
    // to stderr and the game stays unsaved.
    if (by == CloseBy::Outside) {
      std::fprintf(stderr, "tarmelune: %s\n", text.c_str());
      return;
    }
    // False means that the player chose to quit without saving; true goes round for another
    // attempt.
    if (!windows_.RetrySave(text)) return;
  }
}

// ---- remarks ----

void TTarmelune::Remark(const std::string& text, RemarkSound sound) {
  // Each new remark ends the staying of earlier words and is subject to the timer again. An empty
  // text clears the line and serves just to play a sound, as the window handlers do.
  wordsStay_ = false;
  Bemerkung->SetCaption(text);
  Timer1.SetEnabled(true);
  if (const char* name = SoundFor(sound)) sound_.Play(name);
}

void TTarmelune::InputArrived() {
  // Ordinary remarks are left to Timer1; only words set through Say end with the next input. The
  // second flag spares them when that same input has just stopped the hints.
  if (!wordsStay_ || wordsOutlastInput_) return;
  wordsStay_ = false;
  Bemerkung->SetCaption("");
}

void TTarmelune::StopHintsForInput() {
  // MainWindow::eventFilter calls this before the press reaches the table. If Stop really ended
  // something, the flag keeps InputArrived from clearing the words during that press; the window
  // posts InputHandled for afterwards.
  if (Hints->Stop()) wordsOutlastInput_ = true;
}

void TTarmelune::Timer1Timer(vcl::TControl*) {
  Bemerkung->SetCaption("");
  // The timer would go on ticking, so it switches itself off until the next remark.
  Timer1.SetEnabled(false);
}

// ---- options ----

void TTarmelune::anpassen1Click(vcl::TControl*) {
  // Flipped before the callback, because MainWindow reads the tick there to fit the view and store
  // the setting.
  anpassen1->Checked = !anpassen1->Checked;
  if (FitChanged) FitChanged();
}

void TTarmelune::gleiten1Click(vcl::TControl*) {
  gleiten1->Checked = !gleiten1->Checked;
  if (GlideChanged) GlideChanged();
}

void TTarmelune::Gewinnbar1Click(vcl::TControl*) {
  // MainWindow restores this option by clicking the item before it sets OutlookChanged, so
  // restoring does not write the setting again. Outlook must exist by then, which FormCreate sees
  // to.
  Gewinnbar1->Checked = !Gewinnbar1->Checked;
  Gewinnbarkeit->Visible = Gewinnbar1->Checked;
  // The state is switched before Update, so that Update already works with the new choice.
  Outlook->SetEnabled(Gewinnbar1->Checked);
  Outlook->Update();
  if (OutlookChanged) OutlookChanged();
}

// ---- windows ----

void TTarmelune::Hilfe1Click(vcl::TControl*) {
  // ShowHelp returns only when its modal window is closed, so the two remarks frame it with the
  // opening and the closing sound.
  Remark("", RemarkSound::WindowOpens);
  windows_.ShowHelp();
  Remark("", RemarkSound::WindowCloses);
}

void TTarmelune::Lizenz1Click(vcl::TControl*) {
  Remark("", RemarkSound::WindowOpens);
  windows_.ShowLizenz();
  Remark("", RemarkSound::WindowCloses);
}

void TTarmelune::Info1Click(vcl::TControl*) {
  // Info is a panel inside the main window and this handler returns at once; the closing sound
  // therefore comes from InfoBtnClick.
  Remark("", RemarkSound::WindowOpens);
  InfoLabel2->SetCaption(VersionText);
  Info->Visible = true;
}

void TTarmelune::InfoBtnClick(vcl::TControl*) {
  Info->Visible = false;
  Remark("", RemarkSound::WindowCloses);
}

void TTarmelune::StapelzahlClick(vcl::TControl*) {}

void TTarmelune::Ende(vcl::TControl*) {
  // Only asks for the close. MainWindow answers with close(), whose closeEvent calls FormClose, so
  // the menu and the window's own close button save in the same way.
  if (CloseRequested) CloseRequested();
}

// ---- the solver's help ----

void TTarmelune::Tipp1Click(vcl::TControl*) { Hints->Hint(); }
void TTarmelune::Lsungvorspielen1Click(vcl::TControl*) { Hints->PlayOut(); }
void TTarmelune::PlayTimerTimer(vcl::TControl*) { Hints->Tick(); }
