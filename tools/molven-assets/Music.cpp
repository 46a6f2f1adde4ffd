/*
 * Composes MIDI songs from short note and chord strings and synthesises WAV sounds from mixed
 * voices, returning each as a byte string in memory. A theme function creates its tracks, fills
 * them through PlayMelody, Accompany and Drums at absolute ticks, and hands them to Song, which
 * resolves overlapping notes, sorts the events and writes the chunks. Sounds take another path:
 * Mix adds voices to one sample buffer and Wave turns it into 16-bit PCM. The inn melody goes down
 * both paths, once as MIDI and once as a rendered wave.
 */
#include "Music.h"

#include "ImageFiles.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Ticks per quarter note, also written to the file header. An eighth is therefore 240 ticks and a
// bar of eight eighths 1920.
constexpr int Division = 480;
constexpr int Eighth = Division / 2;

// Ticks are absolute here and become deltas only in TrackChunk. Bytes is a whole event with its
// status byte, so events can be sorted freely.
struct TEvent {
  int Tick;
  int Order; // note-offs first, then controllers, then note-ons at one tick
  std::string Bytes;
};

// Collects one channel's part. Notes are kept as spans rather than on and off events, because a
// later stroke of the same key may still shorten them.
class TTrack {
public:
  TTrack(int channel, int program, int volume, int pan) : Channel(channel) {
    // A negative program sends no program change, which the drum track relies on. The channel is
    // ORed into the status byte, so it must be 0 to 15.
    if (program >= 0) Add(0, 1, {static_cast<char>(0xC0 | channel), static_cast<char>(program)});
    // Controllers 7, 10 and 91 are the standard MIDI volume, pan and reverb send. They share order
    // 1 with the program change and so come before any note at tick 0.
    Control(0, 7, volume);
    Control(0, 10, pan);
    Control(0, 91, 40); // a little reverb
  }
  void Control(int tick, int controller, int value) {
    Add(tick, 1,
        {static_cast<char>(0xB0 | Channel), static_cast<char>(controller),
         static_cast<char>(value)});
  }
  void Note(int tick, int key, int length, int velocity) {
    // A note out of the MIDI key range or without length is dropped silently; the velocity is not
    // checked and must fit 0 to 127.
    if (key < 0 || key > 127 || length <= 0) return;
    Notes.push_back({tick, key, length, velocity});
  }
  // A key struck again while it still sounds ends there: one note-off for each note-on, and
  // the later note keeps its whole length.
  std::vector<TEvent> AllEvents() const {
    // Sorts indices, not the notes, so that all strokes of a key stand next to each other in time
    // order. The sort is stable, so of two strokes on one tick the one added last comes last and
    // wins.
    std::vector<size_t> byKey(Notes.size());
    for (size_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
    std::stable_sort(byKey.begin(), byKey.end(), [this](size_t a, size_t b) {
      return Notes[a].Key != Notes[b].Key ? Notes[a].Key < Notes[b].Key
                                          : Notes[a].Tick < Notes[b].Tick;
    });
    std::vector<int> lengths(Notes.size());
    for (size_t i = 0; i < byKey.size(); ++i) {
      const TNoteSpan& n = Notes[byKey[i]];
      // A note is cut only by the next stroke of its own key. With key 60 struck at ticks 0 and
      // 240, each 480 long, the first is cut to 240 and the second keeps 480.
      lengths[byKey[i]] = n.Length;
      if (i + 1 < byKey.size() && Notes[byKey[i + 1]].Key == n.Key)
        lengths[byKey[i]] = std::min(n.Length, Notes[byKey[i + 1]].Tick - n.Tick);
    }
    // Works on a copy, so the track is unchanged and can be read again.
    std::vector<TEvent> events = Events;
    for (size_t i = 0; i < Notes.size(); ++i) {
      const TNoteSpan& n = Notes[i];
      if (lengths[i] <= 0) continue; // struck twice on one tick: the later stroke sounds
      events.push_back({n.Tick,
                        2,
                        {static_cast<char>(0x90 | Channel), static_cast<char>(n.Key),
                         static_cast<char>(n.Velocity)}});
      // Order 0 puts this note-off ahead of a note-on at the same tick; the other way round, it
      // would silence the key just struck.
      events.push_back({n.Tick + lengths[i],
                        0,
                        {static_cast<char>(0x80 | Channel), static_cast<char>(n.Key), 0}});
    }
    return events;
  }

private:
  struct TNoteSpan {
    int Tick, Key, Length, Velocity;
  };
  // Callers pass braced bytes, which build the string by count, so a zero value or velocity byte
  // is kept.
  void Add(int tick, int order, std::string bytes) {
    Events.push_back({tick, order, std::move(bytes)});
  }
  int Channel;
  std::vector<TEvent> Events; // programs and controllers
  std::vector<TNoteSpan> Notes;
};

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on all but the last. 480 becomes 0x83 0x60 and 0 a single zero byte. Five bytes are enough
// for 32 bits.
void PutVarLen(std::string& out, unsigned v) {
  char buf[5];
  int n = 0;
  // The groups come out lowest first, so they are stored in the buffer and then copied backwards.
  buf[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) buf[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n) out += buf[--n];
}

// Takes the events by value because it sorts them. Stability matters: events equal in tick and
// order stay as added, so the program change still precedes the volume.
std::string TrackChunk(std::vector<TEvent> events, const std::string& name) {
  std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
  });
  std::string body;
  PutVarLen(body, 0);
  // Meta event 3 is the track name; its length and text follow.
  body += "\xFF\x03";
  PutVarLen(body, static_cast<unsigned>(name.size()));
  body += name;
  int last = 0;
  for (const TEvent& e : events) {
    // Depends on the sort above: a tick earlier than the last would give a negative difference
    // and, as unsigned, a huge delay.
    PutVarLen(body, static_cast<unsigned>(e.Tick - last));
    body += e.Bytes;
    last = e.Tick;
  }
  PutVarLen(body, 0);
  // The end-of-track event contains a zero byte, which would end a plain literal, hence the
  // explicit length.
  body += std::string("\xFF\x2F\x00", 3);
  std::string out = "MTrk";
  // The chunk length comes before the data, so the body has to be complete by now.
  PutBe32(out, body.size());
  return out + body;
}

