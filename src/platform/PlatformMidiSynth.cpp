#include "platform/PlatformMidiSynth.h"

#include "platform/PlatformAudio.h"
#include "platform/PlatformFiles.h"
#include "platform/SysUtils.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

std::mutex FactoryLock;
std::function<std::unique_ptr<TPlatformMidiOut>()> Factory;

const char* const SoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                  "/usr/share/sounds/sf3/default-GM.sf3"};

void QuietLog(int, const char*, void*) {}

// The soundfont loads on a thread of its own, so start-up does not wait for it. Until it is
// in, the synthesiser renders silence and every message waits for it, so nothing is lost and a
// song asked for early still plays from its start.
class TSoundFontSynth {
public:
  explicit TSoundFontSynth(fluid_synth_t* synth) : Synth(synth), Loader([this] { Load(); }) {}
  ~TSoundFontSynth() { Await(); }

  // For the audio thread: never waits.
  bool Ready() const { return Loaded.load(std::memory_order_acquire); }
  // Waits for the soundfont; false when it could not be loaded.
  bool Await() {
    std::call_once(Joined, [this] { Loader.join(); });
    return Font != FLUID_FAILED;
  }

private:
  void Load() {
    // The loader's own OpenMP team would spin on every core long after a load that one thread
    // does faster; the runtime is there only when the synthesiser brought it.
    using TSetThreads = void (*)(int);
    if (auto setThreads = reinterpret_cast<TSetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
      setThreads(1);
    for (const char* path : SoundFonts)
      if (FileExists(path) && (Font = fluid_synth_sfload(Synth, path, 1)) != FLUID_FAILED) break;
    Loaded.store(Font != FLUID_FAILED, std::memory_order_release);
  }

  fluid_synth_t* Synth;
  int Font = FLUID_FAILED;
  std::atomic<bool> Loaded{false};
  std::once_flag Joined;
  std::thread Loader;
};

// Past its last voice the synthesiser renders only the fading tails of its reverb and chorus,
// then nothing but its dither. Once a while of output stays within the dither, it sleeps: it
// renders nothing until the next message reaches it.
class TSynthSource : public TPlatformAudioSource {
public:
  static constexpr int SleepAfterFrames = AudioOutputRate / 10;

  TSynthSource(fluid_synth_t* synth, const TSoundFontSynth& font) : Synth(synth), Font(font) {}

  // After every message: the next rendering wakes the synthesiser.
  void Touch() { Messages.fetch_add(1, std::memory_order_acq_rel); }

  void Render(int32_t* mix, int frames) override {
    if (!Font.Ready()) return;
    uint32_t messages = Messages.load(std::memory_order_acquire);
    if (Sleeping && messages == SleptAt) return;
    Sleeping = false;
    int16_t buffer[2 * (AudioOutputRate / 1000 + 1)];
    if (fluid_synth_write_s16(Synth, frames, buffer, 0, 2, buffer, 1, 2) != FLUID_OK) return;
    bool dither = true;
    for (int i = 0; i < 2 * frames; ++i) {
      mix[i] += buffer[i];
      dither = dither && buffer[i] >= -1 && buffer[i] <= 1;
    }
    QuietFrames =
        dither && fluid_synth_get_active_voice_count(Synth) == 0 ? QuietFrames + frames : 0;
    if (QuietFrames >= SleepAfterFrames) {
      Sleeping = true;
      SleptAt = messages; // a message sent while this block rendered wakes it at once
      QuietFrames = 0;
    }
  }

private:
  fluid_synth_t* Synth;
  const TSoundFontSynth& Font;
  std::atomic<uint32_t> Messages{0};
  // The audio thread's own.
  bool Sleeping = false;
  uint32_t SleptAt = 0;
  int QuietFrames = 0;
};

class TFluidMidiOut : public TPlatformMidiOut {
public:
  TFluidMidiOut() {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
      for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, QuietLog, nullptr);
    });
    if (std::none_of(std::begin(SoundFonts), std::end(SoundFonts), FileExists))
      throw Exception("No General MIDI soundfont");
    Settings = new_fluid_settings();
    if (Settings == nullptr) throw Exception("The synthesiser cannot be created");
    fluid_settings_setnum(Settings, "synth.sample-rate", AudioOutputRate);
    fluid_settings_setint(Settings, "synth.device-id", 16); // GS and XG resets address it
    fluid_settings_setnum(Settings, "synth.gain", 0.5);
    Synth = new_fluid_synth(Settings);
    if (Synth == nullptr) {
      delete_fluid_settings(Settings);
      throw Exception("The synthesiser cannot be created");
    }
    Font = std::make_unique<TSoundFontSynth>(Synth);
    Source = std::make_shared<TSynthSource>(Synth, *Font);
    Output = AddAudioSource(Source);
  }

  ~TFluidMidiOut() override {
    Output.reset(); // no rendering after this
    Font.reset();
    delete_fluid_synth(Synth);
    delete_fluid_settings(Settings);
  }

  void ShortMessage(uint32_t message) override {
    if (!Font->Await()) return;
    int status = message & 0xFF;
    int channel = status & 0x0F;
    int data1 = (message >> 8) & 0x7F;
    int data2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(Synth, channel, data1);
      break;
    case 0x90:
      fluid_synth_noteon(Synth, channel, data1, data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(Synth, channel, data1, data2);
      break;
    case 0xB0:
      fluid_synth_cc(Synth, channel, data1, data2);
      break;
    case 0xC0:
      fluid_synth_program_change(Synth, channel, data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(Synth, channel, data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(Synth, channel, data1 | (data2 << 7));
      break;
    default:
      break;
    }
    Source->Touch();
  }

  void LongMessage(const uint8_t* data, size_t size) override {
    // The synthesiser takes the bytes between 0xF0 and 0xF7.
    if (size < 2 || data[0] != 0xF0 || !Font->Await()) return;
    size_t length = data[size - 1] == 0xF7 ? size - 2 : size - 1;
    fluid_synth_sysex(Synth, reinterpret_cast<const char*>(data + 1), static_cast<int>(length),
                      nullptr, nullptr, nullptr, 0);
    Source->Touch();
  }

  void Reset() override {
    if (!Font->Await()) return;
    fluid_synth_all_notes_off(Synth, -1);
    Source->Touch();
  }

private:
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  std::unique_ptr<TSoundFontSynth> Font;
  std::shared_ptr<TSynthSource> Source;
  std::unique_ptr<TPlatformAudioHandle> Output;
};

} // namespace

std::unique_ptr<TPlatformMidiOut> OpenMidiOut() {
  {
    std::lock_guard<std::mutex> lock(FactoryLock);
    if (Factory) return Factory();
  }
  return std::make_unique<TFluidMidiOut>();
}

void SetMidiOutFactory(std::function<std::unique_ptr<TPlatformMidiOut>()> factory) {
  std::lock_guard<std::mutex> lock(FactoryLock);
  Factory = std::move(factory);
}
