/*
 * Sound buffers register a voice with one shared mixer, which either the SDL callback or a timer
 * drives through Mix. Mix lets the clock listeners run, sums the voices, clamps the result, passes
 * each piece to the capture file and then moves the clock. Handles and a running capture own the
 * mixer, so it is created on first use and goes with its last owner. Locks nest in one order: the
 * mixer's lock first, then a voice's or the capture's.
 */
#include "platform/PlatformAudio.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

class TAudioMixer;

namespace {

// First frame of millisecond ms.
uint64_t FrameOfMs(uint64_t ms) {
  // There are 44.1 frames to a millisecond, rounded down from the total, so the error never adds
  // up: milliseconds 0 to 8 get 44 frames, and millisecond 9 gets 45 (396 to 441).
  return ms * AudioOutputRate / 1000;
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The WAV file of StartAudioCapture.
struct TCapture {
  std::mutex Lock;
  FILE* File = nullptr;
  uint32_t DataBytes = 0;
  std::shared_ptr<TAudioMixer> Mixer;

  // Runs once with DataBytes at 0 to reserve the space and again at the end with the final sizes.
  // It returns to the end of the file so that samples are appended after it. The caller holds Lock
  // and has File open.
  void WriteHeader() {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                     ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0,   0,   0,   0,   0,   0,
                     0,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 bytes of header, plus the
    // samples.
    PutLe32(h + 4, 36 + DataBytes);
    PutLe32(h + 24, AudioOutputRate);
    PutLe32(h + 28, AudioOutputRate * 4);
    PutLe32(h + 40, DataBytes);
    std::fseek(File, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, File);
    std::fseek(File, 0, SEEK_END);
  }
};

TCapture& Capture() {
  static TCapture capture;
  return capture;
}

void WriteCaptured(const int16_t* samples, int frames) {
  TCapture& capture = Capture();
  std::lock_guard<std::mutex> lock(capture.Lock);
  if (capture.File == nullptr) return;
  size_t bytes = static_cast<size_t>(frames) * 4;
  // Subtracting from the limit instead of adding to DataBytes keeps the test from overflowing. A
  // piece that does not fit is dropped whole.
  if (capture.DataBytes > 0xFFFFFFFFu - 44 - bytes) return; // a WAV file ends at 4 GB
  std::fwrite(samples, 1, bytes, capture.File);
  capture.DataBytes += static_cast<uint32_t>(bytes);
}

} // namespace

// Lets AudioClockMs read the clock without creating a mixer or prolonging the life of one.
static std::atomic<TAudioMixer*> LiveMixer{nullptr};

class TAudioMixer : public std::enable_shared_from_this<TAudioMixer> {
public:
  TAudioMixer() {
    LiveMixer = this;
    if (!Platform().IsHeadless() && OpenDevice()) return;
    // No device, or headless: a timer pulls the mix along the platform clock.
    bool headless = Platform().IsHeadless();
    uint32_t now = Platform().TimeMs();
    // Headless, the audio clock equals the platform clock; without a device it starts at 0.
    // Created at 5000 ms, a headless mixer starts with Ms 5000 and MixedFrames 220500, the other
    // with both at 0.
    ClockOffsetMs = headless ? 0 : now;
    Ms = now - ClockOffsetMs;
    CompletedMs = static_cast<uint32_t>(Ms);
    MixedFrames = FrameOfMs(Ms);
    // Started last, because Pull reads the fields set above.
    PullTimer = Platform().StartTimer(headless ? 1 : 10, [this] { Pull(); });
  }