// Notes as "c#5/2": name, accidental, octave, length in eighths; "r/4" is a rest.
struct TNote {
  int Key; // -1 for a rest
  int Eighths;
};

// "c#5/2" gives 0 + 1 + (5 + 1) * 12 = key 73 for two eighths, and "a4" gives 69. The text is not
// validated: letters must be lowercase a to g or r, and the octave a single digit.
std::vector<TNote> ParseNotes(const std::string& text) {
  std::vector<TNote> notes;
  size_t i = 0;
  static const int semis[7] = {9, 11, 0, 2, 4, 5, 7}; // a..g
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    int key = -1;
    if (text[i] != 'r') {
      // The first letter is always the name, so "bb5" reads as b, 11, lowered by the second b to
      // 10, giving key 82.
      key = semis[text[i] - 'a'];
      ++i;
      if (text[i] == '#')
        ++key, ++i;
      else if (text[i] == 'b')
        --key, ++i;
      key += (text[i] - '0' + 1) * 12;
    }
    while (i < text.size() && text[i] != '/') ++i;
    int len = 0;
    // The first step skips the slash, then the digits are read, so lengths may have more than one.
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      len = len * 10 + text[i] - '0';
    notes.push_back({key, len});
  }
  return notes;
}

// Chords as "F#m", "Bb", "C": root and third.
struct TChord {
  int Root; // 0..11
  bool Minor;
};

// "F#m" gives root 6 and minor; names must be capitals A to G.
std::vector<TChord> ParseChords(const std::string& text) {
  std::vector<TChord> chords;
  static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    int root = semis[text[i++] - 'A'];
    // A flat adds 11 instead of subtracting 1, so the root never goes negative: "Bb" is 11 + 11 =
    // 22, which the remainder brings to 10.
    if (i < text.size() && text[i] == '#')
      ++root, ++i;
    else if (i < text.size() && text[i] == 'b')
      root += 11, ++i;
    bool minor = i < text.size() && text[i] == 'm';
    if (minor) ++i;
    chords.push_back({root % 12, minor});
  }
  return chords;
}

// Returns the tick after the last note or rest, which InnJingle uses to find the end of its tune.
int PlayMelody(TTrack& t, int tick, const std::string& text, int velocity, int transpose = 0) {
  for (const TNote& n : ParseNotes(text)) {
    // Notes stop 12 ticks early so that repeated ones are heard apart: an eighth sounds for 228 of
    // its 240 ticks. Rests only move the time on.
    if (n.Key >= 0) t.Note(tick, n.Key + transpose, n.Eighths * Eighth - 12, velocity);
    tick += n.Eighths * Eighth;
  }
  return tick;
}

