// The game's state to and from the save file: saving, loading with its failure rules, and the menu commands.
#include "engine/SaveLoad.h"

#include "engine/Game.h"

#include <cerrno>
#include <climits>
#include <filesystem>

namespace {

const FileDialogRequest kSaveDialog1{"", "Tarmelune|*.dat", "dat", "tarmelune.dat", false};
const FileDialogRequest kOpenDialog1{"Tarmelune laden", "Tarmelune|*.dat", "dat", "tarmelune.dat", true};

// Whether two names stand for the same entry of a directory, links not followed.
bool SameName(const std::string& a, const std::string& b) {
  std::error_code ec;
  const std::filesystem::path x = std::filesystem::absolute(a, ec).lexically_normal();
  const std::filesystem::path y = std::filesystem::absolute(b, ec).lexically_normal();
  return !ec && x == y;
}

}  // namespace

bool GameSectionValid(const SaveContent& f) {
  if (f.FamiliesDone < 0 || f.FamiliesDone > 8 || f.StockNext < 51 || f.StockNext > 105) return false;
  bool cell[Table::MaxRows + 1][11] = {};
  bool slot[9][14] = {};
  int32_t length[11] = {};
  int32_t removed = 0;
  for (int32_t n = 1; n <= 104; ++n) {
    const SavedCard& k = f.Cards[static_cast<size_t>(n)];
    const uint32_t value = static_cast<uint32_t>(k.Value) & 0xFF;
    if (value < 1 || value > 52) return false;
    const bool inStock = n >= f.StockNext;
    if (k.Row == 0 && k.Col == 0) {
      if (!inStock) return false;
    } else if (inStock) {
      return false;
    } else if (k.Col >= 1 && k.Col <= 10 && k.Row >= 1 && k.Row <= Table::MaxRows) {
      if (cell[k.Row][k.Col]) return false;
      cell[k.Row][k.Col] = true;
      ++length[k.Col];
    } else if (k.Col <= -1 && k.Col >= -f.FamiliesDone && k.Row <= -1 && k.Row >= -13) {
      if (slot[-k.Col][-k.Row]) return false;
      slot[-k.Col][-k.Row] = true;
      ++removed;
    } else {
      return false;
    }
  }
  if (removed != 13 * f.FamiliesDone) return false;  // each slot once, so every slot of those families is filled
  for (int32_t c = 1; c <= 10; ++c) {
    for (int32_t r = 1; r <= length[c]; ++r)
      if (!cell[r][c]) return false;
    const int32_t fanRow = f.Fans[static_cast<size_t>(c)].FanRow;
    if (fanRow < 1 || fanRow > Table::MaxRows) return false;
  }
  return true;
}

SaveContent Game::Contents(bool withGame) const {
  SaveContent f;
  f.Narrow = Board.Geo().Narrow;
  f.Wins = Stats.Wins;
  f.Losses = Stats.Losses;
  for (size_t i = 1; i <= 10; ++i) f.Records[i - 1] = {Stats.BestGames[i].Moves, Stats.BestGames[i].Text};
  for (size_t i = 1; i <= 5; ++i) f.Records[9 + i] = {Stats.LongGames[i].Moves, Stats.LongGames[i].Text};
  if (withGame) {
    f.GameActive = Current.GameActive;
    f.erweitert = Options.Extended;
    f.auchaufLeer = Options.DealOnEmpty;
    f.beimBeendenspeichern1 = Options.SaveOnExit;
    f.nachnamenfragen = Options.AskName;
    f.GameNumber = Current.GameNumber;
    f.FamiliesDone = Board.FamiliesDone;
    f.StockNext = Board.StockNext;
    for (int32_t n = 1; n <= 104; ++n)
      f.Cards[static_cast<size_t>(n)] = {Board.FaceOf(n), Board.CardPos[n].Row, Board.CardPos[n].Col};
    for (size_t c = 1; c <= 10; ++c) f.Fans[c] = {Board.ColumnFan[c].FanRow, Board.ColumnFan[c].Fanned};
    f.MoveCount = Current.MoveCount;
  }
  return f;
}

bool Game::WriteSave(const std::string& fileName, const SaveContent& f, bool withGame, int* error) {
  // After a damaged start the program's own name gets a new file of its own; a link there is not followed to
  // whatever it pointed to (another directory, a device).
  const bool ownName = replaceOwnName_ && SameName(fileName, AutoSaveFile);
  if (ReplaceFile(fileName, WriteSaveFile(f, withGame), error, !ownName)) {
    if (ownName) replaceOwnName_ = false;
    return true;
  }
  Remark("Filefehler beim Speichern", RemarkSound::Refusal);
  return false;
}

