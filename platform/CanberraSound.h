// Named system sounds through libcanberra: played in the background, silent when no sound system is there.
#pragma once

#include "platform/Services.h"

struct ca_context;

class CanberraSound : public ISound {
 public:
  CanberraSound();
  ~CanberraSound() override;
  void Play(const std::string& eventName) override;

 private:
  ca_context* ctx_ = nullptr;
  bool broken_ = false;
};