enum TAccompaniment { Arpeggio, OomPah, Drive, Sustain, Stabs };

// One bar per chord, four beats each.
void Accompany(TTrack& t, int tick, const std::string& chords, TAccompaniment kind, int octave,
               int velocity) {
  const int bar = 8 * Eighth;
  for (const TChord& c : ParseChords(chords)) {
    // Octave 4 with chord C gives key 60, the same numbering as ParseNotes.
    int root = (octave + 1) * 12 + c.Root;
    int third = root + (c.Minor ? 3 : 4), fifth = root + 7;
    switch (kind) {
    case Arpeggio: {
      // C in octave 4 runs 60, 67, 72, 76, 79, 76, 72, 67. Each note lasts two eighths and so
      // rings into the next, and the off-beats are 10 softer.
      const int pattern[8] = {root,       fifth,      root + 12, third + 12,
                              fifth + 12, third + 12, root + 12, fifth};
      for (int k = 0; k < 8; ++k)
        t.Note(tick + k * Eighth, pattern[k], Eighth * 2, velocity - (k % 2) * 10);
      break;
    }
    case OomPah:
      // Bass on beats one and three, an octave below the chord; the chord itself answers on beats
      // two and four.
      t.Note(tick, root - 12, Eighth * 2 - 20, velocity);
      t.Note(tick + 4 * Eighth, fifth - 12, Eighth * 2 - 20, velocity);
      for (int beat : {2, 6})
        for (int k : {third, fifth, root + 12})
          t.Note(tick + beat * Eighth, k, Eighth - 20, velocity - 20);
      break;
    case Drive:
      // Eight short bass eighths on the root, except the seventh, which takes the fifth and leads
      // into the next bar.
      for (int k = 0; k < 8; ++k)
        t.Note(tick + k * Eighth, k == 6 ? fifth - 12 : root - 12, Eighth - 30,
               velocity - (k % 2) * 15);
      break;
    case Sustain:
      // Released 20 ticks before the bar ends, so a chord that repeats in the next bar is struck
      // anew after a gap.
      for (int k : {root, third, fifth}) t.Note(tick, k, bar - 20, velocity);
      break;
    case Stabs:
      // Strokes on eighths 0, 3 and 6 divide the bar into 3 + 3 + 2.
      for (int beat : {0, 3, 6})
        for (int k : {root, third, fifth}) t.Note(tick + beat * Eighth, k, Eighth, velocity);
      break;
    }
    tick += bar;
  }
}

void Drums(TTrack& t, int tick, int bars, int velocity) {
  for (int b = 0; b < bars; ++b)
    for (int k = 0; k < 8; ++k) {
      int at = tick + (b * 8 + k) * Eighth;
      // Keys follow the General MIDI drum map: 42 closed hi-hat, 36 bass drum, 38 snare, 49 crash.
      // At velocity 100 the hi-hat alternates between 80 and 70.
      t.Note(at, 42, Eighth / 2, velocity - 30 + (k % 2 ? 0 : 10));
      // Every second bar has an extra bass drum stroke on eighth 5.
      if (k == 0 || k == 4 || (k == 5 && b % 2)) t.Note(at, 36, Eighth / 2, velocity);
      if (k == 2 || k == 6) t.Note(at, 38, Eighth / 2, velocity - 10);
    }
  // One crash opens the passage; without the test, a call for no bars would still sound it.
  if (bars > 0) t.Note(tick, 49, Eighth * 4, velocity - 10);
}

// Builds a format 1 file. The track count is one more than the tracks given, because tempo and
// metre have a track of their own in front.
std::string Song(int tempoMicros, std::vector<TTrack>& tracks, const std::string& name) {
  std::string out = "MThd";
  PutBe32(out, 6);
  PutBe16(out, 1);
  PutBe16(out, static_cast<unsigned>(tracks.size() + 1));
  PutBe16(out, Division);
  std::vector<TEvent> conductor;
  std::string tempo = "\xFF\x51\x03";
  // Microseconds per quarter note in three bytes, high byte first: 652173 becomes 09 F3 8D.
  tempo += static_cast<char>((tempoMicros >> 16) & 0xFF);
  tempo += static_cast<char>((tempoMicros >> 8) & 0xFF);
  tempo += static_cast<char>(tempoMicros & 0xFF);
  conductor.push_back({0, 0, tempo});
  // Time signature 4/4: the denominator is stored as a power of two, so 4 is written as 2.
  conductor.push_back({0, 0, std::string("\xFF\x58\x04\x04\x02\x18\x08", 7)});
  out += TrackChunk(conductor, name);
  for (size_t i = 0; i < tracks.size(); ++i)
    out += TrackChunk(tracks[i].AllEvents(), name + " " + std::to_string(i + 1));
  return out;
}