bool Game::SaveGame(const std::string& fileName, bool withGame, int* error) {
  const SaveContent f = Contents(withGame);
  if (!WriteSave(fileName, f, withGame, error)) return false;
  // Whatever now stands in the program's own file is what a close with the option unticked keeps of a game.
  std::error_code ec;
  if (std::filesystem::equivalent(fileName, AutoSaveFile, ec))
    keptGame_ = withGame ? std::make_shared<const SaveContent>(f) : nullptr;
  return true;
}

Game::LoadOutcome Game::LoadGame(const std::string& fileName, bool withStatistics) {
  SaveContent f;
  SaveRead r;
  int error = 0;
  const std::optional<std::string> bytes = ReadWholeFile(fileName, MaxSaveFileSize, &error);
  if (bytes) r = ReadSaveFile(*bytes, f);
  const SaveGeneration gen = GenerationOf(f.Marker);
  // A game that does not fit the table counts as damage like a file that breaks off; it is found before
  // anything of the table changes.
  const bool damaged =
      r.End == SaveEnd::Damaged || (r.End == SaveEnd::Complete && f.GameActive && !GameSectionValid(f));
  const LoadOutcome failed = !bytes && error == ENOENT ? LoadOutcome::Missing : LoadOutcome::Failed;
  // "&Laden" of a file that is no game leaves the running game, its options and its number as they are.
  if (damaged && !withStatistics) return failed;
  const auto enableStatistik = [this] {
    if (int64_t{Stats.Wins} + int64_t{Stats.Losses} > 0) Window.Statistik1->Enabled = true;
  };

  if (gen != SaveGeneration::Oldest && r.Has(SaveField::Narrow)) {
    Board.Geo().Narrow = f.Narrow != 0 ? 1 : 0;
    Options.Narrow = Board.Geo().Narrow != 0;
    Board.Relayout();
  }
  if (withStatistics) {
    if (r.Has(SaveField::Wins)) Stats.Wins = f.Wins;
    if (r.Has(SaveField::Losses)) Stats.Losses = f.Losses;
    // A table read in full is kept whatever follows it; only damage inside a table empties it.
    Stats.ResetRecords();
    if (gen == SaveGeneration::Current) {
      if (r.Entries >= 10)
        for (size_t i = 1; i <= 10; ++i) Stats.BestGames[i] = {f.Records[i - 1].Moves, f.Records[i - 1].Text};
      if (r.Entries >= 15)
        for (size_t i = 1; i <= 5; ++i) Stats.LongGames[i] = {f.Records[9 + i].Moves, f.Records[9 + i].Text};
    }
  }
  if (r.End == SaveEnd::StatisticsOnly) {
    Current.GameActive = false;
    enableStatistik();
    return LoadOutcome::StatisticsOnly;
  }

  if (r.Has(SaveField::GameActive)) Current.GameActive = f.GameActive;
  if (r.Has(SaveField::erweitert)) Options.Extended = f.erweitert;
  if (r.Has(SaveField::auchaufLeer)) Options.DealOnEmpty = f.auchaufLeer;
  if (r.Has(SaveField::beimBeendenspeichern1)) Options.SaveOnExit = f.beimBeendenspeichern1;
  if (gen == SaveGeneration::Current && r.Has(SaveField::nachnamenfragen)) Options.AskName = f.nachnamenfragen;
  if (r.Has(SaveField::GameNumber)) {
    Current.GameNumber = f.GameNumber;
    enableStatistik();
  }
  if (damaged) {
    Current.GameActive = false;
    return failed;
  }
  if (Current.GameActive) TakeOverGame(f);
  return LoadOutcome::Loaded;
}

std::vector<std::string> Game::StartLoad() {
  std::vector<std::string> notes;
  RemoveStaleTemporaries(".");
  const bool damaged = LoadGame(AutoSaveFile, true) == LoadOutcome::Failed;
  // A damaged file is replaced by name at the close, so the save goes into the data directory itself.
  replaceOwnName_ = damaged;
  std::string dir;
  if (const int error = WriteProbe(AutoSaveFile, dir, !damaged)) {
    notes.push_back("In das Verzeichnis " + dir + " kann nicht geschrieben werden. " + FileErrorText(error) +
                    "\n\nSpielstand und Statistik werden beim Beenden nicht gespeichert.");
  }
  if (damaged) {
    std::string note = std::string("Die Datei ") + AutoSaveFile +
                       " ist beschädigt oder kann nicht gelesen werden. Übernommen wurde, was davon lesbar war.";
    // The close writes a new file; what the damaged one still holds is kept for the player under a name of its own.
    int error = 0;
    if (const std::optional<std::string> kept = KeepAside(AutoSaveFile, DamagedSuffix, &error))
      note += "\n\nDie beschädigte Datei bleibt als " + *kept + " erhalten.";
    else if (error != EISDIR)
      note += "\n\nSie konnte nicht beiseitegelegt werden und wird beim Beenden ersetzt. " + FileErrorText(error);
    notes.push_back(note);
  }
  return notes;
}

