/*
 * Plays a movie held in memory, with FFmpeg reached through function pointers. Update reads
 * packets until pictures and sound lie far enough ahead of the clock; decoded pictures wait in a
 * queue with their due times, while sound is resampled and handed to an audio source that the
 * mixer drains. Update then turns the newest due picture into RGB565 pixels, which DrawFrame
 * stretches into a rectangle. Run and Pause start and hold the clock that all due times are
 * measured against. The sample queue shared with the mixer has a lock; the rest of a movie's state
 * has none, so one thread at a time must use it.
 */
#include "platform/PlatformMovie.h"

#include "platform/PlatformAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

std::atomic<int> LiveMovies{0};

// How far the decoder reads ahead of the clock; bounds what is held in memory.
constexpr int64_t AudioLeadMs = 500;
// The ceiling for sound while Update still looks for a picture: reading stops once decoded sound
// ends more than this far past the clock, about 350,000 samples at 44.1 kHz stereo.
constexpr int64_t AudioLimitMs = 4000;
constexpr size_t PictureLimit = 32;
// A picture due this much later than the frame rate says has a damaged timestamp: it follows
// the one before at the frame rate instead, so no file can stall playback.
constexpr int64_t LargestGapMs = 1000;

[[noreturn]] void Fail(TMovieFailure failure, const char* what) {
  throw EPlatformMovieError(failure, what);
}

[[noreturn]] void OutOfMemory() {
  throw EOutOfMemory();
}

