// The game-number dialog as a model. The seed is set from the field whenever the field gets the focus, so the
// number shown when OK or Retry closes the dialog is the number the deal starts from.
#include "dialogs/Misch.h"

#include <cctype>
#include <charconv>

int32_t TSpinEdit::Value() const {
  size_t b = 0;
  while (b < Text.size() && Text[b] == ' ') ++b;
  size_t e = Text.size();
  while (e > b && Text[e - 1] == ' ') --e;
  const char* first = Text.data() + b;
  const char* last = Text.data() + e;
  if (first != last && *first == '+') ++first;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (first == last || ec != std::errc() || ptr != last) return MinValue;
  if (v < MinValue) return MinValue;
  if (v > MaxValue) return MaxValue;
  return static_cast<int32_t>(v);
}

void TSpinEdit::SetValue(int32_t v) {
  if (v < MinValue) v = MinValue;
  if (v > MaxValue) v = MaxValue;
  Text = std::to_string(v);
}

void TSpinEdit::Exit() { SetValue(Value()); }

void TMisch::FormActivate() {
  OKBtnClick();  // the number field takes the focus, and its OnEnter is OKBtnClick
  if (gameNumber_ != 0) {
    WiederholenBtn.Caption = "Spiel " + std::to_string(gameNumber_) + "  &Wiederholen";
    WiederholenBtn.Enabled = true;
  }
}

void TMisch::OKBtnClick() { randomSeed_ = static_cast<uint32_t>(Spielnummer.Value()); }

void TMisch::WiederholenBtnClick() {
  Spielnummer.SetValue(gameNumber_);
  randomSeed_ = static_cast<uint32_t>(Spielnummer.Value());
}

TMisch& MischSession::Open(const GameNumberRequest& request) {
  if (!model_ || boundGame_ != request.GameNumber) {
    model_ = std::make_unique<TMisch>(*request.GameNumber, *request.RandomSeed);
    boundGame_ = request.GameNumber;
  }
  model_->Spielnummer.SetValue(request.Proposed);
  return *model_;
}
