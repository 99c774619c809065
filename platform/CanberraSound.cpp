// Named system sounds through libcanberra. A new sound cuts off the one still playing; an event name without a
// sound plays nothing, and no fallback beep is made. What each request played is logged under the category
// "tarmelune.sound" (off unless QT_LOGGING_RULES="tarmelune.sound.debug=true").
//
// The library, and the sound system behind it, is loaded at the first sound, not at the start: most starts play
// nothing before the window is up, and a game played silently never loads it.
#include "platform/CanberraSound.h"

#include "platform/SoundFiles.h"

#include <QLoggingCategory>
#include <canberra.h>

#include <dlfcn.h>

namespace {

Q_LOGGING_CATEGORY(lcSound, "tarmelune.sound", QtWarningMsg)

constexpr uint32_t kSoundId = 1;

// The functions of libcanberra that the game calls, looked up once.
struct Canberra {
  decltype(&ca_context_create) create = nullptr;
  decltype(&ca_context_destroy) destroy = nullptr;
  decltype(&ca_context_change_props) changeProps = nullptr;
  decltype(&ca_context_open) open = nullptr;
  decltype(&ca_context_play) play = nullptr;
  decltype(&ca_context_cancel) cancel = nullptr;
  decltype(&ca_strerror) strerror = nullptr;
};

template <typename F>
bool Find(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

// The library, or null when this machine lacks it; it stays loaded until the end.
const Canberra* Library() {
  static const Canberra* const api = []() -> const Canberra* {
    void* lib = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      qCDebug(lcSound, "no libcanberra: %s", dlerror());
      return nullptr;
    }
    static Canberra c;
    if (Find(lib, "ca_context_create", c.create) && Find(lib, "ca_context_destroy", c.destroy) &&
        Find(lib, "ca_context_change_props", c.changeProps) && Find(lib, "ca_context_open", c.open) &&
        Find(lib, "ca_context_play", c.play) && Find(lib, "ca_context_cancel", c.cancel) &&
        Find(lib, "ca_strerror", c.strerror))
      return &c;
    qCDebug(lcSound, "libcanberra lacks a function the game needs");
    return nullptr;
  }();
  return api;
}

int PlayEvent(const Canberra& ca, ca_context* ctx, const std::string& name) {
  return ca.play(ctx, kSoundId, CA_PROP_EVENT_ID, name.c_str(), nullptr);
}

}  // namespace

CanberraSound::CanberraSound(std::string ownDir) : ownDir_(std::move(ownDir)) {}

CanberraSound::~CanberraSound() {
  if (ctx_) Library()->destroy(ctx_);
}

bool CanberraSound::Open() {
  if (broken_) return false;
  if (ctx_) return true;
  const Canberra* ca = Library();
  if (!ca) {
    broken_ = true;
    return false;
  }
  int rc = ca->create(&ctx_);
  if (rc == CA_SUCCESS) {
    ca->changeProps(ctx_, CA_PROP_APPLICATION_NAME, "Tarmelune", nullptr);
    rc = ca->open(ctx_);
  }
  if (rc != CA_SUCCESS) {
    // No sound system on this machine: stay silent from now on.
    qCDebug(lcSound, "no sound system: %s", ca->strerror(rc));
    if (ctx_) ca->destroy(ctx_);
    ctx_ = nullptr;
    broken_ = true;
    return false;
  }
  return true;
}

void CanberraSound::Play(const std::string& eventName) {
  if (!Open()) return;
  const Canberra& ca = *Library();
  ca.cancel(ctx_, kSoundId);
  // The theme's sound for the name, the plain freedesktop theme's near name, then our own file.
  std::string source = eventName;
  int rc = PlayEvent(ca, ctx_, eventName);
  if (rc == CA_ERROR_NOTFOUND) {
    if (const std::string near = NearSoundName(eventName); !near.empty()) {
      source = near;
      rc = PlayEvent(ca, ctx_, near);
    }
  }
  if (rc == CA_ERROR_NOTFOUND) {
    if (const std::string file = OwnSoundFile(ownDir_, eventName); !file.empty()) {
      source = file;
      rc = ca.play(ctx_, kSoundId, CA_PROP_MEDIA_FILENAME, file.c_str(), nullptr);
    }
  }
  // The ALSA backend reports a missing sound device as a sound not found; a sound that is there tells them apart.
  if (rc == CA_ERROR_NOTFOUND && !SoundFileFor(eventName, ownDir_).empty()) rc = CA_ERROR_NOTAVAILABLE;
  qCDebug(lcSound, "%s: %s: %s", eventName.c_str(), source.c_str(), ca.strerror(rc));
  // Without a working sound device every call fails the same way; stop asking.
  if (rc == CA_ERROR_NODRIVER || rc == CA_ERROR_NOTAVAILABLE) broken_ = true;
}
