// Named system sounds through libcanberra. A new sound cuts off the one still playing; an event name without a
// sound plays nothing, and no fallback beep is made. What each request played is logged under the category
// "tarmelune.sound" (off unless QT_LOGGING_RULES="tarmelune.sound.debug=true").
#include "platform/CanberraSound.h"

#include "platform/SoundFiles.h"

#include <QLoggingCategory>
#include <canberra.h>

namespace {

Q_LOGGING_CATEGORY(lcSound, "tarmelune.sound", QtWarningMsg)

constexpr uint32_t kSoundId = 1;

int PlayEvent(ca_context* ctx, const std::string& name) {
  return ca_context_play(ctx, kSoundId, CA_PROP_EVENT_ID, name.c_str(), nullptr);
}

}  // namespace

CanberraSound::CanberraSound(std::string ownDir) : ownDir_(std::move(ownDir)) {}

CanberraSound::~CanberraSound() {
  if (ctx_) ca_context_destroy(ctx_);
}

bool CanberraSound::Open() {
  if (broken_) return false;
  if (ctx_) return true;
  int rc = ca_context_create(&ctx_);
  if (rc == CA_SUCCESS) {
    ca_context_change_props(ctx_, CA_PROP_APPLICATION_NAME, "Tarmelune", nullptr);
    rc = ca_context_open(ctx_);
  }
  if (rc != CA_SUCCESS) {
    // No sound system on this machine: stay silent from now on.
    qCDebug(lcSound, "no sound system: %s", ca_strerror(rc));
    if (ctx_) ca_context_destroy(ctx_);
    ctx_ = nullptr;
    broken_ = true;
    return false;
  }
  return true;
}

void CanberraSound::Play(const std::string& eventName) {
  if (!Open()) return;
  ca_context_cancel(ctx_, kSoundId);
  // The theme's sound for the name, the plain freedesktop theme's near name, then our own file.
  std::string source = eventName;
  int rc = PlayEvent(ctx_, eventName);
  if (rc == CA_ERROR_NOTFOUND) {
    if (const std::string near = NearSoundName(eventName); !near.empty()) {
      source = near;
      rc = PlayEvent(ctx_, near);
    }
  }
  if (rc == CA_ERROR_NOTFOUND) {
    if (const std::string file = OwnSoundFile(ownDir_, eventName); !file.empty()) {
      source = file;
      rc = ca_context_play(ctx_, kSoundId, CA_PROP_MEDIA_FILENAME, file.c_str(), nullptr);
    }
  }
  // The ALSA backend reports a missing sound device as a sound not found; a sound that is there tells them apart.
  if (rc == CA_ERROR_NOTFOUND && !SoundFileFor(eventName, ownDir_).empty()) rc = CA_ERROR_NOTAVAILABLE;
  qCDebug(lcSound, "%s: %s: %s", eventName.c_str(), source.c_str(), ca_strerror(rc));
  // Without a working sound device every call fails the same way; stop asking.
  if (rc == CA_ERROR_NODRIVER || rc == CA_ERROR_NOTAVAILABLE) broken_ = true;
}
