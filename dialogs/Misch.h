// The game-number dialog as a model: the number field with its reading rules and the dialog's handlers.
#pragma once

#include "engine/Services.h"
#include "solver/VerdictTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A numeric field with up/down arrows. Its value is its text read as a decimal integer.
class TSpinEdit {
 public:
  int32_t MinValue = -32768;
  int32_t MaxValue = 32767;
  std::string Text = "17";

  // An integer is an optional sign followed by digits only; any other text (blanks, a second sign, nothing at all)
  // reads as MinValue. A typed number outside the range is clamped when read, however many digits it has, so a
  // number confirmed before the field lost the focus is the number the field shows afterwards.
  int32_t Value() const;
  // The number as typed, when the text is an integer within the range; nothing for any other text, nothing clamped.
  std::optional<int32_t> Typed() const;
  void SetValue(int32_t v);  // clamps
  void Exit();               // leaving the field clamps what was typed
  void StepUp() { SetValue(Value() < MaxValue ? Value() + 1 : MaxValue); }
  void StepDown() { SetValue(Value() > MinValue ? Value() - 1 : MinValue); }
};

struct TButtonState {
  std::string Caption;
  bool Enabled = true;
};

class TMisch {
 public:
  explicit TMisch(const int32_t& gameNumber) : gameNumber_(gameNumber) {}

  std::string Caption = "Grund wählen";
  TSpinEdit Spielnummer;
  TButtonState WiederholenBtn{"Spiel  &Wiederholen", false};
  uint32_t Seed = 0;  // the game's generator, as the dialog leaves it

  void FormActivate();  // each time the dialog opens; gives the number field the focus
  void OKBtnClick();    // also the number field's OnEnter
  void WiederholenBtnClick();

  // The table of which deals can be won, when the dialog is to tell it (nothing: it tells nothing).
  const tarmelune::solver::VerdictTable* Verdicts = nullptr;
  // Whether the deal of the number in the field can be won, as the table says: "gewinnbar", "nicht zu gewinnen",
  // or nothing for a text that is no number of a game, a number the table leaves open, or without a table.
  std::string VerdictText() const;

 private:
  const int32_t& gameNumber_;
};

// The window side of the game-number dialog: one model for the game it serves, made the first time the game asks,
// so the retry button keeps naming the last game it named from one showing to the next.
class MischSession {
 public:
  // The model bound to the request's game, with the proposed number in its field and the generator's seed.
  TMisch& Open(const GameNumberRequest& request);
  // How the dialog closed with this result.
  GameNumberReply Reply(vcl::TModalResult result) const;

 private:
  std::unique_ptr<TMisch> model_;
  const int32_t* boundGame_ = nullptr;
};
