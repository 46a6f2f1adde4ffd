#include "platform/PlatformMp3.h"

#include "platform/PlatformAudio.h"
#include "platform/SysUtils.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct TMemoryReader {
  std::string Data;
  size_t Offset = 0;

  static mpg123_ssize_t Read(void* self, void* buffer, size_t size) {
    auto* reader = static_cast<TMemoryReader*>(self);
    size_t n = std::min(size, reader->Data.size() - reader->Offset);
    std::memcpy(buffer, reader->Data.data() + reader->Offset, n);
    reader->Offset += n;
    return static_cast<mpg123_ssize_t>(n);
  }

  static off_t Seek(void* self, off_t offset, int whence) {
    auto* reader = static_cast<TMemoryReader*>(self);
    off_t base = whence == SEEK_CUR   ? static_cast<off_t>(reader->Offset)
                 : whence == SEEK_END ? static_cast<off_t>(reader->Data.size())
                                      : 0;
    off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(reader->Data.size())) return -1;
    reader->Offset = static_cast<size_t>(target);
    return target;
  }
};

} // namespace

class TPlatformMp3Stream::TSource : public TPlatformAudioSource {
public:
  explicit TSource(std::string data) {
    Reader.Data = std::move(data);
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    Handle = mpg123_new(nullptr, nullptr);
    if (Handle == nullptr) throw Exception("The MP3 decoder cannot be created");
    mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_format_none(Handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
      mpg123_format(Handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_replace_reader_handle(Handle, TMemoryReader::Read, TMemoryReader::Seek, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(Handle, &Reader) != MPG123_OK ||
        mpg123_getformat(Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
      mpg123_delete(Handle);
      throw Exception("Unsupported MP3 stream");
    }
    Rate = static_cast<int>(rate);
    Step = ResampleStep(Rate);
  }

  ~TSource() override {
    mpg123_close(Handle);
    mpg123_delete(Handle);
  }

  void Render(int32_t* mix, int frames) override {
    std::lock_guard<std::mutex> lock(Lock);
    if (!Playing) return;
    const float gainL = static_cast<float>(Gain * LeftPan);
    const float gainR = static_cast<float>(Gain * RightPan);
    for (int i = 0; i < frames; ++i) {
      if (!Fill()) {
        Playing = false;
        return;
      }
      size_t index = Cursor >> 32;
      size_t next = std::min(index + 1, Pending.size() / 2 - 1);
      float frac = static_cast<float>(Cursor & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
      float left = Pending[2 * index] + (Pending[2 * next] - Pending[2 * index]) * frac;
      float right =
          Pending[2 * index + 1] + (Pending[2 * next + 1] - Pending[2 * index + 1]) * frac;
      mix[2 * i] += static_cast<int32_t>(left * gainL);
      mix[2 * i + 1] += static_cast<int32_t>(right * gainR);
      Cursor += Step;
    }
  }

  // Makes the frame under the cursor and the one after it available (the last frame of the file
  // stands alone); false when nothing can be decoded at all.
  bool Fill() {
    for (int attempt = 0; attempt < 64; ++attempt) {
      size_t index = Cursor >> 32;
      size_t have = Pending.size() / 2;
      if (index + 1 < have || (EndOfFile && index < have)) return true;
      if (EndOfFile) { // loop: back to the start
        if (!DecodedAny) return false;
        mpg123_seek(Handle, 0, SEEK_SET);
        Pending.clear();
        BufferStart = 0;
        Cursor &= 0xFFFFFFFFu;
        EndOfFile = false;
        DecodedAny = false;
        Looped = true;
        continue;
      }
      // Drop what the cursor has passed, then decode a little more.
      size_t drop = std::min(index, have);
      Pending.erase(Pending.begin(), Pending.begin() + 2 * drop);
      BufferStart += drop;
      Cursor -= static_cast<uint64_t>(drop) << 32;
      int16_t chunk[4608];
      size_t bytes = 0;
      int result = mpg123_read(Handle, chunk, sizeof chunk, &bytes);
      Pending.insert(Pending.end(), chunk, chunk + bytes / 4 * 2);
      if (bytes >= 4) DecodedAny = true;
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) EndOfFile = true;
    }
    return false;
  }

  std::mutex Lock;
  TMemoryReader Reader;
  mpg123_handle* Handle = nullptr;
  int Rate = 44100;
  bool Playing = false;
  bool EndOfFile = false;
  bool DecodedAny = false;
  std::atomic<bool> Looped{false};
  std::vector<int16_t> Pending; // decoded stereo frames from BufferStart on
  uint64_t BufferStart = 0;     // file frame of Pending's first frame
  uint64_t Cursor = 0;          // 32.32 frames into Pending
  uint64_t Step;
  double Gain = 1.0;
  double LeftPan = 1.0;
  double RightPan = 1.0;
};

TPlatformMp3Stream::TPlatformMp3Stream(std::string data)
    : Source(std::make_shared<TSource>(std::move(data))) {}

TPlatformMp3Stream::~TPlatformMp3Stream() {
  Handle.reset();
}

void TPlatformMp3Stream::Start() {
  {
    std::lock_guard<std::mutex> lock(Source->Lock);
    Source->Playing = true;
  }
  if (!Handle) Handle = AddAudioSource(Source);
}

void TPlatformMp3Stream::SetVolume(int hundredthsDb) {
  double gain = GainOfHundredthsDb(hundredthsDb);
  std::lock_guard<std::mutex> lock(Source->Lock);
  Source->Gain = gain;
}

void TPlatformMp3Stream::SetPan(int hundredthsDb) {
  double left, right;
  PanGains(hundredthsDb, left, right);
  std::lock_guard<std::mutex> lock(Source->Lock);
  Source->LeftPan = left;
  Source->RightPan = right;
}

void TPlatformMp3Stream::SetRate(double rate) {
  uint64_t step = ResampleStep(std::clamp(Source->Rate * rate, 1.0, 1000000.0));
  std::lock_guard<std::mutex> lock(Source->Lock);
  Source->Step = step;
}

bool TPlatformMp3Stream::HasLooped() const {
  return Source->Looped;
}

double TPlatformMp3Stream::Position() const {
  std::lock_guard<std::mutex> lock(Source->Lock);
  return static_cast<double>(Source->BufferStart + (Source->Cursor >> 32)) / Source->Rate;
}
