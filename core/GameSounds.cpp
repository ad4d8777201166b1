/*
 * Synthesises the game's music, cues and effects in code and registers them as named clips. A Song
 * holds the arrangement as plain data, and Render turns it into audio bar by bar; the cues and
 * effects layer their own tones, noise, plucks and bells into a Buffer. Either way Clip comes last
 * and makes the finished clip. The Makers table ties each name and kind to the function that
 * builds it, and both All and Register read that table. Registration runs during static
 * initialisation, so the table is built on first use.
 */
#include "core/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "core/SoundSynth.h"
#include "engine/audio/AudioClip.h"

using synth::Buffer;
using synth::Hz;
using synth::Shape;
using synth::Voice;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Music: a bar per chord, with a pad, a bass line, a plucked arpeggio, drums and a lead drawn from the chords.

std::vector<int> Chord(int root, const char* quality) {
  // Made a std::string so that == compares the text and not the pointers. A quality that matches
  // none of the names gets the major triad at the end. The root always comes first, which Render's
  // bass line relies on: Chord(52, "7") is {52, 56, 59, 62}.
  const std::string q(quality);
  if (q == "m") return {root, root + 3, root + 7};
  if (q == "m7") return {root, root + 3, root + 7, root + 10};
  if (q == "M7") return {root, root + 4, root + 7, root + 11};
  if (q == "7") return {root, root + 4, root + 7, root + 10};
  if (q == "sus") return {root, root + 5, root + 7};
  if (q == "add9") return {root, root + 4, root + 7, root + 14};
  return {root, root + 4, root + 7};
}

// The arrangement Render plays. Songs give only what differs from these defaults, through
// designated initialisers, which must follow the order of declaration; moving a member means
// reordering the songs too. A level of 0 for bass, arp, kick, snare, hat or lead makes Render skip
// that layer.
struct Song {
  double bpm = 120;
  std::vector<std::vector<int>> bars;  // one chord a bar, notes around middle C
  // Semitones from 0 up, in one octave; Nearest finds the other octaves.
  std::vector<int> scale;              // the key's notes, as semitones above `key`
  int key = 57;
  float pad = 0.2f, bass = 0.3f, arp = 0.18f, kick = 0.45f, snare = 0.25f, hat = 0.06f, lead = 0.16f;
  // Where the pad's filter starts in each chord; it ends at 0.6 of this, so 1500 falls to 900.
  double padCutoff = 1500;
  // Plucks in each beat: 2 gives eight a bar, 4 gives sixteen.
  int arpPerBeat = 2;
  // A kick on each beat. This wins over halfTimeDrums for the kick, but not for the snare.
  bool fourOnTheFloor = false;
  // One snare a bar, on the third beat, and a kick on the first beat only unless fourOnTheFloor is
  // set.
  bool halfTimeDrums = false;
  Shape leadShape = Shape::Square;
  // Rhythm of the lead over two bars, in beats: start, length. The lead rests where this is empty.
  std::vector<std::pair<double, double>> rhythm;
  // Counted in semitones, not octaves: 12 starts the lead one octave above key, 24 two, and 0 at
  // key itself.
  int leadOctave = 12;
  Shape padShape = Shape::SuperSaw, bassShape = Shape::Saw;
  // Starts Render's private random numbers, so a song gets the same melody each time it is
  // rendered.
  uint32_t seed = 1;
  float peak = 0.8f;
};

// The nearest note of `pool` (in any octave) to `near`.
int Nearest(const std::vector<int>& pool, int near) {
  // An empty pool leaves best at near, so the note comes back unchanged.
  int best = near, dist = 1000;
  for (int n : pool)
    for (int o = -36; o <= 36; o += 12) {
      const int d = std::abs(n + o - near);
      // The comparison is strict, so on a tie the earlier pool note wins: for pool {57, 60, 64}
      // and near 62, both 60 and 64 are two away and 60 is kept.
      if (d < dist) dist = d, best = n + o;
    }
  return best;
}

