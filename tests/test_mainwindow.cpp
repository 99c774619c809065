// The main window model: the menu at first start, the option items, the help, terms and info windows.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// Drives a whole main window built on a test table and checks what a player would see in its
// controls, its sounds and the windows it opens. Each test makes its own TestTable, so no state
// passes from one to the next. Input goes in through menu clicks, pointer clicks at window
// coordinates or the Enter key. The outcome is read back from the form's controls, from the game
// behind them, and from the logs in which the table records the sounds played and the windows
// opened.
TEST(MainWindow, FirstStartShowsTheTitleWithTheMenuInItsStartState) {
  TestTable t;
  TTarmelune& f = *t.form;
  EXPECT_EQ(f.Caption, "Tarmelune");
  EXPECT_EQ(f.Color, 0x008000u);
  for (vcl::TMenuItem* item : {f.erweitert, f.auchaufLeer, f.beimBeendenspeichern1, f.engeAuslage1, f.nachnamenfragen,
                               f.anpassen1, f.gleiten1})
    EXPECT_FALSE(item->Checked) << item->Name;
  // The game's options come first; the window's own (the fit, the gliding cards) follow them above the divider,
  // each with an accelerator of its own in its menu.
  EXPECT_EQ(f.anpassen1->Caption, "Tisch ans Fenster an&passen");
  EXPECT_EQ(f.gleiten1->Caption, "&Karten gleiten lassen");
  const auto& options = f.Option1->Items;
  // Five game options, two of the window, the divider and one entry below it make nine. ASSERT
  // stops the test here, because the indexing below would run out of range on a shorter menu.
  ASSERT_GE(options.size(), 9u);
  const std::vector<vcl::TMenuItem*> game = {f.erweitert, f.auchaufLeer, f.beimBeendenspeichern1, f.engeAuslage1,
                                             f.nachnamenfragen};
  // Compares pointers position by position, so both the set and the order of the first five
  // entries are fixed.
  for (size_t i = 0; i < game.size(); ++i) EXPECT_EQ(options[i].get(), game[i]) << i;
  const auto at = [&](vcl::TMenuItem* item) {
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i].get() == item) return i;
    return options.size();
  };
  EXPECT_LT(at(f.nachnamenfragen), at(f.anpassen1));
  EXPECT_LT(at(f.anpassen1), at(f.gleiten1));
  EXPECT_EQ(options[options.size() - 2].get(), f.N1);
  std::string letters;
  // Collects the letter after each '&' in lower case, so "an&passen" gives 'p' and "&Karten" gives
  // 'k'. Captions without '&', such as the divider's dashes, add nothing. The cast is needed
  // because tolower is undefined for negative char values.
  for (const auto& item : options)
    if (const auto amp = item->Caption.find('&'); amp != std::string::npos)
      letters += char(std::tolower(static_cast<unsigned char>(item->Caption[amp + 1])));
  // A copy is sorted so that the failure message can still show the letters in menu order.
  std::string unique = letters;
  std::sort(unique.begin(), unique.end());
  // On sorted letters std::unique returns the end only if no two neighbours are equal, that is, if
  // no accelerator occurs twice.
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << letters;
  // Nothing can be taken back yet, as the step history checked at the end is still empty.
  EXPECT_FALSE(f.zurcknehmen1->IsEnabled());
  EXPECT_FALSE(f.Statistik1->Enabled);
  EXPECT_FALSE(f.N1->Enabled);
  EXPECT_EQ(f.N1->Caption, std::string(42, '-'));
  EXPECT_TRUE(f.LsungsweginFilespeichern1->Enabled);
  EXPECT_EQ(f.zurcknehmen1->ShortCut, "F1");
  EXPECT_EQ(f.Speichern1->ShortCut, "Ctrl+S");
  EXPECT_EQ(f.Laden1->ShortCut, "Ctrl+L");
  EXPECT_TRUE(f.Hilfe1->ShortCut.empty());
  EXPECT_EQ(f.zurcknehmen1->Caption, "&zurücknehmen");
  EXPECT_EQ(f.auchaufLeer->Caption, "&auch auf Leerplätze nachlegen");
  EXPECT_EQ(f.engeAuslage1->Caption, "e&nge Auslage");
  EXPECT_TRUE(f.Label2->Visible);
  EXPECT_EQ(f.Label2->Caption, "Tarmelune");
  EXPECT_TRUE(f.Kartenstapel->Visible && f.Kartenstapel->Enabled);
  EXPECT_EQ(f.Kartenstapel->Tag, 0);
  EXPECT_TRUE(f.Stapelzahl->Caption.empty() && f.Zugzahllabel->Caption.empty() && f.Bemerkung->Caption.empty());
  EXPECT_FALSE(f.Info->Visible);
  for (int32_t c = 1; c <= 10; ++c) {
    EXPECT_EQ(f.Places[c]->Tag, c);
    EXPECT_TRUE(f.Places[c]->Caption.empty());
  }
  EXPECT_EQ(t.TheGame().Current.RandomSeed, t.clock.ms);  // seeded from the clock
  EXPECT_TRUE(t.TheGame().Steps.Empty());
}