// Microseconds per beat, rounded down: 92 gives 652173. Beats must be at least 4, or the result no
// longer fits the three bytes Song writes.
int Bpm(int beats) {
  return 60000000 / beats;
}
constexpr int Bar = 8 * Eighth;

std::string TitleTheme() {
  std::vector<TTrack> t;
  // Tracks are addressed by index below, so their order here matters, and each needs its own
  // channel to keep its instrument.
  t.emplace_back(0, 73, 100, 64); // flute
  t.emplace_back(1, 46, 90, 40);  // harp
  t.emplace_back(2, 48, 70, 88);  // strings
  t.emplace_back(3, 32, 100, 64); // bass
  const std::string chords = "C Am F G C Em F G Am F C G F G C C";
  Accompany(t[1], 0, "C G", Arpeggio, 4, 80);
  int loop = 2 * Bar;
  // Controller 111 marks the loop point, here at tick 3840, so the two-bar harp opening is heard
  // once.
  t[0].Control(loop, 111, 0);
  PlayMelody(t[0], loop,
             "e5/4 g5/2 c6/2 b5/3 a5/1 e5/4 f5/2 a5/2 c6/2 a5/2 g5/6 r/2 "
             "e5/4 g5/2 c6/2 d6/3 c6/1 b5/4 a5/2 c6/2 f6/2 e6/2 d6/6 r/2 "
             "c6/3 b5/1 a5/4 a5/2 g5/2 f5/4 e5/2 g5/2 c6/4 b5/4 d6/4 "
             "c6/3 a5/1 f5/4 g5/2 b5/2 d6/4 c6/8 r/8",
             96);
  // One chord a bar: the sixteen chords match the melody's 128 eighths. Lengthen one and the other
  // has to follow, or the parts drift apart.
  Accompany(t[1], loop, chords, Arpeggio, 4, 76);
  Accompany(t[2], loop, chords, Sustain, 4, 60);
  Accompany(t[3], loop, chords, OomPah, 3, 90);
  return Song(Bpm(92), t, "Title");
}

std::string TownTheme() {
  std::vector<TTrack> t;
  t.emplace_back(0, 79, 100, 64); // ocarina
  t.emplace_back(1, 24, 80, 44);  // nylon guitar
  t.emplace_back(2, 45, 90, 84);  // pizzicato
  const std::string chords = "F Bb C F Dm Gm C F Bb F Gm C Dm Bb C F";
  // No opening here, so the loop point is at the start and the whole tune repeats.
  t[0].Control(0, 111, 0);
  PlayMelody(
      t[0], 0,
      "a5/1 c6/1 a5/2 f5/2 c5/2 d5/1 f5/1 bb5/2 a5/2 g5/2 g5/1 a5/1 g5/2 e5/2 c5/2 f5/4 r/2 c5/2 "
      "d5/2 f5/2 a5/2 d6/2 c6/2 bb5/2 a5/2 g5/2 e5/2 g5/2 bb5/2 e5/2 f5/6 r/2 "
      "d6/3 c6/1 bb5/2 d6/2 c6/3 a5/1 f5/4 bb5/2 a5/2 g5/2 bb5/2 a5/2 g5/2 e5/4 "
      "f5/2 a5/2 d6/4 d6/2 c6/2 bb5/2 a5/2 g5/2 e5/2 c5/2 e5/2 f5/6 r/2",
      100);
  Accompany(t[1], 0, chords, OomPah, 4, 80);
  // The same pattern an octave below the guitar, so the two parts reinforce each other.
  Accompany(t[2], 0, chords, OomPah, 3, 70);
  return Song(Bpm(116), t, "Town");
}

