// The audio output: one mixer producing 44.1 kHz stereo 16-bit. On the SDL back-end an audio
// device pulls it from its callback (no device means silence); otherwise, and always on the
// headless back-end, a platform timer pulls exactly the samples of the elapsed time, so headless
// runs are deterministic. The mixer lives while anything holds one of its handles.
//
// The mixer renders in 1 ms pieces and calls its clock listeners before each piece, on the audio
// thread: that is the clock of the MIDI sequencer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int AudioOutputRate = 44100;

class TAudioMixer;

// Something rendered into the mix on the audio thread.
class TPlatformAudioSource {
public:
  virtual ~TPlatformAudioSource() = default;
  // Adds `frames` stereo frames to mix (interleaved left, right; 32-bit accumulators).
  virtual void Render(int32_t* mix, int frames) = 0;
};

// Keeps the mixer alive; a source or listener it registered is removed when it is destroyed,
// and is never called again after that.
class TPlatformAudioHandle {
public:
  ~TPlatformAudioHandle();
  TPlatformAudioHandle(const TPlatformAudioHandle&) = delete;
  TPlatformAudioHandle& operator=(const TPlatformAudioHandle&) = delete;

private:
  friend class TAudioMixer;
  TPlatformAudioHandle(std::shared_ptr<TAudioMixer> mixer, uint64_t id)
      : Mixer(std::move(mixer)), Id(id) {}
  std::shared_ptr<TAudioMixer> Mixer;
  uint64_t Id;
};

std::unique_ptr<TPlatformAudioHandle> AddAudioSource(std::shared_ptr<TPlatformAudioSource> source);
// Called with the audio clock in ms once per millisecond of mixed audio.
std::unique_ptr<TPlatformAudioHandle> AddAudioClockListener(std::function<void(uint32_t)> listener);
// Milliseconds of audio mixed so far (on the headless back-end: the virtual clock). 0 without
// a mixer.
uint32_t AudioClockMs();

// Writes everything mixed from now on to a 16-bit stereo WAV file (headless runner: --audio);
// holds the mixer alive until StopAudioCapture. False when the file cannot be created.
bool StartAudioCapture(const std::string& path);
void StopAudioCapture();

// Decoded PCM shared by a sound buffer and its duplicates.
struct TPlatformPcm {
  int Channels = 1;             // 1 or 2
  int SampleRate = 22050;       // Hz
  int BytesPerFrame = 2;        // of the file's format, for play-cursor positions in bytes
  std::vector<int16_t> Samples; // interleaved
  size_t Frames() const { return Channels > 0 ? Samples.size() / Channels : 0; }
};

// Converts 8-bit unsigned or 16-bit signed little-endian PCM; false for other depths or channel
// counts.
bool MakePcm(int channels, int sampleRate, int bitsPerSample, const uint8_t* data, size_t size,
             TPlatformPcm& pcm);

// A sound voice in place of a static DirectSound buffer: volume and pan in hundredths of a
// decibel (-10000 silent; a negative pan lowers the right side, a positive one the left),
// frequency 100..100000 Hz.
class TPlatformSoundBuffer {
public:
  explicit TPlatformSoundBuffer(std::shared_ptr<const TPlatformPcm> pcm);
  ~TPlatformSoundBuffer();
  // Another voice on the same decoded copy, with its own state.
  std::unique_ptr<TPlatformSoundBuffer> Duplicate() const;

  void Play(bool looping);
  void Stop();
  void SetCurrentPosition(uint32_t bytes);
  uint32_t GetCurrentPosition() const;
  bool IsPlaying() const;
  void SetVolume(int hundredthsDb);
  void SetPan(int hundredthsDb);
  void SetFrequency(int hz);

  class TVoice;

private:
  std::shared_ptr<TVoice> Voice;
  std::unique_ptr<TPlatformAudioHandle> Handle;
};

// Gain factor of a level in hundredths of a decibel (-10000 and below: 0).
double GainOfHundredthsDb(int hundredthsDb);
// Left and right gains of a pan in hundredths of a decibel.
void PanGains(int pan, double& left, double& right);

// A linear-interpolating resampler step: the step per output frame in 32.32 fixed point.
inline uint64_t ResampleStep(double sourceHz) {
  return static_cast<uint64_t>(sourceHz / AudioOutputRate * 4294967296.0);
}