TEST(MainWindow, EachOptionTogglesOnItsOwn) {
  ScratchDir dir;  // unticking "beim Beenden speichern" writes the save file
  TestTable t;
  TTarmelune& f = *t.form;
  vcl::TMenuItem* options[] = {f.erweitert, f.auchaufLeer, f.nachnamenfragen, f.beimBeendenspeichern1, f.anpassen1};
  // The second click restores the all-unticked state, which the next round's comparison relies on.
  for (vcl::TMenuItem* flipped : options) {
    flipped->Click();
    for (vcl::TMenuItem* other : options) EXPECT_EQ(other->Checked, other == flipped) << other->Name;
    flipped->Click();
    EXPECT_FALSE(flipped->Checked);
  }
}

// The ticks show the game's options: what the game sets, the menu shows, and a click changes the game's value.
TEST(MainWindow, TicksAreAViewOfTheGamesOptions) {
  // The loop unticks beimBeendenspeichern1 too, which writes the save file.
  ScratchDir dir;
  TestTable t;
  TTarmelune& f = *t.form;
  GameOptions& o = t.TheGame().Options;
  // The pointers lead straight into the game's options, so setting a value bypasses the menu
  // entirely.
  const std::vector<std::pair<vcl::TMenuItem*, bool*>> pairs = {{f.erweitert, &o.Extended},
                                                                {f.auchaufLeer, &o.DealOnEmpty},
                                                                {f.beimBeendenspeichern1, &o.SaveOnExit},
                                                                {f.engeAuslage1, &o.Narrow},
                                                                {f.nachnamenfragen, &o.AskName}};
  for (const auto& [item, value] : pairs) {
    *value = true;
    EXPECT_TRUE(item->Checked) << item->Name;
    item->Click();
    EXPECT_FALSE(*value) << item->Name;
    EXPECT_FALSE(item->Checked) << item->Name;
  }
}

TEST(MainWindow, SecondaryWindowsClearTheRemarkAndPlayOpenAndCloseSounds) {
  TestTable t;
  TTarmelune& f = *t.form;
  f.Remark("alt", RemarkSound::Refusal);
  f.Hilfe1->Click();
  f.Lizenz1->Click();
  EXPECT_EQ(t.windows.log, (std::vector<std::string>{"Hilfe", "Lizenz"}));
  // The bell belongs to the refusal remark; each window then adds its own pair, opening before
  // closing.
  EXPECT_EQ(t.sound.played, (std::vector<std::string>{"bell", "window-maximized", "window-minimized",
                                                      "window-maximized", "window-minimized"}));
  EXPECT_TRUE(f.Bemerkung->Caption.empty());
}

TEST(MainWindow, InfoPanelOpensOverTheTableAndClosesWithItsButtonOrEnter) {
  TestTable t;
  TTarmelune& f = *t.form;
  f.Info1->Click();
  EXPECT_TRUE(f.Info->Visible);
  EXPECT_EQ(f.InfoLabel2->Caption, TTarmelune::VersionText);
  EXPECT_EQ(f.InfoMemo1->Lines.size(), 4u);
  // The panel is not modal: the stock under the table still takes a click... and the OK button closes it.
  const int bx = f.Info->Left + f.InfoBtn->Left + 5, by = f.Info->Top + f.InfoBtn->Top + 5;
  // The button's position is relative to the panel, hence the sums of both offsets.
  t.Click(bx, by);
  EXPECT_FALSE(f.Info->Visible);
  f.Info1->Click();
  // A true result means the key was used, here to close the reopened panel.
  EXPECT_TRUE(f.KeyEnter());
  EXPECT_FALSE(f.Info->Visible);
  EXPECT_EQ(t.sound.played.back(), "window-minimized");
}

TEST(MainWindow, TitleCardsAndTheStockCounterIgnorePresses) {
  TestTable t;
  TTarmelune& f = *t.form;
  t.Click(f.Cards[30]->Left + 5, f.Cards[30]->Top + 5);
  t.Click(f.Stapelzahl->Left + 2, f.Stapelzahl->Top + 2);
  EXPECT_EQ(t.TheGame().Taken.SelectedCard, 0);
  EXPECT_TRUE(t.windows.log.empty());
  EXPECT_TRUE(t.sound.played.empty());
  // The stock sprite on the title screen opens the game-number dialog.
  t.Click(f.Kartenstapel->Left + 30, f.Kartenstapel->Top + 30);
  // The log is compared as a whole, so this click must have opened exactly one window.
  EXPECT_EQ(t.windows.log, (std::vector<std::string>{"Misch"}));
}

TEST(MainWindow, EndeAsksTheWindowToClose) {
  TestTable t;
  int closes = 0;
  // Counting the calls, rather than setting a flag, would also show a second request from one
  // click.
  t.form->CloseRequested = [&] { ++closes; };
  t.form->Ende1->Click();
  EXPECT_EQ(closes, 1);
}

}  // namespace
