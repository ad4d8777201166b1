// A small synthesiser for the game's own sounds and music: notes of a few wave shapes with envelopes and a
// filter, plucked strings, drums and filtered noise, mixed into a mono buffer that becomes an audio clip.
//
//   synth::Buffer b(2.0, false);                                        // two seconds, not looping
//   b.Tone(0, 0.5, synth::Hz(72), 0.4f, {.shape = synth::Shape::Saw, .cutoff = 2000});
//   b.Pluck(0.25, 1.0, synth::Hz(79), 0.3f);
//   auto clip = b.Clip("Sounds/Chime", 0.7f);                           // loudest sample at 0.7
//
// A looping buffer wraps the tails of notes that run past its end round to its start, so a loop has no
// click at its seam; its echo wraps the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace synth {

constexpr int kRate = 22050;

// The frequency of a MIDI note number (69 is the A at 440 Hz).
double Hz(double midi);

enum class Shape { Sine, Triangle, Saw, Square, SuperSaw };

struct Voice {
  Shape shape = Shape::Sine;
  double attack = 0.01;   // seconds to full level
  double decay = 1e9;     // time constant of the exponential fall after the attack
  double sustain = 0;     // level the decay falls toward (0..1)
  double release = 0.03;  // fade at the note's end
  double cutoff = 0;      // low-pass corner in Hz (0: none)
  double cutoffEnd = 0;   // corner at the note's end, swept exponentially (0: fixed)
  double resonance = 0.2; // 0..0.95
  double glideTo = 0;     // end frequency of a pitch sweep (0: none)
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
  double tremoloHz = 0, tremoloDepth = 0;  // depth 0..1
};

class Buffer {
public:
  Buffer(double seconds, bool loops);

  double seconds() const { return static_cast<double>(mSamples.size()) / kRate; }
  std::vector<float>& samples() { return mSamples; }

  void Tone(double start, double length, double hz, float amp, const Voice& v = {});
  // A plucked string (Karplus-Strong): bright at the start, mellowing as it rings for `length` seconds.
  void Pluck(double start, double length, double hz, float amp, double brightness = 0.5);
  // Noise through a band-pass between lowHz and highHz, each swept to its end value over the length.
  void Noise(double start, double length, float amp, const Voice& env, double lowHz, double highHz,
             double lowEnd = 0, double highEnd = 0, uint32_t seed = 1);
  // Metallic strike: inharmonic partials that ring out.
  void Bell(double start, double length, double hz, float amp);
  void Kick(double start, float amp);
  void Snare(double start, float amp);
  void Hat(double start, float amp, bool open = false);

  // Adds another buffer of the same kind from `start` seconds on, scaled by gain.
  void Mix(const Buffer& other, float gain, double start = 0);
  // Repeats of the whole buffer `delay` seconds later, each `feedback` times the one before.
  void Echo(double delay, float feedback, int repeats = 4);
  // A loop fades its last `overlap` seconds into its first ones (for noise beds that have no notes).
  void CrossfadeLoop(double overlap);

  // The loudest sample lands at `peak`; the rest scales with it.
  std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float peak) const;

private:
  void Add(int64_t at, float v);
  std::vector<float> mSamples;
  bool mLoops;
};

}  // namespace synth