std::string BattleTheme() {
  std::vector<TTrack> t;
  t.emplace_back(0, 62, 105, 64); // synth brass
  t.emplace_back(1, 48, 80, 40);  // strings
  t.emplace_back(2, 38, 110, 64); // synth bass
  // General MIDI reserves channel 9, counted from 0, for percussion, where the key selects the
  // drum; hence no program.
  t.emplace_back(9, -1, 100, 64); // drums
  Accompany(t[2], 0, "Dm Dm", Drive, 2, 110);
  Drums(t[3], 0, 2, 100);
  int loop = 2 * Bar;
  t[0].Control(loop, 111, 0);
  const std::string chords = "Dm Bb C Dm Dm Gm A A Bb C Dm Dm Gm A Dm A";
  PlayMelody(
      t[0], loop,
      "d5/2 a4/1 d5/1 f5/2 e5/2 d5/2 c5/1 bb4/1 f5/4 e5/2 c5/1 e5/1 g5/2 f5/2 e5/2 d5/2 a4/4 "
      "a5/3 g5/1 f5/2 a5/2 bb5/3 a5/1 g5/2 d5/2 c#5/2 e5/2 a5/2 g5/2 e5/4 c#5/4 "
      "f5/2 bb5/2 d6/2 c6/2 bb5/2 g5/2 e5/2 c5/2 f5/2 a5/2 d6/4 c6/2 a5/2 f5/4 "
      "g5/2 bb5/2 d6/2 bb5/2 c#6/2 a5/2 e5/4 d6/3 a5/1 f5/2 d5/2 e5/2 c#5/2 a4/4",
      110);
  Accompany(t[1], loop, chords, Stabs, 4, 70);
  Accompany(t[2], loop, chords, Drive, 2, 110);
  // Sixteen bars, one for each chord. The crash falls on the loop point and so sounds again each
  // time round.
  Drums(t[3], loop, 16, 100);
  return Song(Bpm(156), t, "Battle");
}

std::string VictoryFanfare() {
  std::vector<TTrack> t;
  t.emplace_back(0, 56, 110, 64); // trumpet
  t.emplace_back(1, 61, 85, 44);  // brass section
  t.emplace_back(2, 47, 100, 84); // timpani
  t.emplace_back(3, 32, 90, 64);  // bass
  PlayMelody(t[0], 0, "c5/1 e5/1 g5/1 c6/5 b5/1 a5/1 b5/1 g5/2 d6/3 c6/8", 112);
  Accompany(t[1], 0, "C G C", Stabs, 4, 90);
  // A roll of six strokes, 120 ticks apart, growing from velocity 80 to 105; the single stroke
  // after it lands on the last bar of the fanfare.
  for (int k = 0; k < 6; ++k) t[2].Note(k * Eighth / 2, 36, Eighth / 2, 80 + k * 6);
  t[2].Note(2 * Bar, 36, Eighth, 120);
  // The fanfare fills three bars, one for each of its chords; only the eight bars after it repeat.
  int loop = 3 * Bar;
  t[0].Control(loop, 111, 0);
  const std::string chords = "F C F G F C G C";
  PlayMelody(t[0], loop,
             "a5/2 c6/2 f5/2 a5/2 g5/2 e5/2 c5/4 a5/2 c6/2 f6/2 e6/2 d6/6 r/2 "
             "c6/2 a5/2 f5/2 a5/2 g5/2 c6/2 e6/4 d6/2 b5/2 g5/2 b5/2 c6/6 r/2",
             104);
  Accompany(t[1], loop, chords, Sustain, 4, 70);
  Accompany(t[3], loop, chords, OomPah, 3, 85);
  return Song(Bpm(132), t, "Victory");
}

std::string MeadowTheme() {
  std::vector<TTrack> t;
  t.emplace_back(0, 68, 100, 60); // oboe
  t.emplace_back(1, 25, 80, 40);  // steel guitar
  t.emplace_back(2, 48, 60, 88);  // strings
  t.emplace_back(3, 32, 90, 64);  // bass
  t.emplace_back(4, 73, 70, 76);  // flute, answering
  const std::string chords = "D G D A Bm G E A D G D A G A D D";
  t[0].Control(0, 111, 0);
  PlayMelody(t[0], 0,
             "f#5/3 e5/1 d5/2 f#5/2 g5/4 b5/2 a5/2 f#5/3 e5/1 d5/2 a4/2 e5/6 r/2 "
             "f#5/3 g5/1 a5/2 d6/2 b5/4 g5/2 b5/2 g#5/3 a5/1 b5/2 g#5/2 e5/6 r/2 "
             "a5/3 b5/1 a5/2 f#5/2 d5/2 e5/2 f#5/4 b5/3 a5/1 f#5/2 d5/2 e5/6 r/2 "
             "g5/3 f#5/1 e5/2 g5/2 a5/3 g5/1 f#5/2 e5/2 d5/8 r/8",
             94);
  // The flute echoes the ends of the oboe's phrases, a bar later.
  const char* const echoes[4] = {"a5/2 f#5/2 e5/2 c#5/2", "c#6/2 b5/2 a5/2 e5/2",
                                 "a5/2 f#5/2 e5/2 c#5/2", "a5/2 f#5/2 e5/2 d5/2"};
  // The echoes start in bars 3, 7, 11 and 15, counted from 0, and each fills one bar, while the
  // oboe holds its last note or rests.
  for (int phrase = 0; phrase < 4; ++phrase)
    PlayMelody(t[4], (4 * phrase + 3) * Bar, echoes[phrase], 70);
  Accompany(t[1], 0, chords, Arpeggio, 4, 72);
  Accompany(t[2], 0, chords, Sustain, 3, 56);
  Accompany(t[3], 0, chords, OomPah, 3, 84);
  return Song(Bpm(104), t, "Meadows");
}

