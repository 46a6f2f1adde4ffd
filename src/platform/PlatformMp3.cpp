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
    if (mpg123_replace_reader_handle(Handle, TMemoryReader::Read, TMemoryReader::Seek, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(Handle, &Reader) != MPG123_OK || !ReadFormat()) {
      mpg123_delete(Handle);
      throw Exception("Unsupported MP3 stream");
    }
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

  // The rate and channels of the part of the file that the decoder gives next, and the step that
  // plays it at its own pitch and the tempo; false when the decoder has no format to give.
  bool ReadFormat() {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels != 2)
      return false;
    Rate = static_cast<int>(rate);
    SetStep();
    return true;
  }

  void SetStep() { Step = ResampleStep(std::clamp(Rate * Tempo, 1.0, 1000000.0)); }

  // Makes the frame under the cursor and the one after it available (the last frame of the file,
  // and of each part before a change of format, stands alone); false when nothing can be decoded
  // at all.
  bool Fill() {
    for (int attempt = 0; attempt < 64; ++attempt) {
      size_t index = Cursor >> 32;
      size_t have = Pending.size() / 2;
      const bool partEnds = EndOfFile || NewFormat;
      if (index + 1 < have || (partEnds && index < have)) return true;
      if (NewFormat) { // the part played out: the next one at its own rate
        NewFormat = false;
        PartStartSeconds += static_cast<double>(BufferStart + have) / Rate;
        Pending.clear();
        BufferStart = 0;
        Cursor &= 0xFFFFFFFFu;
        if (!ReadFormat()) EndOfFile = true;
        continue;
      }
      if (EndOfFile) { // loop: back to the start, whose rate may differ from the last part's
        if (!DecodedAny) return false;
        mpg123_seek(Handle, 0, SEEK_SET);
        if (!ReadFormat()) return false;
        Pending.clear();
        BufferStart = 0;
        PartStartSeconds = 0;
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
      // What comes with the new-format signal is still in the old format.
      Pending.insert(Pending.end(), chunk, chunk + bytes / 4 * 2);
      if (bytes >= 4) DecodedAny = true;
      if (result == MPG123_NEW_FORMAT)
        NewFormat = true;
      else if (result != MPG123_OK)
        EndOfFile = true;
    }
    return false;
  }

  std::mutex Lock;
  TMemoryReader Reader;
  mpg123_handle* Handle = nullptr;
  int Rate = 44100; // of the part being played
  double Tempo = 1.0;
  bool Playing = false;
  bool EndOfFile = false;
  bool NewFormat = false; // what Pending holds ends a part: the next has another format
  bool DecodedAny = false;
  std::atomic<bool> Looped{false};
  std::vector<int16_t> Pending; // decoded stereo frames from BufferStart on
  double PartStartSeconds = 0;  // of the part being played, into the file
  uint64_t BufferStart = 0;     // frame of the part of Pending's first frame
  uint64_t Cursor = 0;          // 32.32 frames into Pending
  uint64_t Step = 0;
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
  std::lock_guard<std::mutex> lock(Source->Lock);
  Source->Tempo = rate;
  Source->SetStep();
}

bool TPlatformMp3Stream::HasLooped() const {
  return Source->Looped;
}

double TPlatformMp3Stream::Position() const {
  std::lock_guard<std::mutex> lock(Source->Lock);
  return Source->PartStartSeconds +
         static_cast<double>(Source->BufferStart + (Source->Cursor >> 32)) / Source->Rate;
}
