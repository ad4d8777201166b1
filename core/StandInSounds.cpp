#include "core/StandInSounds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Triangle };

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A mono buffer of a given length that notes are mixed into. A looping track wraps the tails of its last
// notes round to its start, so the loop has no click at the seam.
struct Score {
  std::vector<float> samples;
  bool loops;
  Score(double seconds, bool loop) : samples(static_cast<size_t>(seconds * kRate)), loops(loop) {}

  // One note: a short attack, then an exponential decay over `decay` seconds, cut off at `length`.
  void Note(double start, double length, double hz, float amp, Wave wave = Wave::Sine, double decay = 0.6,
            double glideTo = 0) {
    const size_t n = samples.size();
    const auto first = static_cast<size_t>(start * kRate);
    const auto count = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
      size_t at = first + i;
      if (at >= n) {
        if (!loops) break;
        at %= n;
      }
      const double t = static_cast<double>(i) / kRate;
      const double f = glideTo > 0 ? hz + (glideTo - hz) * (t / length) : hz;
      phase += f / kRate;
      phase -= std::floor(phase);
      double v = wave == Wave::Sine ? std::sin(2 * kPi * phase) : 4 * std::abs(phase - 0.5) - 1;
      const double attack = std::min(1.0, t / 0.01);
      const double release = std::min(1.0, (length - t) / 0.02);
      v *= attack * release * std::exp(-t / decay);
      samples[at] += static_cast<float>(v * amp);
    }
  }

  std::shared_ptr<engine::AudioClip> Clip(const char* name) const {
    // Mixed notes may add past full scale: bring the loudest sample to 0.8.
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    const float gain = peak > 0.8f ? 0.8f / peak : 1.0f;
    std::vector<float> out(samples);
    for (float& s : out) s *= gain;
    auto clip = engine::AudioClip::Create(name, static_cast<int>(out.size()), 1, kRate);
    if (clip) clip->SetData(out.data(), out.size(), 0);
    return clip;
  }
};

// A loop of chords, each arpeggiated in even steps over a held bass note.
std::shared_ptr<engine::AudioClip> Arpeggios(const char* name, const std::vector<std::vector<int>>& chords,
                                             double chordSeconds, int stepsPerChord, float amp, Wave wave) {
  Score s(chordSeconds * static_cast<double>(chords.size()), true);
  const double step = chordSeconds / stepsPerChord;
  for (size_t c = 0; c < chords.size(); ++c) {
    const double at = chordSeconds * static_cast<double>(c);
    s.Note(at, chordSeconds, Hz(chords[c][0] - 12), amp * 0.8f, Wave::Triangle, chordSeconds);
    for (int k = 0; k < stepsPerChord; ++k) {
      const int note = chords[c][static_cast<size_t>(k) % chords[c].size()] + (k / static_cast<int>(chords[c].size())) * 12;
      s.Note(at + step * k, step * 1.5, Hz(note), amp, wave, step);
    }
  }
  return s.Clip(name);
}

// A stage track: a four-on-the-floor thump, a bass line and a lead line, at 120 beats a minute.
std::shared_ptr<engine::AudioClip> StageTrack(const char* name, int root, const std::vector<int>& lead) {
  constexpr double beat = 0.5;
  Score s(16 * beat, true);
  const int bass[4] = {0, 0, 5, 7};
  for (int b = 0; b < 16; ++b) {
    s.Note(b * beat, 0.15, 110, 0.5f, Wave::Sine, 0.05, 45);
    s.Note(b * beat + beat / 2, beat / 2, Hz(root - 12 + bass[b / 4]), 0.35f, Wave::Triangle, 0.2);
  }
  for (size_t i = 0; i < lead.size(); ++i)
    if (lead[i] >= 0) s.Note(static_cast<double>(i) * beat / 2, beat / 2, Hz(root + 12 + lead[i]), 0.25f, Wave::Sine, 0.3);
  return s.Clip(name);
}

// Known from the moment the game's library loads, so every scene that names them finds them.
const bool kRegistered = (StandInSounds::Register(), true);

}  // namespace

