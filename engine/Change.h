// What an action did to the game: which cards it moved from which place to which, and what it meant. The game
// collects one record per thing that happened, in order; whoever shows the table (the screen reader's words, the
// cards' travel) takes them after each input.
#pragma once

#include "core/Play.h"
#include "core/Step.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using core::CardMove;

struct Change {
  enum class Kind {
    NewGame,    // game Count was dealt
    Loaded,     // a saved game was taken over
    Taken,      // the run from Card to Last (Count cards) in Column became the selection
    GivenUp,    // the selection headed by Card was given up
    Placed,     // the run from Card to Last went from column From onto Column; Open lies open in From now
    Dealt,      // a card went onto the columns; Count cards are left in the stock
    Family,     // the family whose King is Card went from Column to the foundation, the Count-th of eight
    TakenBack,  // Step was taken back
    Redone,     // Step is made again: what making it did follows
    Refused,    // Words say why
    Said,       // Words stay on the remark line: a hint, the solver's play
    PlayOut,    // from here the solver plays the game out
    Won,        // the game is won
  };
  Change() = default;
  explicit Change(Kind what, int32_t card = 0, int32_t column = 0, int32_t count = 0)
      : What(what), Card(card), Column(column), Count(count) {}
  Change(Kind what, std::string words) : What(what), Words(std::move(words)) {}
  Change(Kind what, const core::Step& step) : What(what), Step(step) {}

  Kind What = Kind::Said;
  int32_t Card = 0, Column = 0, From = 0, Count = 0, Last = 0, Open = 0;
  std::string Words;
  core::Step Step;
  std::vector<CardMove> Moves;  // in the order the cards went, parked pieces through their interim places
};