// Lays out the whole song one bar at a time, each layer placed by its start time in seconds. At
// 120 bpm a beat is 0.5 s and a bar 2 s, so eight bars last 16 s.
std::shared_ptr<engine::AudioClip> Render(const char* name, const Song& s) {
  const double beat = 60.0 / s.bpm;
  const double bar = beat * 4;
  const auto bars = static_cast<int>(s.bars.size());
  // Pad, bass and drums go into dry, arpeggio and lead into wet. They are kept apart so that the
  // echo near the end touches only the plucked and lead notes.
  Buffer dry(bar * bars, true), wet(bar * bars, true);

  std::vector<int> scale;
  // Turns the scale into absolute notes: key 57 with kMinor starts 57, 59, 60, 62.
  for (int n : s.scale) scale.push_back(s.key + n);
  // Unsigned arithmetic, so overflow wraps by definition and the numbers are the same on each
  // platform.
  uint32_t rnd = s.seed * 2654435761u + 1u;
  auto roll = [&rnd](int range) {
    rnd = rnd * 1664525u + 1013904223u;
    // Takes the upper half of the state because the low bits of a generator of this kind repeat
    // after short cycles. The result is 0..range-1, and range must be above zero.
    return static_cast<int>((rnd >> 16) % static_cast<uint32_t>(range));
  };

  // The lead's first two bars are a motif; later pairs of bars play it again, fitted to their chords, except
  // the last pair, which winds down to the key's root.
  std::vector<int> motif;
  // Lives outside the bar loop because the first pair of bars is a walk, each note starting from
  // the one before.
  int note = s.key + s.leadOctave;
  for (int b = 0; b < bars; ++b) {
    // Each bar needs at least one note, since the bass reads chord[0] and the pad divides by the
    // chord's size.
    const std::vector<int>& chord = s.bars[static_cast<size_t>(b)];
    const double at = bar * b;
    Voice pad;
    pad.shape = s.padShape;
    pad.attack = beat * 0.8;
    pad.decay = bar;
    pad.sustain = 0.6;
    pad.release = beat * 0.5;
    pad.cutoff = s.padCutoff;
    pad.cutoffEnd = s.padCutoff * 0.6;
    // The level is shared among the notes, so a four-note chord is about as loud as a triad: 0.2
    // becomes 0.05 a note. The extra 0.4 beat lets each chord overlap the next one instead of
    // leaving a gap.
    for (int n : chord) dry.Tone(at, bar + beat * 0.4, Hz(n), s.pad / static_cast<float>(chord.size()), pad);

    if (s.bass > 0) {
      Voice bass;
      bass.shape = s.bassShape;
      bass.attack = 0.005;
      bass.decay = beat * 0.5;
      bass.sustain = 0.3;
      bass.cutoff = 700;
      bass.cutoffEnd = 250;
      bass.resonance = 0.35;
      for (int e = 0; e < 8; ++e) {
        // Eight half-beat notes two octaves below the root, with the fourth and eighth an octave
        // up. In odd bars the eighth is a fifth above the low root instead, leading into the next
        // bar. For root 57 that is 33, 33, 33, 45, 33, 33, 33, then 45 or 40.
        const int n = chord[0] - 24 + ((e % 4 == 3) ? 12 : 0) + ((e == 7 && b % 2 == 1) ? 7 - 12 : 0);
        dry.Tone(at + e * beat / 2, beat / 2 * 0.9, Hz(n), s.bass, bass);
      }
    }

    if (s.arp > 0) {
      // The chord followed by the same chord an octave higher, as the ladder the arpeggio climbs.
      std::vector<int> tones(chord);
      for (int n : chord) tones.push_back(n + 12);
      const int steps = 4 * s.arpPerBeat;
      // Up and back down without repeating either end. A triad gives six tones and a cycle of 10,
      // so the indices run 0 1 2 3 4 5 4 3 2 1 and then start again.
      const int cycle = static_cast<int>(tones.size()) * 2 - 2;
      for (int k = 0; k < steps; ++k) {
        const int i = k % cycle;
        const int n = tones[static_cast<size_t>(i < static_cast<int>(tones.size()) ? i : cycle - i)];
        // Sounds an octave above the ladder. Each pluck rings for 1.5 beats and so overlaps the
        // following ones; odd steps are softer to keep a pulse.
        wet.Pluck(at + k * beat / s.arpPerBeat, beat * 1.5, Hz(n + 12), s.arp * (k % 2 ? 0.7f : 1.0f), 0.45);
      }
    }

    if (s.kick > 0) {
      for (int q = 0; q < 4; ++q) {
        // Without either flag the kick falls on beats one and three; half time keeps only the
        // first.
        const bool on = s.fourOnTheFloor || q == 0 || (!s.halfTimeDrums && q == 2);
        if (on) dry.Kick(at + q * beat, s.kick);
      }
      // A softer kick half a beat after the third beat, for the plain pattern alone.
      if (!s.fourOnTheFloor && !s.halfTimeDrums) dry.Kick(at + 2.5 * beat, s.kick * 0.7f);
    }
    if (s.snare > 0) {
      if (s.halfTimeDrums) {
        dry.Snare(at + 2 * beat, s.snare);
      } else {
        dry.Snare(at + beat, s.snare);
        dry.Snare(at + 3 * beat, s.snare);
      }
      // Four quarter-beat hits over the last beat, at 0.4, 0.55, 0.7 and 0.85 of the snare level.
      // They are added to the bar's normal snares.
      if (b == bars - 1)  // a fill into the loop's start
        for (int k = 0; k < 4; ++k) dry.Snare(at + 3 * beat + k * beat / 4, s.snare * (0.4f + 0.15f * k));
    }
    if (s.hat > 0)
      for (int e = 0; e < 8; ++e) dry.Hat(at + e * beat / 2, s.hat * (e % 2 ? 1.0f : 0.6f), e == 5);

    // Handled in even bars only, because a rhythm covers two bars and so also places the notes of
    // bar b + 1.
    if (s.lead > 0 && !s.rhythm.empty() && b % 2 == 0) {
      // The min keeps the index inside the song when the number of bars is odd.
      const std::vector<int>& next = s.bars[static_cast<size_t>(std::min(b + 1, bars - 1))];
      const bool last = b + 2 >= bars;
      for (size_t r = 0; r < s.rhythm.size(); ++r) {
        const auto [start, length] = s.rhythm[r];
        // Beats 0 to 4 belong to this bar's chord, later ones to the next bar's.
        const std::vector<int>& under = start < 4 ? chord : next;
        // Only notes that start on a whole beat are pulled onto the chord; one at 1.5 may stay a
        // passing note.
        const bool strong = std::fmod(start, 1.0) == 0.0;
        if (b == 0) {
          // A walk through the scale that lands on a chord note on every beat.
          const int step = roll(5) - 2;
          note = Nearest(scale, note + step * 2);
          if (strong) note = Nearest(under, note);
          // Keeps the walk from drifting away: for key 57 and leadOctave 12 the range is 64..81.
          // Both limits are the fifth or the root of the key, notes that all four scales contain.
          note = std::clamp(note, s.key + s.leadOctave - 5, s.key + s.leadOctave + 12);
          // Bar 0 comes first and stores one note for each rhythm entry, so motif[r] exists for
          // the later pairs.
          motif.push_back(note);
        } else {
          // Starts from the stored note, not the previous one, so the fitting done in one pair of
          // bars does not build up in the next.
          note = motif[r];
          if (strong) note = Nearest(under, note);
          // Comes after the chord fitting so that the root wins on the final note. From 74 with
          // key 57 the nearest root is 69. A song of two bars or fewer never gets here.
          if (last && r + 1 == s.rhythm.size()) note = Nearest({s.key}, note);
        }
        Voice lead;
        lead.shape = s.leadShape;
        lead.attack = 0.01;
        lead.decay = beat * 1.5;
        lead.sustain = 0.5;
        lead.release = 0.05;
        lead.cutoff = 2600;
        lead.cutoffEnd = 1400;
        lead.vibratoHz = 5.5;
        // Vibrato only on notes of a beat or longer; shorter ones stay plain.
        lead.vibratoDepth = length >= 1 ? 0.12 : 0;
        wet.Tone(at + start * beat, length * beat, Hz(note), s.lead, lead);
      }
    }
  }
  // Tied to the beat so the repeats keep time with the song: 0.375 s at 120 bpm. It must run
  // before the mix, or the drums and bass would echo as well.
  wet.Echo(beat * 0.75, 0.35f, 3);
  dry.Mix(wet, 1.0f);
  return dry.Clip(name, s.peak);
}

