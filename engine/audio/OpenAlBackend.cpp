#include "audio/OpenAlBackend.h"

#include <al.h>
#include <alc.h>
#ifndef __EMSCRIPTEN__
#include <efx.h>  // the browser's OpenAL has no effects extension
#endif

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/NullAudioBackend.h"
#include "core/Log.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define QW_HAS_ALSA 1
#endif

namespace qw {

namespace {

#ifdef QW_HAS_ALSA
// alsa-lib's snd_lib_error_handler_t. The library is opened by name, not linked: it is only there
// for OpenAL's ALSA backend, and the handler set here is the one OpenAL's copy of it then uses.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

class OpenAlBackend final : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {
    m_sources.reserve(64);
    m_buffers.reserve(64);
    alDistanceModel(AL_NONE);  // every sound plays at the listener
  }

  ~OpenAlBackend() override {
    if (!m_sources.empty()) {
      alSourceStopv(static_cast<ALsizei>(m_sources.size()), m_sources.data());
      alDeleteSources(static_cast<ALsizei>(m_sources.size()), m_sources.data());
    }
    for (const auto& [id, buffer] : m_buffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
  }

  std::string Describe() const override {
    const ALCchar* name = alcGetString(m_device, ALC_DEVICE_SPECIFIER);
    return std::string("OpenAL on ") + (name ? name : "the default device");
  }

  int CreateVoice() override {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return -1;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    m_sources.push_back(source);
    return static_cast<int>(m_sources.size()) - 1;
  }

  void Play(int voice, const AudioClip& clip, float gain, bool loop) override {
    const ALuint source = Source(voice);
    if (!source) return;
    alSourceStop(source);
    const ALuint buffer = BufferFor(clip);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (!buffer) return;
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    alSourcePlay(source);
    if (m_paused) alSourcePause(source);
    Check("playing a sound");
  }

  void Stop(int voice) override {
    if (ALuint source = Source(voice)) alSourceStop(source);
  }
  void SetGain(int voice, float gain) override {
    if (ALuint source = Source(voice)) alSourcef(source, AL_GAIN, gain);
  }
  void SetLoop(int voice, bool loop) override {
    if (ALuint source = Source(voice)) alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  bool IsPlaying(int voice) const override {
    const ALuint source = Source(voice);
    if (!source) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;  // only this backend pauses, for the app
  }

  void SetMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

  void SetPaused(bool paused) override {
    m_paused = paused;
    for (ALuint source : m_sources) {
      ALint state = AL_STOPPED;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      if (paused && state == AL_PLAYING) alSourcePause(source);
      if (!paused && state == AL_PAUSED) alSourcePlay(source);  // goes on from where it was held
    }
  }

  void Update(float) override {}  // the device keeps its own time

 private:
  ALuint Source(int voice) const {
    return voice >= 0 && voice < static_cast<int>(m_sources.size()) ? m_sources[static_cast<std::size_t>(voice)] : 0;
  }

  // The clip's buffer, uploaded on its first play; 0 when it cannot be.
  ALuint BufferFor(const AudioClip& clip) {
    if (auto it = m_buffers.find(clip.Id()); it != m_buffers.end()) return it->second;
    ALuint buffer = 0;
    if (clip.FrameCount() > 0) {
      alGetError();
      alGenBuffers(1, &buffer);
      const auto samples = clip.Samples();
      alBufferData(buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                   static_cast<ALsizei>(samples.size_bytes()), clip.SampleRate());
      if (!Check(("uploading \"" + clip.Name() + "\"").c_str())) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
      }
    }
    m_buffers.emplace(clip.Id(), buffer);  // a clip that fails once is not tried again
    return buffer;
  }

  // False after an AL error, logged the first time.
  bool Check(const char* what) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    if (!m_errorLogged) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
      Log::Error("audio: OpenAL error ", code, " ", what, "; later errors are not logged");
    }
    m_errorLogged = true;
    return false;
  }

  ALCdevice* m_device;
  ALCcontext* m_context;
  std::vector<ALuint> m_sources;                        // voice i is m_sources[i]
  std::unordered_map<std::uint64_t, ALuint> m_buffers;  // by clip id
  bool m_paused = false;
  bool m_errorLogged = false;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenAlBackend(std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no OpenAL device opens";
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  const ALCint* attributes = nullptr;  // Web Audio keeps no mixing state of its own to save
#else
  // No auxiliary sends: the game uses no effects, and each send is mixing state for every voice.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    error = "the OpenAL device gives no context";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlBackend>(device, context);
}

void QuietSoundLibraries() {
  static bool quiet = false;
  if (quiet) return;
  quiet = true;
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);  // a value the user gave is kept
#ifdef QW_HAS_ALSA
  // Kept open for the rest of the run, so the handler stays set when OpenAL loads the library.
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
      set(&DropAlsaMessage);
  }
#endif
}

std::unique_ptr<AudioBackend> SelectAudioBackend(bool headless, bool libraryMessages) {
  if (headless) {
    Log::Info("audio: headless; the game is muted");
    return std::make_unique<NullAudioBackend>();
  }
  if (!libraryMessages) QuietSoundLibraries();
  std::string error;
  if (auto device = CreateOpenAlBackend(error)) return device;
  Log::Warning("audio: no sound device (", error, "); the game is muted");
  return std::make_unique<NullAudioBackend>();
}

}  // namespace qw