std::string CaveTheme() {
  std::vector<TTrack> t;
  t.emplace_back(0, 11, 90, 50); // vibraphone
  t.emplace_back(1, 89, 70, 64); // warm pad
  t.emplace_back(2, 43, 95, 64); // contrabass
  t.emplace_back(3, 52, 50, 84); // choir
  const std::string chords = "Am Am F E Am Dm E E Am Am F G Dm E Am Am";
  t[0].Control(0, 111, 0);
  PlayMelody(t[0], 0,
             "e5/6 c5/2 b4/4 a4/4 f5/6 e5/2 g#4/8 "
             "a4/2 c5/2 e5/4 d5/2 f5/2 a5/4 g#5/6 e5/2 b4/8 "
             "e5/6 c5/2 b4/4 a4/4 c5/6 a4/2 d5/4 b4/4 "
             "f5/2 e5/2 d5/4 b4/2 c5/2 d5/2 g#4/2 a4/8 r/8",
             80);
  // Drips: a high note now and then, the same each time round.
  TRandom drips(71);
  // One drip every second bar, on one of eighths 3 to 6. Keys 93 and 96 lie above the melody's
  // highest, 81, so a drip on this shared track cannot cut a melody note short.
  for (int bar = 0; bar < 16; bar += 2)
    t[0].Note(bar * Bar + (3 + drips.Below(4)) * Eighth, 93 + drips.Below(2) * 3, Eighth, 40);
  Accompany(t[1], 0, chords, Sustain, 3, 62);
  Accompany(t[3], 0, chords, Sustain, 4, 44);
  int tick = 0;
  // Walks the same chord string as the pads, which keeps the bass in step with them bar by bar.
  for (const TChord& c : ParseChords(chords)) {
    const int root = 3 * 12 + c.Root; // long low roots, a fifth on the third beat
    t[2].Note(tick, root, 4 * Eighth - 20, 90);
    t[2].Note(tick + 4 * Eighth, root + 7, 4 * Eighth - 20, 70);
    tick += Bar;
  }
  return Song(Bpm(66), t, "Cave");
}

// A rowing song: an accordion over a rocking bass, each bar rising and falling like the water.
std::string BoatSong() {
  std::vector<TTrack> t;
  t.emplace_back(0, 21, 100, 64); // accordion
  t.emplace_back(1, 12, 75, 40);  // marimba
  t.emplace_back(2, 58, 85, 80);  // tuba
  const std::string chords = "G C G D Em C D G G Am D G C D G G";
  t[0].Control(0, 111, 0);
  PlayMelody(t[0], 0,
             "d5/3 g5/1 b5/2 a5/2 g5/4 e5/2 c5/2 d5/3 b4/1 g4/2 b4/2 a4/8 "
             "b4/3 c5/1 d5/2 g5/2 e5/4 g5/2 e5/2 d5/2 c5/2 b4/2 a4/2 g4/8 "
             "b4/3 d5/1 g5/2 b5/2 a5/3 g5/1 e5/4 f#5/3 e5/1 d5/2 a4/2 b4/4 d5/4 "
             "e5/3 d5/1 c5/2 e5/2 d5/3 c5/1 a4/4 g4/6 r/2 g4/4 r/4",
             98);
  Accompany(t[1], 0, chords, Arpeggio, 5, 64);
  int tick = 0;
  for (const TChord& c : ParseChords(chords)) {
    const int root = 2 * 12 + 12 + c.Root; // a rocking root and fifth, two to a bar
    // Root on eighths 0 and 4, fifth on 2 and 6. The root lasts right up to the fifth, while the
    // fifth stops 20 ticks early and leaves a small breath.
    for (int half = 0; half < 2; ++half) {
      t[2].Note(tick + half * 4 * Eighth, root, 2 * Eighth, 92);
      t[2].Note(tick + half * 4 * Eighth + 2 * Eighth, root + 7, 2 * Eighth - 20, 70);
    }
    tick += Bar;
  }
  return Song(Bpm(84), t, "Boat");
}