// The scales and rhythms must stay above kRegistered. Objects in one source file are initialised
// in order of definition, so these are ready before any clip is registered.
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kPentatonic = {0, 2, 4, 7, 9};

// A rising, swinging line over two bars; a busier one; a long-note one.
const std::vector<std::pair<double, double>> kRhythmA = {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5},
                                                         {4, 2},   {6, 0.5},   {6.5, 0.5}, {7, 1}};
// Like the other two rhythms, the entries fill the eight beats of two bars with no gap, in order
// of start time. Render takes the final entry as the closing note, so the order matters.
const std::vector<std::pair<double, double>> kRhythmB = {{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1},
                                                         {3, 1},   {4, 0.5},   {4.5, 0.5}, {5, 1},   {6, 2}};
const std::vector<std::pair<double, double>> kRhythmSlow = {{0, 2}, {2, 2}, {4, 3}, {7, 1}};

// The tracks, each a few lines of arrangement over the chords of its bars.
Song MenuSong() {  // A major, calm: no drums, a slow lead over the pad
  // Kick, snare and hat are set to 0 because their defaults are audible.
  return {.bpm = 90, .bars = {Chord(57, "M7"), Chord(54, "m7"), Chord(50, "M7"), Chord(52, "sus"),
                              Chord(57, "M7"), Chord(54, "m7"), Chord(50, "M7"), Chord(52, "")},
          .scale = kMajor, .key = 57, .pad = 0.3f, .bass = 0.18f, .arp = 0.16f, .kick = 0, .snare = 0, .hat = 0,
          .lead = 0.1f, .padCutoff = 1100, .leadShape = Shape::Triangle, .rhythm = kRhythmSlow, .seed = 3};
}

// No case sets bpm, so all four run at the default 120 and, with eight bars each, last the same 16
// s. Any index other than 0, 1 or 2 gets the last track.
Song StageSong(int i) {
  switch (i) {
    case 0:  // A minor, driving
      return {.bars = {Chord(57, "m"), Chord(53, ""), Chord(48, ""), Chord(55, ""),
                       Chord(57, "m"), Chord(53, ""), Chord(48, ""), Chord(52, "")},
              .scale = kMinor, .key = 57, .rhythm = kRhythmA, .seed = 11};
    case 1:  // D dorian, funkier, the arpeggio twice as busy
      // Two octaves up because the key is low: the lead starts at 74, against 69 in the first
      // track.
      return {.bars = {Chord(50, "m7"), Chord(55, "7"), Chord(50, "m7"), Chord(55, "7"),
                       Chord(58, "M7"), Chord(60, ""), Chord(50, "m7"), Chord(57, "m")},
              .scale = kDorian, .key = 50, .arp = 0.12f, .arpPerBeat = 4, .rhythm = kRhythmB, .leadOctave = 24,
              .seed = 12};
    case 2:  // E minor, four on the floor and a sharper lead
      return {.bars = {Chord(52, "m"), Chord(48, ""), Chord(55, ""), Chord(50, ""),
                       Chord(52, "m"), Chord(48, ""), Chord(50, ""), Chord(47, "")},
              .scale = kMinor, .key = 52, .lead = 0.12f, .fourOnTheFloor = true, .leadShape = Shape::Saw,
              .rhythm = kRhythmB, .seed = 13};
    default:  // F major, bright
      return {.bars = {Chord(53, "add9"), Chord(48, ""), Chord(50, "m"), Chord(58, ""),
                       Chord(53, ""), Chord(48, ""), Chord(58, ""), Chord(48, "sus")},
              .scale = kMajor, .key = 53, .arp = 0.12f, .arpPerBeat = 4, .fourOnTheFloor = true,
              .rhythm = kRhythmA, .seed = 14};
  }
}