void Game::TakeOverGame(const SaveContent& f) {
  CancelSelection();
  for (auto& row : Board.Grid)
    for (int32_t& cell : row) cell = 0;
  Board.FamiliesDone = f.FamiliesDone;
  Board.StockNext = f.StockNext;
  int32_t pile[9][14] = {};  // [family][slot]: the card lying there
  for (int32_t n = 1; n <= 104; ++n) {
    const SavedCard& k = f.Cards[static_cast<size_t>(n)];
    TCard* card = Sprite(n);
    Board.CardPos[n] = CellPos{k.Row, k.Col};
    if (k.Col >= 1) {
      Board.Grid[k.Row][k.Col] = n;
      card->Enabled = true;
    } else if (k.Col == 0) {
      card->Visible = false;
      card->Enabled = true;
    } else {
      card->Enabled = false;
      Board.PositionFoundationCard(n);
      card->Visible = true;
      pile[-k.Col][-k.Row] = n;
    }
    Board.SetFace(n, static_cast<uint8_t>(static_cast<uint32_t>(k.Value) & 0xFF));
  }
  // Each family lies with its King on top, as after its removal, and the foundation knows its cards, so that the
  // table is the same as the one that was saved.
  for (int32_t k = 1; k <= 8; ++k)
    for (int32_t s = 1; s <= 13; ++s) Board.Foundation[s][k] = pile[k][s];
  for (int32_t k = 1; k <= Board.FamiliesDone; ++k)
    for (int32_t s = 1; s <= 13; ++s) Sprite(pile[k][s])->BringToFront();
  for (size_t c = 1; c <= 10; ++c) Board.ColumnFan[c] = FanState{f.Fans[c].FanRow, f.Fans[c].Fanned};
  // A game from a file of the older generation has lost its count; its moves are not counted and it books no win.
  Current.MoveCount = GenerationOf(f.Marker) == SaveGeneration::Current ? f.MoveCount : -500;
  for (int32_t c = 1; c <= 10; ++c) Board.LayoutColumn(1, c);
  for (int32_t c = 1; c <= 10; ++c) {
    int32_t r = 1;
    while (Board.Cell(r, c) != 0) ++r;
    Board.ColumnTop[c] = Board.Cell(r - 1, c);
  }
  Window.Form->Caption = "Tarmelune " + std::to_string(Current.GameNumber);
  Window.Stapelzahl->SetCaption(std::to_string(105 - Board.StockNext));
  Board.ShowStock();
  Window.Label2->Visible = false;
  Window.Image1->Visible = false;
  ClearHistory();
  Record(Change(Change::Kind::Loaded, 0, 0, Current.GameNumber));
}

int Game::FormClose() {
  if (!Options.SaveOnExit && Current.GameActive && Counted() && Stats.Losses < INT32_MAX) Stats.Losses += 1;
  return WriteAtClose();
}

int Game::WriteAtClose() {
  int error = 0;
  if (Options.SaveOnExit) {
    SaveGame(AutoSaveFile, true, &error);  // the running game comes back at the next start, not counted
  } else if (keptGame_) {
    // The game the player saved here stays; the statistics are those of now.
    SaveContent f = *keptGame_;
    const SaveContent now = Contents(false);
    f.Narrow = now.Narrow;
    f.Wins = now.Wins;
    f.Losses = now.Losses;
    f.Records = now.Records;
    WriteSave(AutoSaveFile, f, true, &error);
  } else {
    SaveGame(AutoSaveFile, false, &error);
  }
  return error;
}

void Game::SaveToChosenFile() {
  if (const std::optional<std::string> name = Window.Windows->SaveFileName(kSaveDialog1)) SaveGame(*name, true);
}

void Game::LoadChosenFile() {
  const std::optional<std::string> name = Window.Windows->OpenFileName(kOpenDialog1);
  if (!name) return;
  const LoadOutcome outcome = LoadGame(*name, false);
  if (outcome == LoadOutcome::Failed || outcome == LoadOutcome::Missing)
    Window.Windows->ShowError("Aus der Datei " + *name +
                              " konnte kein Spiel geladen werden. Das laufende Spiel bleibt, wie es war.");
}
