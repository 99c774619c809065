// The handlers of the table's controls and of the menu: each hands its event to one action of the game.
#include "app/Tarmelune.h"

// ---- the cards, the places, the stock and the foundation ----

void TTarmelune::Card1MouseDown(vcl::TControl* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  // The tests run in this order so that PressCard is asked only about a left press without
  // ssDouble. The second press of a double click therefore reaches the game through Card1DblClick
  // alone. The drag begins only when PressCard answers true.
  if (Button == vcl::TMouseButton::mbLeft && !(Shift & vcl::ssDouble) && TheGame->PressCard(Sender->Tag, X, Y))
    Sender->BeginDrag(false);
}

void TTarmelune::Card1DblClick(vcl::TControl* Sender) { TheGame->RemoveFamilyOf(Sender->Tag); }

void TTarmelune::Card1EndDrag(vcl::TControl*, vcl::TControl*, int, int) { TheGame->EndDrag(); }

// Serves all ten place labels: FormCreate copies this handler to them, and their Tag of 1 to 10
// tells the game which one was pressed.
void TTarmelune::Platz1Click(vcl::TControl* Sender) { TheGame->PressOn(Sender->Tag, 0); }

void TTarmelune::KartenstapelClick(vcl::TControl*) { TheGame->DealFromStock(); }

void TTarmelune::FertigbereichClick(vcl::TControl*) { TheGame->PressFoundation(); }

// ---- drag and drop: each names the place under the pointer, in client pixels of the main window ----

void TTarmelune::FormDragOver(vcl::TControl*, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  // The form is the window itself, so X and Y need no shift. Place 0 means that no place lies
  // under the pointer.
  TheGame->DragOver(0, X, Y, Accept);
}

void TTarmelune::Platz1DragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  // X and Y count from the label's own corner. For a label at 51, 6 a pointer at 10, 20 becomes
  // 61, 26 in the window.
  TheGame->DragOver(Sender->Tag, X + Sender->Left, Y + Sender->Top, Accept);
}

void TTarmelune::Card1DragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  // A card's Tag is its number from 1 to 104, not a place, so PlaceOfCard has to translate it
  // first.
  TheGame->DragOver(TheGame->PlaceOfCard(Sender->Tag), X + Sender->Left, Y + Sender->Top, Accept);
}

void TTarmelune::KartenstapelDragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState,
                                      bool& Accept) {
  TheGame->DragOver(Table::StockPlace, X + Sender->Left, Y + Sender->Top, Accept);
}

void TTarmelune::BemerkungDragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState, bool& Accept) {
  // Also bound to Stapelzahl; taking the offset from Sender makes it right for both labels, which
  // count as bare table.
  TheGame->DragOver(0, X + Sender->Left, Y + Sender->Top, Accept);
}

void TTarmelune::FertigbereichDragOver(vcl::TControl* Sender, vcl::TControl*, int X, int Y, vcl::TDragState,
                                       bool& Accept) {
  TheGame->DragOver(Table::FoundationPlace, X + Sender->Left, Y + Sender->Top, Accept);
}

void TTarmelune::Card1DragDrop(vcl::TControl* Sender, vcl::TControl*, int, int) {
  // A drop on a card counts as a drop on the place that holds it at that moment.
  TheGame->DropOn(TheGame->PlaceOfCard(Sender->Tag));
}

void TTarmelune::Platz1DragDrop(vcl::TControl* Sender, vcl::TControl*, int, int) { TheGame->DropOn(Sender->Tag); }

void TTarmelune::FertigbereichDragDrop(vcl::TControl*, vcl::TControl*, int, int) {
  TheGame->DropOn(Table::FoundationPlace);
}

// ---- the menu ----

void TTarmelune::Mische1Click(vcl::TControl*) { TheGame->Mische(); }
void TTarmelune::Speichern1Click(vcl::TControl*) { TheGame->SaveToChosenFile(); }
void TTarmelune::Laden1Click(vcl::TControl*) { TheGame->LoadChosenFile(); }
void TTarmelune::zurcknehmen1Click(vcl::TControl*) { TheGame->TakeBack(); }
void TTarmelune::wiederholen1Click(vcl::TControl*) { TheGame->Redo(); }
void TTarmelune::LsungsweginFilespeichern1Click(vcl::TControl*) { TheGame->SaveSolutionPath(); }
// The value flipped is the one in Options, not the tick of the menu item, so the game's own state
// decides.
void TTarmelune::erweitertClick(vcl::TControl*) { TheGame->Options.Extended = !TheGame->Options.Extended; }
void TTarmelune::auchaufLeerClick(vcl::TControl*) { TheGame->Options.DealOnEmpty = !TheGame->Options.DealOnEmpty; }
// Hands the opposite of the present value to a method of the game instead of writing the option
// here.
void TTarmelune::beimBeendenspeichern1Click(vcl::TControl*) { TheGame->SetSaveOnExit(!TheGame->Options.SaveOnExit); }
void TTarmelune::engeAuslage1Click(vcl::TControl*) { TheGame->SetNarrow(!TheGame->Options.Narrow); }
void TTarmelune::nachnamenfragenClick(vcl::TControl*) { TheGame->Options.AskName = !TheGame->Options.AskName; }
void TTarmelune::Statistik1Click(vcl::TControl*) { TheGame->ShowStatistics(); }
