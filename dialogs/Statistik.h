// Contents of the statistics window: counters, percentages and both record tables as text items.
#pragma once

#include "store/Statistics.h"

#include <array>
#include <cstdint>
#include <string>

struct TextItem {
  std::string Caption;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int FontPx = 13;
  bool Bold = false;
  uint32_t Color = 0;  // 0xRRGGBB
};

class TStatistik {
 public:
  static constexpr const char* Caption = "Statistik über Tarmelune";
  static constexpr int ClientWidth = 674;
  static constexpr int ClientHeight = 740;
  static constexpr uint32_t Background = 0x008000;
  static constexpr uint32_t Yellow = 0xFFFF00;
  static constexpr uint32_t Red = 0xFF0000;

  TextItem PSiege, PSiegep, PVerluste, PVerlustep;
  // 1..16; Lines[1] is the laid-out template line, the others follow it down the window.
  // Width/Height of the lines are left to whoever measures the text.
  std::array<TextItem, 17> Lines;

  TStatistik();

  // Refills every item from the current statistics; called each time the window is shown.
  void FormActivate(const Statistics& s);
};