Song IntroSong() {  // D dorian, a kick and a busy arpeggio that build toward the first region
  // With lead at 0 no rhythm is needed, and with snare at 0 the closing fill is left out too. Half
  // time leaves one kick a bar.
  return {.bpm = 110, .bars = {Chord(50, "m7"), Chord(50, "m7"), Chord(48, "add9"), Chord(53, "M7"),
                               Chord(50, "m7"), Chord(50, "m7"), Chord(48, "add9"), Chord(55, "sus")},
          .scale = kDorian, .key = 50, .arp = 0.14f, .kick = 0.35f, .snare = 0, .lead = 0, .arpPerBeat = 4,
          .halfTimeDrums = true, .seed = 5};
}

Song SundownSong() {  // A minor, half-time and darker: the day is ending
  return {.bpm = 96, .bars = {Chord(57, "m7"), Chord(53, "M7"), Chord(50, "m7"), Chord(52, "7"),
                              Chord(57, "m7"), Chord(53, "M7"), Chord(55, ""), Chord(52, "sus")},
          .scale = kMinor, .key = 57, .kick = 0.3f, .snare = 0.15f, .hat = 0.04f, .padCutoff = 900,
          .halfTimeDrums = true, .leadShape = Shape::Triangle, .rhythm = kRhythmSlow, .seed = 21};
}

Song GameOverSong() {  // A minor, slow, no drums
  // One pluck a beat, and only two pairs of bars: the motif once, then its closing version.
  return {.bpm = 80, .bars = {Chord(57, "m"), Chord(55, ""), Chord(53, "M7"), Chord(52, "sus")},
          .scale = kMinor, .key = 57, .pad = 0.35f, .bass = 0.15f, .arp = 0.1f, .kick = 0, .snare = 0, .hat = 0,
          .lead = 0.12f, .padCutoff = 800, .arpPerBeat = 1, .leadShape = Shape::Sine, .rhythm = kRhythmSlow,
          .seed = 8};
}

Song WorldSong() {  // G pentatonic, unlike the stage tracks
  return {.bpm = 116, .bars = {Chord(55, "add9"), Chord(52, "m7"), Chord(48, "add9"), Chord(50, "sus"),
                               Chord(55, "add9"), Chord(52, "m7"), Chord(48, "M7"), Chord(50, "")},
          .scale = kPentatonic, .key = 55, .lead = 0.2f, .leadShape = Shape::Triangle, .rhythm = kRhythmA,
          .seed = 31};
}

// The portal worlds' and the credits' tracks: four bars each (a portal trip is short and the tracks load with
// the library), every one in its own key and tempo and on its own instruments.
Song VoidSong() {  // C# minor, slow and bare: sine lead over a soft triangle pad, no drums
  // The hat stays in at a low level while kick and snare are silent.
  return {.bpm = 72, .bars = {Chord(49, "m7"), Chord(45, "M7"), Chord(54, "m7"), Chord(56, "sus")},
          .scale = kMinor, .key = 49, .pad = 0.34f, .bass = 0.16f, .arp = 0.1f, .kick = 0, .snare = 0, .hat = 0.03f,
          .lead = 0.16f, .padCutoff = 900, .arpPerBeat = 1, .leadShape = Shape::Sine, .rhythm = kRhythmSlow,
          .padShape = Shape::Triangle, .bassShape = Shape::Sine, .seed = 41};
}

Song SkyCitySong() {  // E major, bright and quick: square lead, four on the floor
  return {.bpm = 112, .bars = {Chord(52, "add9"), Chord(59, ""), Chord(61, "m7"), Chord(57, "M7")},
          .scale = kMajor, .key = 52, .arp = 0.14f, .arpPerBeat = 4, .fourOnTheFloor = true,
          .leadShape = Shape::Square, .rhythm = kRhythmB, .leadOctave = 24, .bassShape = Shape::Square, .seed = 42};
}

Song FishSong() {  // B flat dorian, swaying half time: sine pad and a triangle lead
  // The key is already high, so the lead starts right on it, at 58, and moves within 53..70.
  return {.bpm = 84, .bars = {Chord(58, "m7"), Chord(63, "7"), Chord(58, "m7"), Chord(56, "add9")},
          .scale = kDorian, .key = 58, .pad = 0.3f, .arp = 0.16f, .kick = 0.3f, .snare = 0.12f, .hat = 0.05f,
          .padCutoff = 1000, .halfTimeDrums = true, .leadShape = Shape::Triangle, .rhythm = kRhythmA,
          .leadOctave = 0, .padShape = Shape::Sine, .seed = 43};
}

Song TreesSong() {  // F# minor, low and dark: saw lead, triangle bass, half time
  return {.bpm = 96, .bars = {Chord(54, "m"), Chord(50, "M7"), Chord(52, ""), Chord(49, "7")},
          .scale = kMinor, .key = 54, .pad = 0.26f, .arp = 0.12f, .snare = 0.18f, .lead = 0.12f, .padCutoff = 800,
          .halfTimeDrums = true, .leadShape = Shape::Saw, .rhythm = kRhythmSlow, .bassShape = Shape::Triangle,
          .seed = 44};
}

