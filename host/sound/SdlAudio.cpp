/*
 * Opens the SDL2 runtime library by its file name with the system loader (LoadLibraryA on Windows,
 * dlopen elsewhere) and looks up each call SdlAudio holds by its SDL name. Load runs this once per
 * process through a function-local static, so every caller gets the same table of calls, or
 * nullptr with the same reason, and the library is never closed.
 */
#include "host/sound/SdlAudio.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace virdanix::host::sound {

namespace {
#ifdef _WIN32
// Beside the program, where the zip has it.
constexpr const char* kLibrary = "SDL2.dll";

void* OpenLibrary(std::string& why) {
  HMODULE library = ::LoadLibraryA(kLibrary);
  if (library == nullptr) {
    // LoadLibraryA gives back only a null handle, so the Windows error number goes into the
    // message.
    why = std::string("cannot load ") + kLibrary + " (Windows error " + std::to_string(::GetLastError()) + ")";
  }
  return reinterpret_cast<void*>(library);
}

void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
// The name the SDL2 runtime library has carried on Linux for all of SDL 2.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

void* OpenLibrary(std::string& why) {
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror gives the loader's own reason; the fixed message is used only when it gives none.
    const char* error = ::dlerror();
    why = error != nullptr ? error : std::string("cannot load ") + kLibrary;
  }
  return library;
}

void* Symbol(void* library, const char* name) { return ::dlsym(library, name); }
#endif

struct Loaded {
  SdlAudio calls{};
  std::string why;
};

template <typename Call>
bool Find(void* library, const char* name, Call& call, std::string& why) {
  // Sets `why` only on a miss, and the && chain in LoadOnce stops at the first miss, so the
  // message names the first call missing.
  call = reinterpret_cast<Call>(Symbol(library, name));
  if (call == nullptr) why = std::string(kLibrary) + " has no " + name;
  return call != nullptr;
}

Loaded LoadOnce() {
  Loaded loaded;
  // Never closed: the audio thread SDL starts may outlive any one user of it.
  void* library = OpenLibrary(loaded.why);
  if (library == nullptr) return loaded;
  SdlAudio& c = loaded.calls;
  std::string& why = loaded.why;
  const bool found = Find(library, "SDL_InitSubSystem", c.InitSubSystem, why) &&
                     Find(library, "SDL_QuitSubSystem", c.QuitSubSystem, why) &&
                     Find(library, "SDL_GetError", c.GetError, why) &&
                     Find(library, "SDL_GetDefaultAudioInfo", c.GetDefaultAudioInfo, why) &&
                     Find(library, "SDL_OpenAudioDevice", c.OpenAudioDevice, why) &&
                     Find(library, "SDL_PauseAudioDevice", c.PauseAudioDevice, why) &&
                     Find(library, "SDL_CloseAudioDevice", c.CloseAudioDevice, why) &&
                     Find(library, "SDL_GetPerformanceCounter", c.GetPerformanceCounter, why) &&
                     Find(library, "SDL_GetPerformanceFrequency", c.GetPerformanceFrequency, why);
  // A partly filled table is wiped, so either every pointer is set or none is, and Load can test
  // InitSubSystem alone.
  if (!found) c = SdlAudio{};
  return loaded;
}
}  // namespace

const SdlAudio* SdlAudio::Load(std::string& why) {
  // Initialised on the first call only, thread-safely as any function-local static; a failure is
  // kept too, so a missing library is never looked for again.
  static const Loaded loaded = LoadOnce();
  why = loaded.why;
  return loaded.calls.InitSubSystem != nullptr ? &loaded.calls : nullptr;
}

}  // namespace virdanix::host::sound