// The decoder libraries are opened when a movie first plays: loading them with the codec
// libraries they bring would cost start-up tens of milliseconds.
#define MOVIE_LIBRARIES(X)                                                                         \
  X(avutil, "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR))                                 \
  X(avcodec, "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR))                              \
  X(avformat, "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR))                           \
  X(swscale, "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR))                              \
  X(swresample, "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR))

// A function called through Av() needs a line here, beside the library that exports it. One name
// that cannot be resolved makes the whole set count as not loaded.
#define MOVIE_FUNCTIONS(X)                                                                         \
  X(avutil, av_log_set_level)                                                                      \
  X(avutil, av_malloc)                                                                             \
  X(avutil, av_free)                                                                               \
  X(avutil, av_freep)                                                                              \
  X(avutil, av_rescale)                                                                            \
  X(avutil, av_rescale_q)                                                                          \
  X(avutil, av_frame_alloc)                                                                        \
  X(avutil, av_frame_free)                                                                         \
  X(avutil, av_channel_layout_default)                                                             \
  X(avutil, av_channel_layout_copy)                                                                \
  X(avutil, av_channel_layout_uninit)                                                              \
  X(avutil, av_channel_layout_compare)                                                             \
  X(avcodec, avcodec_find_decoder)                                                                 \
  X(avcodec, avcodec_alloc_context3)                                                               \
  X(avcodec, avcodec_free_context)                                                                 \
  X(avcodec, avcodec_parameters_to_context)                                                        \
  X(avcodec, avcodec_open2)                                                                        \
  X(avcodec, avcodec_send_packet)                                                                  \
  X(avcodec, avcodec_receive_frame)                                                                \
  X(avcodec, av_packet_alloc)                                                                      \
  X(avcodec, av_packet_free)                                                                       \
  X(avformat, av_find_input_format)                                                                \
  X(avformat, av_probe_input_buffer2)                                                              \
  X(avformat, avformat_alloc_context)                                                              \
  X(avformat, avformat_open_input)                                                                 \
  X(avformat, avformat_find_stream_info)                                                           \
  X(avformat, avformat_close_input)                                                                \
  X(avformat, av_find_best_stream)                                                                 \
  X(avformat, av_read_frame)                                                                       \
  X(avformat, avio_alloc_context)                                                                  \
  X(avformat, avio_context_free)                                                                   \
  X(swscale, sws_getCachedContext)                                                                 \
  X(swscale, sws_scale)                                                                            \
  X(swscale, sws_freeContext)                                                                      \
  X(swresample, swr_alloc_set_opts2)                                                               \
  X(swresample, swr_init)                                                                          \
  X(swresample, swr_convert)                                                                       \
  X(swresample, swr_get_out_samples)                                                               \
  X(swresample, swr_free)

struct TMovieLibraries {
// The pointer takes its type from the FFmpeg header, so a call is checked like a direct one. The
// leading :: is needed because the member has the same name as the function.
#define MOVIE_POINTER(library, name) decltype(&::name) name = nullptr;
  MOVIE_FUNCTIONS(MOVIE_POINTER)
#undef MOVIE_POINTER
  bool Loaded = false;

  void Load() {
// RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call. The
// handles are not closed, so the pointers stay valid as long as the process runs.
#define MOVIE_OPEN(library, file) void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    MOVIE_LIBRARIES(MOVIE_OPEN)
#undef MOVIE_OPEN
    bool found = true;
// A library that did not open gives null pointers for its functions, and found stays false from
// the first miss on.
#define MOVIE_RESOLVE(library, name)                                                               \
  name = library ? reinterpret_cast<decltype(name)>(dlsym(library, #name)) : nullptr;              \
  found = found && name != nullptr;
    MOVIE_FUNCTIONS(MOVIE_RESOLVE)
#undef MOVIE_RESOLVE
    Loaded = found;
  }
};

// Opened on first use.
const TMovieLibraries& AwaitLibraries() {
  // The static's initialiser runs once, even when several threads arrive together. A failed load
  // is remembered too and is not tried again.
  static const TMovieLibraries libraries = [] {
    TMovieLibraries opened;
    opened.Load();
    return opened;
  }();
  return libraries;
}

// Only reached once a movie opened, after MovieDecodingAvailable answered true.
const TMovieLibraries& Av() {
  const TMovieLibraries& libraries = AwaitLibraries();
  if (!libraries.Loaded) Fail(TMovieFailure::UnknownFileType, "No movie decoder");
  return libraries;
}

// The file's bytes as the reader's input.
struct TMemoryInput {
  // Position stays between 0 and the size of Data: Read advances by no more than what is left, and
  // Seek refuses targets outside.
  std::string Data;
  int64_t Position = 0;

  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<TMemoryInput*>(opaque);
    int64_t left = static_cast<int64_t>(input->Data.size()) - input->Position;
    int n = static_cast<int>(std::min<int64_t>(size, std::max<int64_t>(left, 0)));
    // FFmpeg expects this code, not 0, at the end of input. With 100 bytes and Position 90, a
    // request for 32768 copies 10, and the next one ends here.
    if (n <= 0) return AVERROR_EOF;
    std::memcpy(buffer, input->Data.data() + input->Position, static_cast<size_t>(n));
    input->Position += n;
    return n;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<TMemoryInput*>(opaque);
    auto size = static_cast<int64_t>(input->Data.size());
    // A question for the length, not a move: Position stays as it is.
    if (whence & AVSEEK_SIZE) return size;
    // Every target lies within the data, so a larger step fails before it can overflow.
    if (offset < -size || offset > size) return AVERROR(EINVAL);
    int64_t target;
    // AVSEEK_FORCE is a hint that may be mixed into whence, so it is masked off before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = input->Position + offset;
      break;
    case SEEK_END:
      target = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    input->Position = target;
    return target;
  }
};

// The movie's sound: decoded 44.1 kHz stereo samples waiting for the mixer.
class TMovieSound : public TPlatformAudioSource {
public:
  // Adds to what other sources have put in the mix. When fewer samples wait than are asked for,
  // the rest of the block is left alone, which is silence from this movie. While paused nothing is
  // taken, so the sound resumes where it stopped.
  void Render(int32_t* mix, int frames) override {
    std::lock_guard<std::mutex> lock(Lock);
    if (!Running) return;
    size_t n = std::min(Samples.size(), static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < n; ++i) mix[i] += Samples[i];
    Samples.erase(Samples.begin(), Samples.begin() + static_cast<ptrdiff_t>(n));
  }
  void Append(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(Lock);
    Samples.insert(Samples.end(), samples, samples + count);
  }
  void SetRunning(bool running) {
    std::lock_guard<std::mutex> lock(Lock);
    Running = running;
  }

private:
  std::mutex Lock;
  std::deque<int16_t> Samples;
  bool Running = false;
};

// av_frame_free wants the address of a pointer and sets it to null; here that is the local copy,
// which the unique_ptr no longer needs.
struct TFrameDeleter {
  void operator()(AVFrame* frame) const { Av().av_frame_free(&frame); }
};
using TFramePtr = std::unique_ptr<AVFrame, TFrameDeleter>;

// A stream in use has a non-null Context. Without one Stream is -1, which matches no packet's
// stream index. Release may be called on an empty decoder.
struct TDecoder {
  int Stream = -1;
  AVCodecContext* Context = nullptr;
  void Release() {
    Av().avcodec_free_context(&Context);
    Stream = -1;
  }
};

bool IsMovieContainer(const char* name) {
  return std::strcmp(name, "avi") == 0 || std::strcmp(name, "mpeg") == 0 ||
         std::strcmp(name, "mpegvideo") == 0;
}

} // namespace

// The first call loads the libraries. True means that both demuxers exist; whether a given movie's
// codecs do shows only when it is opened.
bool MovieDecodingAvailable() {
  const TMovieLibraries& av = AwaitLibraries();
  return av.Loaded && av.av_find_input_format("avi") != nullptr &&
         av.av_find_input_format("mpeg") != nullptr;
}

class TPlatformMovie::TImpl {
public:
  explicit TImpl(std::string data) {
    Av().av_log_set_level(AV_LOG_FATAL); // damaged data is skipped without a report
    Input.Data = std::move(data);
    try {
      Open();
      if (Audio.Context != nullptr) {
        Sound = std::make_shared<TMovieSound>();
        // The mixer learns of the sound only after Open has succeeded, so a movie that fails to
        // open never reaches it.
        SoundHandle = AddAudioSource(Sound);
      }
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so whatever Open had
      // made is freed here.
      Release();
      throw;
    }
  }

  ~TImpl() { Release(); }

  // Copes with any half-opened state, since each of these calls accepts null. The order matters:
  // the sound leaves the mixer first, and the format context is closed before the reader it reads
  // through.
  void Release() {
    SoundHandle.reset(); // the mixer calls the sound no more
    Pictures.clear();
    Av().sws_freeContext(Scaler);
    Scaler = nullptr;
    Av().swr_free(&Resampler);
    Av().av_channel_layout_uninit(&ResamplerLayout);
    Video.Release();
    Audio.Release();
    Av().avformat_close_input(&Format);
    // FFmpeg may have replaced the buffer that Open allocated, so the one the reader holds now is
    // freed. Freeing the reader does not free its buffer.
    if (Io != nullptr) Av().av_freep(&Io->buffer);
    Av().avio_context_free(&Io);
  }

  void Run() {
    // A second Run would move RunStart and lose the time played since the first.
    if (Running) return;
    Running = true;
    RunStart = Platform().TimeMs();
    if (Sound) Sound->SetRunning(true);
  }

  void Pause() {
    if (!Running) return;
    // Must come before Running is cleared, as Clock then stops counting from RunStart. Started at
    // 1000 and paused at 1500, a new movie keeps 500 and goes on from there at the next Run.
    Accumulated = Clock();
    Running = false;
    if (Sound) Sound->SetRunning(false);
  }

  // True when a new picture is ready for DrawFrame; false leaves the earlier one in place.
  bool Update() {
    int64_t now = Clock();
    // Either stream's need keeps the loop reading, because packets of both are interleaved in the
    // file. A picture is needed until one lies in the future; sound is needed until it ends 500 ms
    // ahead.
    while (!DemuxDone) {
      bool needPicture =
          Video.Context != nullptr && (Pictures.empty() || Pictures.back().Ms <= now);
      bool needSound = Audio.Context != nullptr && SoundEndMs() < now + AudioLeadMs;
      if (!needPicture && !needSound) break;
      // The limits win over the needs: where one stream's packets lie far behind the other's, that
      // stream runs short rather than the queues growing without bound.
      if (Pictures.size() >= PictureLimit || SoundEndMs() > now + AudioLimitMs) break;
      ReadPacket();
    }
    TFramePtr due;
    // Late pictures are dropped without being converted. With 0, 40, 80 and 120 queued and the
    // clock at 90, the picture of 80 is shown and 120 stays.
    while (!Pictures.empty() && Pictures.front().Ms <= now) {
      due = std::move(Pictures.front().Frame);
      Pictures.pop_front();
    }
    if (!due) return false;
    Convert(*due);
    return true;
  }

  // Needs Update to have emptied the queue, however late the clock is. The last picture also keeps
  // its full time on screen, and the sound its full length.
  bool Ended() const { return DemuxDone && Pictures.empty() && Clock() >= EndMs(); }

  uint32_t NextDueMs() const {
    // Waits for the next picture, or for the end once all is read; with an empty queue and data
    // left, it asks for another look in 10 ms. Overdue work answers 1, and a long wait is cut to
    // 100.
    int64_t due = !Pictures.empty() ? Pictures.front().Ms : DemuxDone ? EndMs() : Clock() + 10;
    return static_cast<uint32_t>(std::clamp<int64_t>(due - Clock(), 1, 100));
  }

  // Stretches by taking the nearest earlier source pixel. The pitch counts pixels, not bytes. The
  // rectangle may hang over the edges: drawing is clipped, but source positions are reckoned from
  // the unclipped rectangle, so the scale holds.
  void DrawFrame(uint16_t* pixels, int width, int height, int pitch,
                 const TPlatformRect& rect) const {
    if (Video.Context == nullptr) return;
    int64_t rw = rect.Width(), rh = rect.Height();
    if (rw <= 0 || rh <= 0) return;
    int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, width);
    int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, height);
    for (int y = y0; y < y1; ++y) {
      uint16_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
      // Until a first picture has been converted the area is black.
      if (Picture.empty()) {
        // A rectangle wholly to one side gives x1 below x0; the maximum makes that an empty range.
        std::fill(row + x0, row + std::max(x0, x1), uint16_t{0});
        continue;
      }
      const uint16_t* source =
          Picture.data() + static_cast<size_t>((y - int64_t{rect.Top}) * PictureH / rh) * PictureW;
      for (int x = x0; x < x1; ++x) row[x] = source[(x - int64_t{rect.Left}) * PictureW / rw];
    }
  }

