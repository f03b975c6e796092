#pragma once
// The few SDL2 calls live sound makes, looked up in the SDL2 library when sound is first wanted, so
// that a program that only writes files never maps SDL and the libraries it brings. A program that
// already has SDL2 loaded (the live window) gets the same library, initialised state and all.
#include <SDL.h>

#include <string>

namespace virdanix::host::sound {

struct SdlAudio {
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetDefaultAudioInfo) GetDefaultAudioInfo;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_GetPerformanceCounter) GetPerformanceCounter;
  decltype(&SDL_GetPerformanceFrequency) GetPerformanceFrequency;

  // The calls, loaded once and kept for the program's life; nullptr with `why` set when the library
  // or one of the calls is missing.
  static const SdlAudio* Load(std::string& why);
};

}  // namespace virdanix::host::sound