Song SunriseSong() {  // D major, rising: a saw pad and a square lead, busy hats
  // Three plucks a beat while Render softens every second one, so the accent falls on the beat in
  // one and off it in the next.
  return {.bpm = 104, .bars = {Chord(50, "sus"), Chord(50, "add9"), Chord(55, "M7"), Chord(57, "sus")},
          .scale = kMajor, .key = 50, .pad = 0.22f, .arp = 0.15f, .hat = 0.08f, .lead = 0.14f, .padCutoff = 1800,
          .arpPerBeat = 3, .leadShape = Shape::Square, .rhythm = kRhythmA, .padShape = Shape::Saw, .seed = 45};
}

Song CreditsSong() {  // A flat major, warm and unhurried: triangle lead, a sine bass
  return {.bpm = 92, .bars = {Chord(56, "M7"), Chord(53, "m7"), Chord(61, "M7"), Chord(63, "sus")},
          .scale = kMajor, .key = 56, .pad = 0.28f, .arp = 0.14f, .kick = 0.35f, .snare = 0.18f, .hat = 0.04f,
          .lead = 0.15f, .padCutoff = 1300, .arpPerBeat = 2, .leadShape = Shape::Triangle, .rhythm = kRhythmB,
          .bassShape = Shape::Sine, .seed = 46};
}

// Drums and a sweep that rise to the region's first beat: the director starts the cue so that it ends as
// the region begins, where the stage track takes over.
std::shared_ptr<engine::AudioClip> LeadInCue(const char* name) {
  // The same half-second beat as the stage tracks' 120 bpm, so the cue leads into them in time.
  // Six beats make 3 s.
  const double beat = 0.5;
  Buffer b(beat * 6, false);
  // Half-beat hits from beat 2 to the end, growing from 0.15 to 0.36. The quarter-beat roll of the
  // next line joins them from beat 4, so the last two beats carry both.
  for (int k = 0; k < 8; ++k) b.Snare(beat * 2 + k * beat / 2, 0.15f + 0.03f * k);
  for (int k = 0; k < 8; ++k) b.Snare(beat * 4 + k * beat / 4, 0.35f + 0.05f * k);
  for (int q = 0; q < 6; ++q) b.Kick(q * beat, 0.4f);
  Voice riser;
  // The swell takes five of the six beats, so the noise is at its fullest just before the end.
  riser.attack = beat * 5;
  riser.release = 0.02;
  riser.resonance = 0.6;
  b.Noise(0, beat * 6, 0.5f, riser, 300, 800, 2000, 8000, 7);
  Voice tone;
  tone.shape = Shape::SuperSaw;
  tone.attack = beat * 4;
  // One octave up, from 57 to 69, over the cue.
  tone.glideTo = Hz(69);
  tone.cutoff = 600;
  tone.cutoffEnd = 4000;
  b.Tone(0, beat * 6, Hz(57), 0.25f, tone);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> RegionEndCue(const char* name) {
  Buffer b(2.5, false);
  const int notes[5] = {69, 73, 76, 81, 85};
  // Each pluck starts 0.07 s later and is shorter by the same amount, so the whole spread chord
  // ends together at 2.2 s.
  for (int i = 0; i < 5; ++i) b.Pluck(0.07 * i, 2.2 - 0.07 * i, Hz(notes[i]), 0.35f, 0.6);
  b.Bell(0.35, 2.1, Hz(93), 0.2f);
  Voice pad;
  pad.shape = Shape::SuperSaw;
  pad.attack = 0.05;
  pad.decay = 0.8;
  pad.cutoff = 2500;
  pad.cutoffEnd = 700;
  for (int n : {57, 64, 69}) b.Tone(0, 2.4, Hz(n), 0.12f, pad);
  // Runs after all the layers are in, so the plucks, bell and pad all echo.
  b.Echo(0.18, 0.3f, 3);
  return b.Clip(name, 0.8f);
}

// ---------------------------------------------------------------------------------------------------------
// Effects

Voice Env(double attack, double decay, double release = 0.03) {
  // Sets only the three times; sustain, shape and filter keep the Voice defaults until the caller
  // changes them.
  Voice v;
  v.attack = attack;
  v.decay = decay;
  v.release = release;
  return v;
}

std::shared_ptr<engine::AudioClip> EngineLoop(const char* name) {
  // Whole cycles of 55 Hz and its harmonics in exactly one second: the loop joins without a seam, and the
  // craft's pitch control bends it with speed.
  Buffer b(1.0, true);
  // A reference, so the loop below writes straight into the buffer.
  auto& s = b.samples();
  const double pi = 3.14159265358979323846;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / synth::kRate;
    double v = 0;
    // Fourteen harmonics, each at 1/k of the first and halved again above the sixth to soften the
    // top: the seventh has 1/14.
    for (int k = 1; k <= 14; ++k) v += std::sin(2 * pi * 55.0 * k * t + k * 0.7) / (k * (k > 6 ? 2.0 : 1.0));
    // Moves the level between 0.6 and 1. The rate must stay a whole number of cycles a second, as
    // the harmonics do, or the loop's ends would no longer meet.
    v *= 0.8 + 0.2 * std::sin(2 * pi * 6.0 * t);
    s[i] = static_cast<float>(v);
  }
  return b.Clip(name, 0.45f);
}

