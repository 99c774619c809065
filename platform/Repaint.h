// Which areas of a form an event has changed: the controls' looks before and after, compared control by control.
#pragma once

#include "platform/Vcl.h"

#include <QRect>
#include <QRegion>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

class RepaintTracker {
 public:
  explicit RepaintTracker(const TForm& form) : form_(form) {}

  // Remembers how every control of the form looks now.
  void Take();
  // The areas whose look changed since the last Take: where a changed control was and where it is now. Nothing
  // when the form gained or lost controls, which asks for a repaint of everything.
  std::optional<QRegion> Changed();

 private:
  struct Look {
    QRect rect;
    bool visible = false;
    int z = 0;
    TPicture picture;
    std::string text;
    uint32_t color = 0;
  };
  using Looks = std::vector<std::pair<const TControl*, Look>>;
  void Capture(Looks& looks) const;

  const TForm& form_;
  Looks before_;
  Looks after_;  // kept between calls to spare the allocations on every pointer step
};

}  // namespace vcl
