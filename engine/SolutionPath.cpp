// The solution path file, built from values alone so that it is checked byte for byte without a table.
#include "engine/SolutionPath.h"

#include "core/SolutionText.h"
#include "platform/Cp1252.h"

std::string SolutionPathText(int32_t gameNumber, const std::vector<core::Step>& steps) {
  std::string text;
  for (const std::string& line : core::SolutionLines(gameNumber, steps)) text += line + "\r\n";
  return vcl::Utf8ToCp1252(text);
}