void StandInSounds::Register() {
  using engine::AudioClip;
  // Calm, slow and looping: the launch screen.
  AudioClip::RegisterGenerated(MenuLoop, [] {
    return Arpeggios(MenuLoop, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, 2.0, 8, 0.3f, Wave::Sine);
  });
  // Building up at the start of a run.
  AudioClip::RegisterGenerated(Intro, [] {
    return Arpeggios(Intro, {{50, 57, 62}, {50, 57, 62}, {48, 55, 60}, {53, 60, 65}}, 2.0, 16, 0.25f, Wave::Triangle);
  });
  // Three ticks and a long high note that lands on the start of the next region.
  AudioClip::RegisterGenerated(LeadIn, [] {
    Score s(3.0, false);
    for (int i = 0; i < 3; ++i) s.Note(0.6 * i, 0.2, Hz(69), 0.5f, Wave::Sine, 0.1);
    s.Note(1.8, 1.2, Hz(81), 0.5f, Wave::Sine, 0.8);
    s.Note(1.8, 1.2, Hz(76), 0.3f, Wave::Triangle, 0.8);
    return s.Clip(LeadIn);
  });
  // A bright rising chime: a region is behind the craft.
  AudioClip::RegisterGenerated(RegionStinger, [] {
    Score s(1.5, false);
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) s.Note(0.08 * i, 1.5 - 0.08 * i, Hz(notes[i]), 0.35f, Wave::Sine, 0.5);
    return s.Clip(RegionStinger);
  });
  const int roots[4] = {60, 62, 63, 65};
  const std::vector<int> leads[4] = {
      {0, -1, 7, -1, 12, -1, 7, -1, 3, -1, 7, -1, 10, -1, 7, 5, 0, -1, 7, -1, 12, -1, 15, -1, 12, -1, 10, -1, 7, -1, 5, -1},
      {0, 3, 7, -1, 0, 3, 7, -1, 5, 8, 12, -1, 7, 10, 14, -1, 0, 3, 7, -1, 0, 3, 7, -1, 5, 8, 12, -1, 7, 5, 3, 2},
      {12, -1, 10, -1, 7, -1, 10, -1, 12, -1, 15, -1, 14, -1, 10, -1, 12, -1, 10, -1, 7, -1, 5, -1, 3, -1, 5, -1, 7, -1, -1, -1},
      {0, 7, 12, 7, 0, 7, 12, 7, 3, 10, 15, 10, 5, 12, 17, 12, 0, 7, 12, 7, 0, 7, 12, 7, 8, 15, 20, 15, 7, 14, 19, 14}};
  for (int i = 0; i < 4; ++i) {
    const char* name = Stage[i];
    const int root = roots[i];
    const std::vector<int> lead = leads[i];
    AudioClip::RegisterGenerated(name, [name, root, lead] { return StageTrack(name, root, lead); });
  }
  // Slow, low and falling: the sun is going down.
  AudioClip::RegisterGenerated(Sundown, [] {
    return Arpeggios(Sundown, {{57, 60, 64}, {55, 58, 62}, {53, 57, 60}, {52, 55, 59}}, 3.0, 6, 0.25f, Wave::Triangle);
  });
  AudioClip::RegisterGenerated(GameOver, [] {
    Score s(6.0, true);
    const int notes[4] = {57, 55, 53, 52};
    for (int i = 0; i < 4; ++i) {
      s.Note(1.5 * i, 1.5, Hz(notes[i] - 12), 0.4f, Wave::Triangle, 1.0);
      s.Note(1.5 * i, 1.5, Hz(notes[i]), 0.2f, Wave::Sine, 0.8);
    }
    return s.Clip(GameOver);
  });
  // A world's own music: pentatonic, unlike the stage tracks.
  AudioClip::RegisterGenerated(WorldTrack, [] {
    return StageTrack(WorldTrack, 67, {0, -1, 2, -1, 4, -1, 7, -1, 9, -1, 7, -1, 4, -1, 2, -1,
                                       0, -1, 2, -1, 4, -1, 9, -1, 12, -1, 9, -1, 7, -1, 4, -1});
  });
  // A quick upward sweep.
  AudioClip::RegisterGenerated(Jump, [] {
    Score s(0.3, false);
    s.Note(0, 0.3, 400, 0.6f, Wave::Sine, 0.2, 900);
    return s.Clip(Jump);
  });
}