private:
  struct TPicture {
    int64_t Ms;
    TFramePtr Frame;
  };

  int64_t Clock() const {
    return Running ? Accumulated + (Platform().TimeMs() - RunStart) : Accumulated;
  }
  // Where the sound decoded so far ends on the movie's clock, whether or not it has been played:
  // 44100 frames at 44.1 kHz end at 1000 ms.
  int64_t SoundEndMs() const { return SoundFrames * 1000 / AudioOutputRate; }
  int64_t EndMs() const {
    // A last picture at 960 with 40 ms a picture ends at 1000; with no picture yet this part is 0.
    int64_t pictureEnd = LastPictureMs < 0 ? 0 : LastPictureMs + FrameMs;
    return std::max(pictureEnd, SoundEndMs());
  }

  void Open() {
    constexpr int BufferSize = 32768;
    auto* buffer = static_cast<uint8_t*>(Av().av_malloc(BufferSize));
    if (buffer == nullptr) OutOfMemory();
    // The reader keeps the address of Input, so this object must not move while it is open. The
    // buffer passes to the reader here; if the call fails it is still ours to free.
    Io = Av().avio_alloc_context(buffer, BufferSize, 0, &Input, &TMemoryInput::Read, nullptr,
                                 &TMemoryInput::Seek);
    if (Io == nullptr) {
      Av().av_free(buffer);
      OutOfMemory();
    }
    Format = Av().avformat_alloc_context();
    if (Format == nullptr) OutOfMemory();
    Format->pb = Io;
    // Tells FFmpeg that the reader is not its own, so closing the format leaves it for Release to
    // free.
    Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the two movie containers are read; anything else is an unknown type.
    const AVInputFormat* container = nullptr;
    // Probing rewinds the reader, so the open below starts from the first byte again.
    int result = Av().av_probe_input_buffer2(Io, &container, "", nullptr, 0, 0);
    if (result == AVERROR(ENOMEM)) OutOfMemory();
    if (result < 0 || container == nullptr || !IsMovieContainer(container->name))
      Fail(TMovieFailure::UnknownFileType, "Unknown file type");
    result = Av().avformat_open_input(&Format, "", container, nullptr);
    if (result < 0) {
      // The format context is freed on failure; the reader stays ours.
      if (result == AVERROR(ENOMEM)) OutOfMemory();
      Fail(TMovieFailure::InvalidFileFormat, "Invalid file format");
    }
    // Reads ahead to fill in the codec parameters and frame rate used below; the packets it reads
    // are kept and come back from av_read_frame.
    if (Av().avformat_find_stream_info(Format, nullptr) < 0)
      Fail(TMovieFailure::InvalidFileFormat, "Invalid file format");
    OpenDecoder(Video, AVMEDIA_TYPE_VIDEO);
    OpenDecoder(Audio, AVMEDIA_TYPE_AUDIO);
    // Sound that cannot be resampled is given up, and the movie plays on with its pictures if it
    // has any.
    if (Audio.Context != nullptr &&
        !OpenResampler(Audio.Context->ch_layout, Audio.Context->sample_fmt,
                       Audio.Context->sample_rate))
      Audio.Release();
    if (Video.Context == nullptr && Audio.Context == nullptr)
      Fail(TMovieFailure::UnsupportedStream, "No stream can be played");
    // start_time is in microseconds: 500000 makes an origin of 500 ms, which is taken off each
    // picture's timestamp. A negative start counts as 0.
    if (Format->start_time != AV_NOPTS_VALUE)
      OriginMs = std::clamp<int64_t>(Format->start_time / 1000, 0, int64_t{1} << 40);
    if (Video.Context != nullptr) {
      // A rate of 25/1 gives 40 ms and 30000/1001 gives 33. An unknown rate keeps the default, and
      // the lower bound of 1 keeps expected times moving at very high rates.
      AVRational rate = Format->streams[Video.Stream]->avg_frame_rate;
      if (rate.num > 0 && rate.den > 0)
        FrameMs = std::clamp<int64_t>(Av().av_rescale(1000, rate.den, rate.num), 1, 1000);
    }
  }

  // A stream whose decoder cannot be opened is left out, as a partial render would.
  void OpenDecoder(TDecoder& decoder, AVMediaType type) {
    int stream = Av().av_find_best_stream(Format, type, -1, -1, nullptr, 0);
    if (stream < 0) return;
    const AVCodecParameters* parameters = Format->streams[stream]->codecpar;
    const AVCodec* codec = Av().avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) return;
    AVCodecContext* context = Av().avcodec_alloc_context3(codec);
    if (context == nullptr) OutOfMemory();
    context->thread_count = 1; // decoding stays on the calling thread
    if (Av().avcodec_parameters_to_context(context, parameters) < 0 ||
        Av().avcodec_open2(context, codec, nullptr) < 0) {
      Av().avcodec_free_context(&context);
      return;
    }
    // Set only once the codec is open, so callers can take a non-null Context as ready to decode.
    decoder.Stream = stream;
    decoder.Context = context;
  }

  // The resampler takes the sound as the decoder last gave it; a stream may change its
  // channels, sample format or rate from one frame to the next (two movies joined).
  bool OpenResampler(const AVChannelLayout& from, int format, int rate) {
    Av().swr_free(&Resampler);
    Av().av_channel_layout_uninit(&ResamplerLayout);
    // Such a layout gives only a channel count, so the usual layout for that count stands in for
    // it.
    if (from.order == AV_CHANNEL_ORDER_UNSPEC)
      Av().av_channel_layout_default(&ResamplerLayout, from.nb_channels);
    else if (Av().av_channel_layout_copy(&ResamplerLayout, &from) < 0)
      return false;
    // Noted before the set-up is tried: if it fails, later frames of the same kind match in
    // ResamplerTakes and do not try it again.
    ResamplerFormat = format;
    ResamplerRate = rate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int result = Av().swr_alloc_set_opts2(&Resampler, &stereo, AV_SAMPLE_FMT_S16, AudioOutputRate,
                                          &ResamplerLayout, static_cast<AVSampleFormat>(format),
                                          rate, 0, nullptr);
    if (result >= 0 && Av().swr_init(Resampler) >= 0) return true;
    Av().swr_free(&Resampler);
    return false;
  }

  bool ResamplerTakes(const AVFrame& frame) const {
    if (frame.format != ResamplerFormat || frame.sample_rate != ResamplerRate) return false;
    // Compared by count alone, to match the default layout OpenResampler chose for such sound.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      return frame.ch_layout.nb_channels == ResamplerLayout.nb_channels;
    return Av().av_channel_layout_compare(&frame.ch_layout, &ResamplerLayout) == 0;
  }

  void ReadPacket() {
    AVPacket* packet = Av().av_packet_alloc();
    if (packet == nullptr) OutOfMemory();
    if (Av().av_read_frame(Format, packet) < 0) {
      // The end of the data, or damage that ends it: what was decoded is played out.
      DemuxDone = true;
      // A null packet makes the decoder give up the frames it still holds back, so the last
      // pictures and sounds are not lost. DemuxDone is already set, so Update does not read again.
      if (Video.Context != nullptr) Decode(Video, nullptr);
      if (Audio.Context != nullptr) Decode(Audio, nullptr);
    } else if (packet->stream_index == Video.Stream) {
      Decode(Video, packet);
    } else if (packet->stream_index == Audio.Stream) {
      Decode(Audio, packet);
    }
    Av().av_packet_free(&packet);
  }

  // A packet the decoder refuses is skipped, as damaged data.
  void Decode(TDecoder& decoder, const AVPacket* packet) {
    // The loop below empties the decoder after each packet, so it has room for the next one.
    if (Av().avcodec_send_packet(decoder.Context, packet) < 0) return;
    for (;;) {
      TFramePtr frame(Av().av_frame_alloc());
      if (!frame) OutOfMemory();
      // Ends the loop when the decoder wants more input, is finished, or meets damage.
      if (Av().avcodec_receive_frame(decoder.Context, frame.get()) < 0) return;
      if (&decoder == &Video)
        QueuePicture(std::move(frame));
      else
        QueueSound(*frame);
    }
  }

  // Keeps due times from going backwards, which lets Update look only at the ends of the queue.
  // With the last picture at 1000 and 40 ms a picture, a stamp of 1080 is kept, 2100 becomes 1040
  // and 980 becomes 1000. A frame without a stamp gets 1040.
  void QueuePicture(TFramePtr frame) {
    int64_t expected = LastPictureMs < 0 ? 0 : LastPictureMs + FrameMs;
    int64_t ms = expected;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      AVRational base = Format->streams[Video.Stream]->time_base;
      int64_t stamp = Av().av_rescale_q(frame->best_effort_timestamp, base, AVRational{1, 1000});
      // Bounding the stamp first keeps a damaged one from overflowing the subtraction.
      ms = std::clamp<int64_t>(stamp, -(int64_t{1} << 40), int64_t{1} << 40) - OriginMs;
      if (ms > expected + LargestGapMs) ms = expected;
      ms = std::max<int64_t>(ms, std::max<int64_t>(LastPictureMs, 0));
    }
    LastPictureMs = ms;
    Pictures.push_back({ms, std::move(frame)});
  }

  void QueueSound(const AVFrame& frame) {
    if (!ResamplerTakes(frame)) {
      // What the old set-up still holds is played before the new one starts.
      if (Resampler != nullptr) Resample(nullptr, 0);
      OpenResampler(frame.ch_layout, frame.format, frame.sample_rate);
    }
    if (Resampler != nullptr)
      Resample(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
  }

  // Null input drains the resampler.
  void Resample(const uint8_t** input, int frames) {
    // An upper bound that includes what the resampler holds from earlier input, so the output
    // below always fits.
    int capacity = Av().swr_get_out_samples(Resampler, frames);
    if (capacity <= 0) return;
    std::vector<int16_t> samples(static_cast<size_t>(capacity) * 2);
    auto* out = reinterpret_cast<uint8_t*>(samples.data());
    int n = Av().swr_convert(Resampler, &out, capacity, input, frames);
    if (n <= 0) return;
    // Append counts single samples and SoundFrames counts stereo pairs: 1024 frames are 2048
    // samples.
    Sound->Append(samples.data(), static_cast<size_t>(n) * 2);
    SoundFrames += n;
  }

  void Convert(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return;
    // The context is reused while size and format stay the same and replaced when they change.
    // Input and output have the same size, so only the pixel format changes here.
    Scaler = Av().sws_getCachedContext(
        Scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
        frame.height, AV_PIX_FMT_RGB565, SWS_POINT, nullptr, nullptr, nullptr);
    // Without a scaler the earlier picture stays on show.
    if (Scaler == nullptr) return;
    Picture.resize(static_cast<size_t>(frame.width) * frame.height);
    PictureW = frame.width;
    PictureH = frame.height;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(Picture.data()), nullptr, nullptr, nullptr};
    // In bytes, two a pixel, with no padding: a 640-pixel row takes 1280. DrawFrame relies on rows
    // lying PictureW pixels apart.
    int strides[4] = {frame.width * 2, 0, 0, 0};
    Av().sws_scale(Scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
  }

  TMemoryInput Input;
  AVIOContext* Io = nullptr;
  AVFormatContext* Format = nullptr;
  TDecoder Video;
  TDecoder Audio;
  SwsContext* Scaler = nullptr;
  SwrContext* Resampler = nullptr; // null after a set-up failed, until the sound changes again
  AVChannelLayout ResamplerLayout{};
  int ResamplerFormat = -1;
  int ResamplerRate = 0;
  std::shared_ptr<TMovieSound> Sound;
  std::unique_ptr<TPlatformAudioHandle> SoundHandle;

  bool Running = false;
  uint32_t RunStart = 0;
  // Milliseconds played before the latest Run.
  int64_t Accumulated = 0;
  int64_t OriginMs = 0;
  int64_t FrameMs = 40;
  // Due time of the picture queued last; -1 before the first.
  int64_t LastPictureMs = -1;
  // Total frames decoded since the start; it does not shrink as the mixer takes them.
  int64_t SoundFrames = 0;
  bool DemuxDone = false;
  // Pictures not yet due or not yet taken by Update, in rising order of Ms.
  std::deque<TPicture> Pictures;
  std::vector<uint16_t> Picture;
  int PictureW = 0;
  int PictureH = 0;
};

TPlatformMovie::TPlatformMovie(std::string data) {
  Impl = std::make_unique<TImpl>(std::move(data));
  // Reached only when the movie opened, so a failed one is not counted and needs no decrement.
  ++LiveMovies;
}

TPlatformMovie::~TPlatformMovie() {
  // The movie is torn down before it leaves the count, so a count of 0 means no decoder or sound
  // source of a counted movie is left.
  Impl.reset();
  --LiveMovies;
}

void TPlatformMovie::Run() {
  Impl->Run();
}
void TPlatformMovie::Pause() {
  Impl->Pause();
}
bool TPlatformMovie::Update() {
  return Impl->Update();
}
bool TPlatformMovie::Ended() const {
  return Impl->Ended();
}
uint32_t TPlatformMovie::NextDueMs() const {
  return Impl->NextDueMs();
}
void TPlatformMovie::DrawFrame(uint16_t* pixels, int width, int height, int pitch,
                               const TPlatformRect& rect) const {
  Impl->DrawFrame(pixels, width, height, pitch, rect);
}
int TPlatformMovie::LiveCount() {
  return LiveMovies.load();
}