// Used by InnJingle and RenderInnTune alike. It is 32 eighths long, four bars, which InnJingle's
// four chords must match.
const char* const InnMelody = "b5/2 d6/2 g6/4 e6/2 c6/2 a5/4 f#5/2 a5/2 d6/2 c6/2 b5/8";

std::string InnJingle() {
  std::vector<TTrack> t;
  t.emplace_back(0, 10, 100, 64); // music box
  t.emplace_back(1, 88, 70, 64);  // warm pad
  int end = PlayMelody(t[0], 0, InnMelody, 96);
  Accompany(t[1], 0, "G C D G", Sustain, 4, 60);
  // The loop point on the last tick: the jingle plays once and rests.
  t[0].Control(end, 111, 0);
  return Song(Bpm(80), t, "Inn");
}

// ---- sounds ----

constexpr int Rate = 22050;

// Writes a mono 16-bit PCM file: a 44-byte header, then the samples, low byte first.
std::string Wave(const std::vector<double>& samples, int rate) {
  std::string data;
  for (double s : samples) {
    // Clamped first, so loud mixes clip instead of wrapping round. Full scale is 30000, below the
    // 16-bit limit; -1.0 becomes -30000, stored as 35536.
    int v = static_cast<int>(std::lround(std::clamp(s, -1.0, 1.0) * 30000));
    PutLe16(data, static_cast<unsigned>(v) & 0xFFFF);
  }
  std::string out = "RIFF";
  // 36 is the header after this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data chunk
  // heading.
  PutLe32(out, 36 + data.size());
  out += "WAVEfmt ";
  PutLe32(out, 16);
  PutLe16(out, 1);
  PutLe16(out, 1);
  PutLe32(out, rate);
  PutLe32(out, rate * 2);
  PutLe16(out, 2);
  PutLe16(out, 16);
  out += "data";
  PutLe32(out, data.size());
  return out + data;
}

// A voice: frequency glide, waveform, envelope; mixed into the buffer at a start time.
struct TVoice {
  // The sound tables fill these fields by position, so their order must not change.
  double Start, Length; // seconds
  double From, To;      // Hz
  int Shape;            // 0 sine, 1 square, 2 triangle, 3 noise
  double Volume;
  // Seconds until full volume. Mix divides by it, so it must be above zero.
  double Attack = 0.004;
  // Share of the frequency: 0.08 swings the pitch 8 percent either way, 30 times a second.
  double Vibrato = 0;
};

void Mix(std::vector<double>& buf, const TVoice& v, TRandom& rng) {
  double phase = 0;
  int first = static_cast<int>(v.Start * Rate), count = static_cast<int>(v.Length * Rate);
  // The buffer only grows, and samples are added to it, so voices may overlap and come in any
  // order of time.
  if (static_cast<int>(buf.size()) < first + count) buf.resize(first + count, 0.0);
  double held = 0;
  for (int i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / count;
    // The glide is geometric, so the pitch moves evenly to the ear: from 300 to 4000 Hz the
    // halfway point is about 1095, not 2150. Both ends must be above zero.
    double f = v.From * std::pow(v.To / v.From, t) *
               (1 + v.Vibrato * std::sin(i * 2 * 3.14159265 * 30.0 / Rate));
    // Phase is summed step by step rather than computed from the time, so a changing frequency
    // causes no jumps in the wave.
    phase += f / Rate;
    phase -= std::floor(phase);
    double s;
    switch (v.Shape) {
    case 0:
      s = std::sin(phase * 2 * 3.14159265);
      break;
    case 1:
      s = phase < 0.5 ? 0.6 : -0.6;
      break;
    case 2:
      // Runs from 1 at phase 0 down to -1 at 0.5 and back up.
      s = 4 * std::abs(phase - 0.5) - 1;
      break;
    // At 6000 Hz a value is held for 3 samples, at 800 Hz for 27. The lower limit of 1 prevents a
    // remainder by zero once the frequency exceeds the sample rate.
    default:
      // Noise held for a number of samples that follows the frequency (a rough low pass).
      if (i % std::max(1, static_cast<int>(Rate / f)) == 0)
        held = (rng.Below(2001) - 1000) / 1000.0;
      s = held;
      break;
    }
    double sec = static_cast<double>(i) / Rate;
    // A straight rise over the attack times a squared fall: halfway through, the level is down to
    // a quarter, and it nears zero at the end, so the voice stops without a click.
    double env = std::min(1.0, sec / v.Attack) * std::pow(1 - t, 2);
    buf[first + i] += s * env * v.Volume;
  }
}

