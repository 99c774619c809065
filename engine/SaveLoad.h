// Checks a game read from a save file before it may replace the table.
#pragma once

#include "store/SaveFile.h"

// Whether the game section of a file describes a table the game can hold: every card value 1..52 (low 8 bits);
// each tableau card in its own cell of rows 1..100 and columns 1..10, every column filled from row 1 without a
// gap; exactly the cards StockNext..104 in the stock at (0, 0), with StockNext 51..105; exactly 13 cards in each
// family 1..FamiliesDone (0..8), one in each slot; every FanRow within the grid.
bool GameSectionValid(const SaveContent& file);