std::shared_ptr<engine::AudioClip> WindLoop(const char* name) {
  Buffer b(4.5, false);
  // The huge decay with sustain at 1 holds the level flat, so the tremolo alone shapes the gusts,
  // one each 2 s.
  Voice gust = Env(0.001, 1e9, 0.0001);
  gust.sustain = 1;
  gust.tremoloHz = 0.5;
  gust.tremoloDepth = 0.5;
  gust.resonance = 0.5;
  b.Noise(0, 4.5, 0.7f, gust, 150, 900, 220, 600, 17);
  // Noise has no whole cycles to join on, unlike EngineLoop, so the ends are blended instead. This
  // must follow the noise and precede Clip.
  b.CrossfadeLoop(0.5);
  return b.Clip(name, 0.5f);
}

std::shared_ptr<engine::AudioClip> Jump(const char* name) {
  Buffer b(0.5, false);
  Voice v = Env(0.005, 0.2);
  v.shape = Shape::Square;
  v.glideTo = 880;
  v.cutoff = 1200;
  v.cutoffEnd = 4000;
  // The tone rises from 330 to 880 Hz and stops at 0.35 s, leaving the tail to the slower rush of
  // noise.
  b.Tone(0, 0.35, 330, 0.35f, v);
  b.Noise(0, 0.5, 0.5f, Env(0.08, 0.15), 400, 1500, 1500, 6000, 5);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> Glance(const char* name) {
  Buffer b(0.45, false);
  Voice grit = Env(0.002, 0.12);
  grit.tremoloHz = 37;
  grit.tremoloDepth = 0.7;
  grit.resonance = 0.6;
  b.Noise(0, 0.45, 0.9f, grit, 800, 4500, 500, 2500, 23);
  // A short falling tone under the noise, gone by 0.25 s.
  Voice metal = Env(0.001, 0.06);
  metal.shape = Shape::Saw;
  metal.glideTo = 160;
  metal.cutoff = 1800;
  b.Tone(0, 0.25, 240, 0.25f, metal);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> Crash(const char* name) {
  Buffer b(1.8, false);
  b.Kick(0, 0.9f);
  Voice boom = Env(0.001, 0.5, 0.2);
  // A sine falling from 70 to 30 Hz gives the weight under the kick and the noise.
  boom.shape = Shape::Sine;
  boom.glideTo = 30;
  b.Tone(0, 1.2, 70, 0.8f, boom);
  b.Noise(0, 1.8, 1.0f, Env(0.002, 0.35, 0.3), 60, 6000, 40, 400, 41);
  Voice debris = Env(0.01, 0.2);
  debris.tremoloHz = 13;
  debris.tremoloDepth = 0.8;
  // Starts 0.08 s late so that the debris is heard after the impact.
  b.Noise(0.08, 0.9, 0.4f, debris, 1500, 6000, 800, 3000, 43);
  return b.Clip(name, 0.9f);
}

std::shared_ptr<engine::AudioClip> ShieldUse(const char* name) {
  Buffer b(1.2, false);
  b.Bell(0, 1.2, Hz(76), 0.5f);
  // Seven semitones above the first bell and slightly later, so the two are heard as a pair.
  b.Bell(0.05, 1.1, Hz(83), 0.3f);
  Voice shimmer = Env(0.01, 0.4);
  shimmer.shape = Shape::SuperSaw;
  shimmer.vibratoHz = 9;
  shimmer.vibratoDepth = 0.3;
  shimmer.cutoff = 3000;
  shimmer.cutoffEnd = 800;
  b.Tone(0, 1.1, Hz(64), 0.25f, shimmer);
  b.Noise(0, 0.3, 0.4f, Env(0.001, 0.08), 2000, 9000, 0, 0, 51);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> Warp(const char* name) {
  Buffer b(1.4, false);
  Voice v = Env(0.05, 1e9, 0.4);
  v.sustain = 1;
  v.shape = Shape::SuperSaw;
  // From note 40 to 88, a climb of four octaves over the whole effect.
  v.glideTo = Hz(88);
  v.vibratoHz = 11;
  v.vibratoDepth = 0.6;
  v.cutoff = 500;
  v.cutoffEnd = 5000;
  v.resonance = 0.6;
  b.Tone(0, 1.4, Hz(40), 0.4f, v);
  Voice rush = Env(0.3, 1e9, 0.5);
  rush.sustain = 1;
  b.Noise(0, 1.4, 0.4f, rush, 300, 1000, 3000, 9000, 61);
  b.Echo(0.09, 0.3f, 2);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> Pain(const char* name) {
  Buffer b(0.6, false);
  Voice v = Env(0.003, 0.25);
  v.shape = Shape::Square;
  v.glideTo = 70;
  v.cutoff = 1500;
  v.cutoffEnd = 300;
  v.tremoloHz = 28;
  v.tremoloDepth = 0.6;
  b.Tone(0, 0.6, 220, 0.5f, v);
  // The same voice again with another shape. The 220 and 233 Hz tones beat against each other
  // about 13 times a second at first, and draw together as both fall to 70 Hz.
  v.shape = Shape::Saw;
  b.Tone(0, 0.6, 233, 0.4f, v);
  return b.Clip(name, 0.85f);
}

std::shared_ptr<engine::AudioClip> PowerLow(const char* name) {
  Buffer b(0.5, false);
  Voice v = Env(0.003, 1e9, 0.02);
  v.sustain = 1;
  v.shape = Shape::Square;
  v.cutoff = 2500;
  b.Tone(0, 0.11, 880, 0.4f, v);
  // Lower than the first beep and after a silence of 0.09 s, so the pair reads as a falling
  // signal.
  b.Tone(0.2, 0.11, 660, 0.4f, v);
  return b.Clip(name, 0.7f);
}

std::shared_ptr<engine::AudioClip> Whizby(const char* name) {
  Buffer b(0.7, false);
  // The long attack makes the swell of something approaching; the short decay lets it pass
  // quickly.
  Voice v = Env(0.3, 0.12, 0.1);
  v.resonance = 0.5;
  b.Noise(0, 0.7, 0.9f, v, 300, 1200, 700, 4000, 71);
  return b.Clip(name, 0.75f);
}

// Plays the notes in the order given, gap seconds apart, each ringing for ring seconds. The length
// leaves one spare gap after the last note: for two notes with gap 0.05 and ring 0.3 the buffer is
// 0.4 s and the last note ends at 0.35. A bell level of 0 leaves the bells out.
std::shared_ptr<engine::AudioClip> Chime(const char* name, std::initializer_list<int> notes, double gap, double ring,
                                         float bell) {
  Buffer b(gap * static_cast<double>(notes.size()) + ring, false);
  int i = 0;
  for (int n : notes) {
    Voice v = Env(0.002, ring * 0.4, 0.05);
    v.shape = Shape::Triangle;
    b.Tone(gap * i, ring, Hz(n), 0.4f, v);
    Voice top = Env(0.002, ring * 0.25, 0.05);
    // An octave higher and quicker to fade, so it brightens only the start of each note.
    b.Tone(gap * i, ring, Hz(n + 12), 0.2f, top);
    if (bell > 0) b.Bell(gap * i, ring, Hz(n), bell);
    ++i;
  }
  return b.Clip(name, 0.75f);
}

std::shared_ptr<engine::AudioClip> SpeedBoost(const char* name) {
  Buffer b(1.0, false);
  b.Noise(0, 1.0, 0.7f, Env(0.02, 0.35, 0.2), 400, 1500, 2000, 8000, 81);
  Voice v = Env(0.01, 0.4);
  v.shape = Shape::SuperSaw;
  // Two octaves up, from 60 to 84.
  v.glideTo = Hz(84);
  v.cutoff = 1500;
  v.cutoffEnd = 6000;
  b.Tone(0, 0.8, Hz(60), 0.35f, v);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> Portal(const char* name) {
  Buffer b(1.8, false);
  for (int n : {60, 67, 71, 74}) {
    Voice v = Env(0.3, 0.8, 0.4);
    v.shape = Shape::SuperSaw;
    v.tremoloHz = 6;
    v.tremoloDepth = 0.5;
    v.cutoff = 800;
    v.cutoffEnd = 3500;
    // All four notes climb an octave together, so the chord keeps its shape as it rises.
    v.glideTo = Hz(n + 12);
    b.Tone(0, 1.8, Hz(n), 0.18f, v);
  }
  b.Noise(0, 1.8, 0.3f, Env(0.6, 0.5, 0.4), 500, 2000, 2000, 7000, 91);
  b.Echo(0.12, 0.3f, 3);
  return b.Clip(name, 0.8f);
}

std::shared_ptr<engine::AudioClip> SunNudge(const char* name, bool rise) {
  Buffer b(1.0, false);
  Voice v = Env(0.05, 0.4, 0.2);
  v.shape = Shape::Triangle;
  // Both versions start on note 67 and move one octave, up to 79 or down to 55.
  v.glideTo = rise ? Hz(79) : Hz(55);
  b.Tone(0, 1.0, rise ? Hz(67) : Hz(67), 0.4f, v);
  // The rise gets its bell at 0.6 s, near the top of the glide; the drop gets it at once, on the
  // starting note.
  b.Bell(rise ? 0.6 : 0, 0.4, rise ? Hz(91) : Hz(67), 0.15f);
  return b.Clip(name, 0.6f);
}

std::shared_ptr<engine::AudioClip> MenuTick(const char* name, double hz, double glide, double length) {
  Buffer b(length + 0.05, false);
  // The decay follows the length, so short and long ticks fade in the same proportion.
  Voice v = Env(0.001, length * 0.3, 0.01);
  v.shape = Shape::Triangle;
  v.glideTo = glide;
  b.Tone(0, length, hz, 0.5f, v);
  b.Pluck(0, length, hz * 2, 0.2f, 0.8);
  return b.Clip(name, 0.6f);
}

// One row of the table: what a sound is called and its kind, with the function that builds it.
struct Maker {
  GameSounds::Entry entry;
  std::function<std::shared_ptr<engine::AudioClip>()> make;
};

// The single list of sounds; a new one needs only a row here for All and Register to include it.
// Being a local static, it is built on the first call, which lets Register use it during static
// initialisation.
const std::vector<Maker>& Makers() {
  using G = GameSounds;
  using K = G::Kind;
  // The lambdas put off the work: building the table synthesises nothing.
  static const std::vector<Maker> makers = {
      {{G::MenuLoop, K::Music}, [] { return Render(G::MenuLoop, MenuSong()); }},
      {{G::Intro, K::Music}, [] { return Render(G::Intro, IntroSong()); }},
      {{G::LeadIn, K::MusicCue}, [] { return LeadInCue(G::LeadIn); }},
      {{G::RegionEnd, K::MusicCue}, [] { return RegionEndCue(G::RegionEnd); }},
      {{G::Stage[0], K::Music}, [] { return Render(G::Stage[0], StageSong(0)); }},
      {{G::Stage[1], K::Music}, [] { return Render(G::Stage[1], StageSong(1)); }},
      {{G::Stage[2], K::Music}, [] { return Render(G::Stage[2], StageSong(2)); }},
      {{G::Stage[3], K::Music}, [] { return Render(G::Stage[3], StageSong(3)); }},
      {{G::Sundown, K::Music}, [] { return Render(G::Sundown, SundownSong()); }},
      {{G::GameOver, K::Music}, [] { return Render(G::GameOver, GameOverSong()); }},
      {{G::WorldTheme, K::Music}, [] { return Render(G::WorldTheme, WorldSong()); }},
      {{G::VoidTheme, K::Music}, [] { return Render(G::VoidTheme, VoidSong()); }},
      {{G::SkyCityTheme, K::Music}, [] { return Render(G::SkyCityTheme, SkyCitySong()); }},
      {{G::FishTheme, K::Music}, [] { return Render(G::FishTheme, FishSong()); }},
      {{G::TreesTheme, K::Music}, [] { return Render(G::TreesTheme, TreesSong()); }},
      {{G::SunriseTheme, K::Music}, [] { return Render(G::SunriseTheme, SunriseSong()); }},
      {{G::CreditsTheme, K::Music}, [] { return Render(G::CreditsTheme, CreditsSong()); }},
      {{G::Engine, K::Loop}, [] { return EngineLoop(G::Engine); }},
      {{G::Wind, K::Loop}, [] { return WindLoop(G::Wind); }},
      {{G::Jump, K::Effect}, [] { return Jump(G::Jump); }},
      {{G::Glance, K::Effect}, [] { return Glance(G::Glance); }},
      {{G::Crash, K::Effect}, [] { return Crash(G::Crash); }},
      {{G::ShieldUse, K::Effect}, [] { return ShieldUse(G::ShieldUse); }},
      {{G::Warp, K::Effect}, [] { return Warp(G::Warp); }},
      {{G::Pain, K::Effect}, [] { return Pain(G::Pain); }},
      {{G::PowerLow, K::Effect}, [] { return PowerLow(G::PowerLow); }},
      {{G::Whizby, K::Effect}, [] { return Whizby(G::Whizby); }},
      {{G::Tri, K::Effect}, [] { return Chime(G::Tri, {88, 95}, 0.05, 0.3, 0); }},
      {{G::MultiplierUp, K::Effect}, [] { return Chime(G::MultiplierUp, {72, 76, 79, 84, 88}, 0.06, 0.5, 0.1f); }},
      {{G::Grab1, K::Effect}, [] { return Chime(G::Grab1, {79, 86}, 0.07, 0.4, 0.15f); }},
      {{G::Grab2, K::Effect}, [] { return Chime(G::Grab2, {81, 88}, 0.07, 0.4, 0.15f); }},
      {{G::SpeedBoost, K::Effect}, [] { return SpeedBoost(G::SpeedBoost); }},
      {{G::JumpPickup, K::Effect}, [] { return Chime(G::JumpPickup, {67, 74, 79}, 0.05, 0.4, 0); }},
      {{G::ShieldPickup, K::Effect}, [] { return Chime(G::ShieldPickup, {64, 71, 76}, 0.09, 0.7, 0.3f); }},
      {{G::WarpPickup, K::Effect}, [] { return Chime(G::WarpPickup, {84, 79, 72, 67}, 0.05, 0.5, 0.2f); }},
      {{G::Portal, K::Effect}, [] { return Portal(G::Portal); }},
      {{G::SunDrop, K::Effect}, [] { return SunNudge(G::SunDrop, false); }},
      {{G::SunRise, K::Effect}, [] { return SunNudge(G::SunRise, true); }},
      {{G::MenuMove, K::Effect}, [] { return MenuTick(G::MenuMove, 1200, 0, 0.06); }},
      {{G::MenuClick, K::Effect}, [] { return MenuTick(G::MenuClick, 880, 1320, 0.12); }},
      {{G::MenuBack, K::Effect}, [] { return MenuTick(G::MenuBack, 660, 440, 0.14); }},
  };
  return makers;
}

// Known from the moment the game's library loads, so every scene that names them finds them.
const bool kRegistered = (GameSounds::Register(), true);

}  // namespace

std::span<const GameSounds::Entry> GameSounds::All() {
  // Copied from the table once, in the same order. The vector is static, so the returned span
  // stays valid after the call.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    for (const Maker& m : Makers()) e.push_back(m.entry);
    return e;
  }();
  return entries;
}

void GameSounds::Register() {
  // Hands over the function, not a finished clip, under the same name the function gives its clip.
  for (const Maker& m : Makers()) engine::AudioClip::RegisterGenerated(m.entry.name, m.make);
}