// Mixes the voices in list order with one seeded generator, so the noise is the same on each run.
std::string Sound(std::initializer_list<TVoice> voices, uint32_t seed) {
  std::vector<double> buf;
  TRandom rng(seed);
  for (const TVoice& v : voices) Mix(buf, v, rng);
  buf.resize(buf.size() + Rate / 20, 0.0); // a short silent tail
  return Wave(buf, Rate);
}

} // namespace

std::vector<TNamedFile> ComposeMusic() {
  return {{"Title.mid", TitleTheme()},   {"Town.mid", TownTheme()},
          {"Battle.mid", BattleTheme()}, {"Victory.mid", VictoryFanfare()},
          {"Inn.mid", InnJingle()},      {"Meadows.mid", MeadowTheme()},
          {"Cave.mid", CaveTheme()},     {"Boat.mid", BoatSong()}};
}

// Later voices often start before earlier ones end: in Decision the second begins at 0.06 s and
// the first stops at 0.07 s, so the tones join without a gap.
std::vector<TNamedFile> SynthesiseSounds() {
  return {
      {"Cursor.wav", Sound({{0, 0.05, 1400, 1500, 1, 0.35}}, 1)},
      {"Decision.wav", Sound({{0, 0.07, 880, 880, 1, 0.3}, {0.06, 0.14, 1320, 1320, 1, 0.3}}, 2)},
      {"Cancel.wav", Sound({{0, 0.06, 700, 700, 2, 0.5}, {0.05, 0.12, 440, 400, 2, 0.5}}, 3)},
      {"Buzzer.wav", Sound({{0, 0.28, 140, 120, 1, 0.4, 0.004, 0.08}}, 4)},
      {"BattleStart.wav", Sound({{0, 0.7, 300, 4000, 3, 0.5, 0.2},
                                 {0, 0.5, 110, 440, 1, 0.2, 0.05},
                                 {0.45, 0.3, 880, 660, 2, 0.4}},
                                5)},
      {"Attack.wav", Sound({{0, 0.2, 6000, 800, 3, 0.7, 0.01}, {0, 0.08, 300, 120, 2, 0.4}}, 6)},
      {"Damage.wav", Sound({{0, 0.25, 120, 50, 0, 0.9}, {0, 0.15, 2500, 400, 3, 0.5}}, 7)},
      {"Heal.wav", Sound({{0, 0.25, 784, 784, 0, 0.4},
                          {0.1, 0.25, 988, 988, 0, 0.4},
                          {0.2, 0.25, 1175, 1175, 0, 0.4},
                          {0.3, 0.4, 1568, 1568, 0, 0.4, 0.004, 0.01}},
                         8)},
      {"Step.wav", Sound({{0, 0.06, 900, 300, 3, 0.4, 0.002}}, 9)},
  };
}

std::string RenderInnTune() {
  std::vector<double> buf;
  TRandom rng(10);
  double t = 0;
  // 0.375 seconds, from 80 beats a minute. InnJingle sets the same tempo separately, so change
  // both together.
  const double eighth = 60.0 / 80 / 2;
  for (const TNote& n : ParseNotes(InnMelody)) {
    if (n.Key >= 0) {
      // Equal temperament from key 69 at 440 Hz; the opening b5 is key 83, about 988 Hz.
      double f = 440.0 * std::pow(2.0, (n.Key - 69) / 12.0);
      // Each note rings 0.3 seconds into the next; a quieter, short tone an octave higher gives it
      // a bell-like start. Both are sines, so the generator is passed but not drawn from.
      Mix(buf, {t, n.Eighths * eighth + 0.3, f, f, 0, 0.45, 0.003}, rng);
      Mix(buf, {t, 0.4, 2 * f, 2 * f, 0, 0.12, 0.002}, rng);
    }
    // Rests move the time on too, and it advances by the written length, not the ringing one, so
    // the rhythm holds.
    t += n.Eighths * eighth;
  }
  // A quarter second of silence after the last note.
  buf.resize(buf.size() + Rate / 4, 0.0);
  return Wave(buf, Rate);
}
