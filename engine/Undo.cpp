// Taking back the latest recorded step, and writing the recorded steps as the solution path.
#include "core/Play.h"
#include "engine/Game.h"
#include "engine/SolutionPath.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>

namespace {

std::string Reason(int err) { return err != 0 ? std::generic_category().message(err) : "unbekannter Fehler"; }

// Replaces the file with the bytes. Gives the player's message for the first failure, or nothing once all of it
// is in the file: a full disk often shows only when the last buffer is flushed at the close.
std::optional<std::string> WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string quoted = "Die Datei \"" + path + "\"";
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return quoted + " kann nicht angelegt werden: " + Reason(errno);
  errno = 0;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) return quoted + " kann nicht geschrieben werden: " + Reason(errno);
  return std::nullopt;
}

}  // namespace

bool Game::TakeBack() {
  // A shortcut may arrive before the menu shows the item disabled.
  if (!CanTakeBack()) return false;
  CancelSelection();
  const std::optional<HistoryNode> step = Steps.TakeBack();
  if (!step) return false;
  redo_.push_back(step->Step);
  core::TakeBack(Board, step->Step);
  if (step->Step.kind == core::Step::Deal) {
    Board.ShowStock();
    Window.Stapelzahl->SetCaption(std::to_string(105 - Board.StockNext));
  }
  Record(Change(Change::Kind::TakenBack, step->Step));
  return true;
}

bool Game::Redo() {
  if (redo_.empty()) return false;
  const core::Step step = redo_.back();
  Record(Change(Change::Kind::Redone, step));
  redoing_ = true;
  const bool made = MakeStep(step);
  redoing_ = false;
  // A step that no longer fits (an option changed meanwhile) ends what can be made again.
  if (made)
    redo_.pop_back();
  else
    redo_.clear();
  return made;
}

void Game::SaveSolutionPath() {
  FileDialogRequest request;
  request.Title = "Lösung speichern in file...";
  request.Filter = "Textfile|*.txt";
  request.DefaultExt = "txt";
  request.FileName = "Losung.txt";
  const std::optional<std::string> name = Window.Windows->SaveFileName(request);
  if (!name) return;

  std::vector<core::Step> steps;
  for (const HistoryNode* n = Steps.HistoryFirst; n != Steps.HistoryCur; n = n->Next) steps.push_back(n->Step);
  if (const std::optional<std::string> error = WriteWhole(*name, SolutionPathText(Current.GameNumber, steps)))
    Window.Windows->ShowError(*error);
}