  ~TAudioMixer() {
    TAudioMixer* self = this;
    // Clears the pointer only if it is still this mixer's: Acquire can already have made a
    // successor once the last owner let go.
    LiveMixer.compare_exchange_strong(self, nullptr);
    PullTimer.reset();
    if (Device != 0) {
      // Waits for a running callback to finish, so Mix is not using the members when they are
      // destroyed.
      SDL_CloseAudioDevice(Device);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  static std::shared_ptr<TAudioMixer> Acquire() {
    static std::mutex lock;
    // Weak, so that this static does not itself keep the mixer alive. The lock makes two
    // simultaneous first callers share one mixer.
    static std::weak_ptr<TAudioMixer> current;
    std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<TAudioMixer> mixer = current.lock();
    if (!mixer) {
      mixer = std::make_shared<TAudioMixer>();
      current = mixer;
    }
    return mixer;
  }

  std::unique_ptr<TPlatformAudioHandle> Add(std::shared_ptr<TPlatformAudioSource> source,
                                            std::function<void(uint32_t)> listener) {
    std::lock_guard<std::mutex> lock(Lock);
    // One id serves both lists, so Remove needs no knowledge of which kind was added. Ids start at
    // 1 and are not reused.
    uint64_t id = ++LastId;
    if (source) Sources.push_back({id, std::move(source)});
    if (listener) Listeners.push_back({id, std::move(listener)});
    return std::unique_ptr<TPlatformAudioHandle>(new TPlatformAudioHandle(shared_from_this(), id));
  }

  // Mix holds the same lock while it renders and notifies, so after this returns the entry is
  // neither running nor called again. For the same reason a source or listener must not add or
  // destroy a handle from inside its call: the mutex is not recursive.
  void Remove(uint64_t id) {
    std::lock_guard<std::mutex> lock(Lock);
    std::erase_if(Sources, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(Listeners, [id](const auto& entry) { return entry.first == id; });
  }

  uint32_t ClockMs() const { return CompletedMs.load(std::memory_order_acquire); }

  // Mixes `frames` frames in 1 ms pieces, each after the clock listeners of its millisecond.
  void Mix(int16_t* out, int frames) {
    while (frames > 0) {
      // Taken anew for each piece, so that Add and Remove can get in between pieces of a long
      // buffer.
      std::lock_guard<std::mutex> lock(Lock);
      uint64_t pieceStart = FrameOfMs(Ms);
      uint64_t pieceEnd = FrameOfMs(Ms + 1);
      // A buffer can end inside a millisecond. After 1024 frames, 10 of the 44 frames of
      // millisecond 23 (from frame 1014) are done; the next call mixes the other 34 without
      // notifying the listeners twice.
      if (MixedFrames == pieceStart)
        for (auto& entry : Listeners) entry.second(static_cast<uint32_t>(Ms));
      int n = static_cast<int>(std::min<uint64_t>(frames, pieceEnd - MixedFrames));
      std::fill_n(Accumulator, 2 * n, 0);
      for (auto& entry : Sources) entry.second->Render(Accumulator, n);
      // Clamped only after all sources are summed, so loud sums saturate instead of wrapping
      // around.
      for (int i = 0; i < 2 * n; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(Accumulator[i], -32768, 32767));
      WriteCaptured(out, n);
      MixedFrames += n;
      // The clock moves only when the millisecond is complete. The release store pairs with the
      // acquire load in ClockMs.
      if (MixedFrames == pieceEnd)
        CompletedMs.store(static_cast<uint32_t>(++Ms), std::memory_order_release);
      out += 2 * n;
      frames -= n;
    }
  }

private:
  bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = AudioOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = [](void* self, Uint8* stream, int length) {
      static_cast<TAudioMixer*>(self)->Mix(reinterpret_cast<int16_t*>(stream), length / 4);
    };
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The final 0 allows no deviation from the wanted format, so SDL converts where needed and the
    // callback can count on 4 bytes per frame.
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (Device == 0) {
      // Balanced here because the destructor quits the subsystem only when Device is set.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
  }

  // Catches up with the elapsed time however late the timer is: 10 ms make 441 frames. The target
  // lies on a millisecond boundary, so no millisecond is left half mixed. The samples in scratch
  // are discarded; the capture and the clock are what remains.
  void Pull() {
    uint64_t target = FrameOfMs(Platform().TimeMs() - ClockOffsetMs);
    int16_t scratch[2 * 1024];
    while (MixedFrames < target) {
      int n = static_cast<int>(std::min<uint64_t>(1024, target - MixedFrames));
      Mix(scratch, n);
    }
  }

  std::mutex Lock;
  uint64_t LastId = 0;
  std::vector<std::pair<uint64_t, std::shared_ptr<TPlatformAudioSource>>> Sources;
  std::vector<std::pair<uint64_t, std::function<void(uint32_t)>>> Listeners;
  // Room for the longest piece, 45 stereo frames.
  int32_t Accumulator[2 * (AudioOutputRate / 1000 + 1)];
  uint64_t MixedFrames = 0;
  uint64_t Ms = 0;                      // milliseconds mixed whole
  std::atomic<uint32_t> CompletedMs{0}; // the same, for other threads
  SDL_AudioDeviceID Device = 0;
  uint32_t ClockOffsetMs = 0;
  std::unique_ptr<TPlatformTimer> PullTimer;
};

TPlatformAudioHandle::~TPlatformAudioHandle() {
  // Remove has released the mixer's lock before the Mixer member is dropped, which may destroy the
  // mixer.
  Mixer->Remove(Id);
}

std::unique_ptr<TPlatformAudioHandle> AddAudioSource(std::shared_ptr<TPlatformAudioSource> source) {
  return TAudioMixer::Acquire()->Add(std::move(source), nullptr);
}

std::unique_ptr<TPlatformAudioHandle>
AddAudioClockListener(std::function<void(uint32_t)> listener) {
  return TAudioMixer::Acquire()->Add(nullptr, std::move(listener));
}

uint32_t AudioClockMs() {
  TAudioMixer* mixer = LiveMixer.load();
  return mixer != nullptr ? mixer->ClockMs() : 0;
}

bool StartAudioCapture(const std::string& path) {
  StopAudioCapture();
  // Declared before the lock and so released after it. If the file cannot be opened this may be
  // the last reference, and closing the device waits for a callback that may itself want the
  // capture's lock.
  auto mixer = TAudioMixer::Acquire();
  TCapture& capture = Capture();
  std::lock_guard<std::mutex> lock(capture.Lock);
  capture.File = std::fopen(path.c_str(), "wb");
  if (capture.File == nullptr) return false;
  capture.DataBytes = 0;
  capture.WriteHeader();
  capture.Mixer = std::move(mixer);
  return true;
}

void StopAudioCapture() {
  // Outlives the locked block, so a last reference is dropped without the capture's lock, for
  // which a callback may be waiting while the device closes.
  std::shared_ptr<TAudioMixer> mixer;
  TCapture& capture = Capture();
  {
    std::lock_guard<std::mutex> lock(capture.Lock);
    if (capture.File != nullptr) {
      capture.WriteHeader();
      std::fclose(capture.File);
      capture.File = nullptr;
    }
    mixer = std::move(capture.Mixer);
  }
}

bool MakePcm(int channels, int sampleRate, int bitsPerSample, const uint8_t* data, size_t size,
             TPlatformPcm& pcm) {
  if (channels < 1 || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16)) return false;
  size_t frameBytes = static_cast<size_t>(channels) * (bitsPerSample / 8);
  // An incomplete last frame is dropped: 7 bytes of 16-bit stereo give one frame, 2 samples.
  size_t count = size / frameBytes * channels;
  pcm.Channels = channels;
  pcm.SampleRate = sampleRate;
  pcm.BytesPerFrame = static_cast<int>(frameBytes);
  pcm.Samples.resize(count);
  // 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
  for (size_t i = 0; i < count; ++i)
    pcm.Samples[i] = bitsPerSample == 8
                         ? static_cast<int16_t>((data[i] - 128) << 8)
                         : static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return true;
}

double GainOfHundredthsDb(int hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0;
  // A factor of ten is 20 dB, or 2000 hundredths: -600 gives about 0.5. Levels above 0 count as 0,
  // so nothing is amplified.
  return std::pow(10.0, std::min(hundredthsDb, 0) / 2000.0);
}

void PanGains(int pan, double& left, double& right) {
  left = pan > 0 ? GainOfHundredthsDb(-pan) : 1.0;
  right = pan < 0 ? GainOfHundredthsDb(pan) : 1.0;
}

// The state shared by a sound buffer and the mixing thread. The buffer's methods change the fields
// directly, holding Lock.
class TPlatformSoundBuffer::TVoice : public TPlatformAudioSource {
public:
  explicit TVoice(std::shared_ptr<const TPlatformPcm> pcm)
      : Pcm(std::move(pcm)), Step(ResampleStep(Pcm->SampleRate)) {}

  void Render(int32_t* mix, int frames) override {
    std::lock_guard<std::mutex> lock(Lock);
    if (!Playing) return;
    const uint64_t count = Pcm->Frames();
    const int channels = Pcm->Channels;
    const int16_t* samples = Pcm->Samples.data();
    const float gainL = static_cast<float>(Gain * LeftPan);
    const float gainR = static_cast<float>(Gain * RightPan);
    for (int i = 0; i < frames; ++i) {
      uint64_t index = Position >> 32;
      if (index >= count) {
        // The end rewinds, so the next Play starts from the beginning. An empty sound stops even
        // when looping, which also keeps the modulo below from dividing by zero.
        if (!Looping || count == 0) {
          Playing = false;
          Position = 0;
          return;
        }
        // A step longer than the whole sound wraps it more than once.
        Position %= count << 32;
        index = Position >> 32;
      }
      // The last frame is blended towards the first when looping and held otherwise.
      uint64_t next = index + 1 < count ? index + 1 : (Looping ? 0 : index);
      float frac = static_cast<float>(Position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
      const int16_t* a = samples + index * channels;
      const int16_t* b = samples + next * channels;
      float left = a[0] + (b[0] - a[0]) * frac;
      float right = channels == 2 ? a[1] + (b[1] - a[1]) * frac : left;
      mix[2 * i] += static_cast<int32_t>(left * gainL);
      mix[2 * i + 1] += static_cast<int32_t>(right * gainR);
      Position += Step;
    }
    // Between renders a looping voice stands inside its sound.
    if (Looping && count > 0) Position %= count << 32;
  }

  std::mutex Lock;
  std::shared_ptr<const TPlatformPcm> Pcm;
  bool Playing = false;
  bool Looping = false;
  uint64_t Position = 0; // frames, 32.32 fixed point
  // Source frames per output frame: 22050 Hz gives one half, so each source frame spans two output
  // frames.
  uint64_t Step;
  double Gain = 1.0;
  double LeftPan = 1.0;
  double RightPan = 1.0;
};

TPlatformSoundBuffer::TPlatformSoundBuffer(std::shared_ptr<const TPlatformPcm> pcm)
    : Voice(std::make_shared<TVoice>(std::move(pcm))), Handle(AddAudioSource(Voice)) {}

// Handle is declared after Voice and so is destroyed first, taking the voice out of the mix.
TPlatformSoundBuffer::~TPlatformSoundBuffer() = default;

std::unique_ptr<TPlatformSoundBuffer> TPlatformSoundBuffer::Duplicate() const {
  // Made before the voice is locked: registering takes the mixer's lock, and the reverse order of
  // Mix could deadlock. The copy starts stopped at position 0, and Render leaves a stopped voice
  // before it reads the fields set below.
  auto copy = std::make_unique<TPlatformSoundBuffer>(Voice->Pcm);
  std::lock_guard<std::mutex> lock(Voice->Lock);
  copy->Voice->Step = Voice->Step;
  copy->Voice->Gain = Voice->Gain;
  copy->Voice->LeftPan = Voice->LeftPan;
  copy->Voice->RightPan = Voice->RightPan;
  return copy;
}

// Leaves the position alone, so a stopped sound resumes where it was.
void TPlatformSoundBuffer::Play(bool looping) {
  std::lock_guard<std::mutex> lock(Voice->Lock);
  Voice->Playing = true;
  Voice->Looping = looping;
}

void TPlatformSoundBuffer::Stop() {
  std::lock_guard<std::mutex> lock(Voice->Lock);
  Voice->Playing = false;
}

void TPlatformSoundBuffer::SetCurrentPosition(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(Voice->Lock);
  // Rounds down to a whole frame: byte 10 of a 4-byte format is frame 2, read back as byte 8. A
  // position past the end is held at the end.
  uint64_t frame = bytes / static_cast<uint32_t>(std::max(Voice->Pcm->BytesPerFrame, 1));
  Voice->Position = std::min<uint64_t>(frame, Voice->Pcm->Frames()) << 32;
}

uint32_t TPlatformSoundBuffer::GetCurrentPosition() const {
  std::lock_guard<std::mutex> lock(Voice->Lock);
  return static_cast<uint32_t>((Voice->Position >> 32) * Voice->Pcm->BytesPerFrame);
}

bool TPlatformSoundBuffer::IsPlaying() const {
  std::lock_guard<std::mutex> lock(Voice->Lock);
  return Voice->Playing;
}

void TPlatformSoundBuffer::SetVolume(int hundredthsDb) {
  double gain = GainOfHundredthsDb(hundredthsDb);
  std::lock_guard<std::mutex> lock(Voice->Lock);
  Voice->Gain = gain;
}

void TPlatformSoundBuffer::SetPan(int hundredthsDb) {
  double left, right;
  PanGains(std::clamp(hundredthsDb, -10000, 10000), left, right);
  std::lock_guard<std::mutex> lock(Voice->Lock);
  Voice->LeftPan = left;
  Voice->RightPan = right;
}

void TPlatformSoundBuffer::SetFrequency(int hz) {
  // The lower bound also keeps the step above zero, so a playing voice always advances.
  uint64_t step = ResampleStep(std::clamp(hz, 100, 100000));
  std::lock_guard<std::mutex> lock(Voice->Lock);
  Voice->Step = step;
}
