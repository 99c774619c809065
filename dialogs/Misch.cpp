// The game-number dialog as a model. The seed is set from the field whenever the field gets the focus, so the
// number shown when OK or Retry closes the dialog is the number the deal starts from.
#include "dialogs/Misch.h"

#include <string_view>

int32_t TSpinEdit::Value() const {
  // An optional sign, then digits and nothing else. Digits are only counted until the value is out of range, so a
  // number of any length clamps and nothing can overflow.
  std::string_view text = Text;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return MinValue;
  int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return MinValue;
    if (magnitude <= int64_t{1} << 32) magnitude = magnitude * 10 + (c - '0');
  }
  const int64_t v = negative ? -magnitude : magnitude;
  if (v < MinValue) return MinValue;
  if (v > MaxValue) return MaxValue;
  return static_cast<int32_t>(v);
}

std::optional<int32_t> TSpinEdit::Typed() const {
  std::string_view text = Text;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (magnitude <= int64_t{1} << 32) magnitude = magnitude * 10 + (c - '0');
  }
  const int64_t v = negative ? -magnitude : magnitude;
  if (v < MinValue || v > MaxValue) return std::nullopt;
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

void TMisch::OKBtnClick() { Seed = static_cast<uint32_t>(Spielnummer.Value()); }

std::string TMisch::VerdictText() const {
  using Verdict = tarmelune::solver::VerdictTable::Verdict;
  const std::optional<int32_t> number = Spielnummer.Typed();
  if (!Verdicts || !number) return {};
  switch (Verdicts->Of(*number)) {
    case Verdict::Winnable: return "gewinnbar";
    case Verdict::Lost: return "nicht zu gewinnen";
    case Verdict::Unknown: return {};
  }
  return {};
}

void TMisch::WiederholenBtnClick() {
  Spielnummer.SetValue(gameNumber_);
  Seed = static_cast<uint32_t>(Spielnummer.Value());
}

TMisch& MischSession::Open(const GameNumberRequest& request) {
  if (!model_ || boundGame_ != request.GameNumber) {
    model_ = std::make_unique<TMisch>(*request.GameNumber);
    boundGame_ = request.GameNumber;
  }
  model_->Spielnummer.SetValue(request.Proposed);
  model_->Seed = request.Seed;
  return *model_;
}

GameNumberReply MischSession::Reply(vcl::TModalResult result) const {
  return GameNumberReply{result, model_->Spielnummer.Value(), model_->Seed};
}
