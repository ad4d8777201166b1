/*
 * Renders notes, strings, drums and noise sample by sample and sums them into one mono buffer.
 * Each generator shapes a source with an envelope, and with a filter where one is used, then
 * writes through Buffer::Add, which alone decides whether a sample past the end wraps or is
 * dropped. Bells and drums are recipes built on Tone and Noise. Echo and CrossfadeLoop work on
 * what the buffer already holds, so they belong after the notes they should affect. Noise comes
 * from seeded generators local to each call, so the same calls give the same sound.
 */
#include "core/SoundSynth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zero-delay state-variable filter: stays stable however high its corner is swept.
struct Filter {
  // The two integrator memories carry over from sample to sample, so each signal needs a Filter of
  // its own.
  double ic1 = 0, ic2 = 0;
  double lp = 0, bp = 0, hp = 0;
  // The coefficients follow a swept corner every few samples, which the ear cannot tell from every sample.
  double k = 0, a1 = 0, a2 = 0, a3 = 0;
  // Starts far above 16 so that the very first Step computes the coefficients; with them at zero
  // the filter would pass wrong output.
  int age = 1 << 30;
  void Step(double x, double hz, double resonance) {
    if (++age >= 16) {
      age = 0;
      // The tangent grows without bound towards half the sample rate, so the corner is held to 20
      // to 9922.5 Hz.
      const double g = std::tan(kPi * std::clamp(hz, 20.0, kRate * 0.45) / kRate);
      // Damping runs from 2 at no resonance down to 0.1 at 0.95. It never reaches zero, where the
      // filter would ring on without dying away.
      k = 2.0 - 2.0 * std::clamp(resonance, 0.0, 0.95);
      a1 = 1.0 / (1.0 + g * (g + k));
      a2 = g * a1;
      a3 = g * a2;
    }
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
  }
};

// Softens the step of a saw or square wave so high notes do not alias into a hiss.
double PolyBlep(double t, double dt) {
  // Here t is the phase from 0 to 1 and dt its advance per sample. Only samples within one step of
  // the wrap are corrected; the rest of the cycle gets 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// The correction pulls both sides of the jump to its middle: at phase 0 the raw -1 becomes 0, and
// just before the wrap the raw 1 also becomes 0.
double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

double Wave(Shape shape, double phase, double dt) {
  switch (shape) {
    case Shape::Sine: return std::sin(2 * kPi * phase);
    case Shape::Triangle: return 4.0 * std::abs(phase - 0.5) - 1.0;
    case Shape::Saw: return Saw(phase, dt);
    case Shape::Square: {
      double v = phase < 0.5 ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      // The square also falls at phase 0.5. Shifting by half a cycle moves that edge to the wrap,
      // where PolyBlep can smooth it, with the opposite sign to the rise.
      double shifted = phase + 0.5;
      shifted -= std::floor(shifted);
      v -= PolyBlep(shifted, dt);
      return v;
    }
    case Shape::SuperSaw: return Saw(phase, dt);  // the detuned copies are added by the caller
  }
  return 0.0;
}

// A note's level over its life, stepped one sample at a time (the decay is a running product, not an
// exponential per sample).
class Envelope {
public:
  // Keeps a reference to the voice, which must outlive the envelope. After `decay` seconds the
  // running product has fallen to about 0.37.
  Envelope(const Voice& v, double length)
      : mV(v), mLength(length), mFall(std::exp(-1.0 / (v.decay * kRate))) {}
  double Next(double t) {
    double level;
    // The decay starts only once the attack is over. An attack of zero skips this branch and so
    // its division.
    if (t < mV.attack) {
      level = t / mV.attack;
    } else {
      level = mV.sustain + (1.0 - mV.sustain) * mDecay;
      mDecay *= mFall;
    }
    const double left = mLength - t;
    // The release scales whatever level the note has reached, so a note shorter than its attack
    // still fades out.
    if (left < mV.release) level *= std::max(0.0, left / mV.release);
    return level;
  }

private:
  const Voice& mV;
  double mLength;
  double mFall;
  double mDecay = 1.0;
};

// An exponential sweep from one value to another over `count` samples, as a running product.
class Sweep {
public:
  // A zero at either end gives a step of 1, which is how an end value of 0 comes to mean no sweep.
  // From 140 to 42 the value passes about 76.7 halfway, the geometric mean.
  Sweep(double from, double to, int64_t count)
      : mValue(from), mStep(to > 0 && from > 0 && count > 0 ? std::pow(to / from, 1.0 / static_cast<double>(count)) : 1.0) {}
  double Next() {
    const double v = mValue;
    mValue *= mStep;
    return v;
  }

private:
  double mValue;
  double mStep;
};

struct Random {
  uint32_t state;
  // A state of zero would stay zero through the shifts and exclusive-ors, so seed 0 is replaced by
  // 1.
  explicit Random(uint32_t seed) : state(seed ? seed : 1) {}
  double Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

}  // namespace

// Twelve notes double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

Buffer::Buffer(double seconds, bool loops)
    : mSamples(static_cast<size_t>(std::max(0.0, seconds) * kRate)), mLoops(loops) {}

// In a looping buffer of two seconds, 44100 samples, position 44150 lands at 50. Negative
// positions are dropped even in a loop.
void Buffer::Add(int64_t at, float v) {
  const auto n = static_cast<int64_t>(mSamples.size());
  if (n == 0 || at < 0) return;
  if (at >= n) {
    if (!mLoops) return;
    at %= n;
  }
  mSamples[static_cast<size_t>(at)] += v;
}

void Buffer::Tone(double start, double length, double hz, float amp, const Voice& v) {
  const auto first = static_cast<int64_t>(start * kRate);
  const auto count = static_cast<int64_t>(length * kRate);
  // The super saw's side copies lie 0.12 semitones above and 0.11 below the note. Their spread
  // starting phases keep the three jumps from coinciding at the start.
  const double detune[3] = {1.0, std::pow(2.0, 0.12 / 12.0), std::pow(2.0, -0.11 / 12.0)};
  double phase[3] = {0.0, 0.33, 0.67};
  const int copies = v.shape == Shape::SuperSaw ? 3 : 1;
  Filter filter;
  Envelope env(v, length);
  Sweep pitch(hz, v.glideTo, count), corner(v.cutoff, v.cutoffEnd, count);
  for (int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double f = pitch.Next();
    if (v.vibratoDepth > 0)
      f *= std::pow(2.0, v.vibratoDepth * std::sin(2 * kPi * v.vibratoHz * t) / 12.0);
    double s = 0;
    for (int c = 0; c < copies; ++c) {
      const double dt = f * detune[c] / kRate;
      phase[c] += dt;
      phase[c] -= std::floor(phase[c]);
      s += Wave(v.shape, phase[c], dt);
    }
    s /= copies;
    const double fc = corner.Next();
    if (v.cutoff > 0) {
      filter.Step(s, fc, v.resonance);
      s = filter.lp;
    }
    double level = env.Next(t);
    // The tremolo starts at full level and dips by its depth: at 0.4 the level swings between 1
    // and 0.6.
    if (v.tremoloDepth > 0) level *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(2 * kPi * v.tremoloHz * t));
    Add(first + i, static_cast<float>(s * level * amp));
  }
}

void Buffer::Pluck(double start, double length, double hz, float amp, double brightness) {
  // The line holds one cycle in whole samples, so pitch is rounded: 440 Hz gives 50 samples, which
  // sounds at 441 Hz. Two is the least that leaves a neighbour to average with.
  const auto period = std::max<size_t>(2, static_cast<size_t>(kRate / hz));
  std::vector<double> line(period);
  Random rnd(static_cast<uint32_t>(hz * 977.0) + 7u);
  // A darker start (the noise smoothed) sounds like a softer pick.
  double smooth = 0;
  for (double& s : line) {
    smooth += (rnd.Next() - smooth) * std::clamp(brightness, 0.05, 1.0);
    s = smooth;
  }
  const auto first = static_cast<int64_t>(start * kRate);
  const auto count = static_cast<int64_t>(length * kRate);
  // Loss per pass chosen so the string falls by about 40 dB over its length.
  const double loss = std::pow(0.01, 1.0 / (length * hz));
  size_t at = 0;
  for (int64_t i = 0; i < count; ++i) {
    const size_t next = (at + 1) % period;
    const double out = line[at];
    // Averaging with the next sample wears down high frequencies faster than low ones on each
    // pass, which mellows the string as it rings.
    line[at] = (line[at] + line[next]) * 0.5 * loss;
    at = next;
    const double t = static_cast<double>(i) / kRate;
    // A couple of milliseconds of attack: the pick, not a click.
    const double shape = std::min({1.0, (length - t) / 0.03, t / 0.002});
    Add(first + i, static_cast<float>(out * shape * amp));
  }
}

void Buffer::Noise(double start, double length, float amp, const Voice& env, double lowHz, double highHz,
                   double lowEnd, double highEnd, uint32_t seed) {
  const auto first = static_cast<int64_t>(start * kRate);
  const auto count = static_cast<int64_t>(length * kRate);
  Random rnd(seed);
  Filter high, low;
  Envelope envelope(env, length);
  Sweep lowCorner(lowHz, lowEnd, count), highCorner(highHz, highEnd, count);
  for (int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The first filter's high-pass output feeds the second's low-pass, which together leave the
    // band. The voice's resonance acts on the upper corner only.
    high.Step(rnd.Next(), lowCorner.Next(), 0.1);
    low.Step(high.hp, highCorner.Next(), env.resonance);
    double level = envelope.Next(t);
    if (env.tremoloDepth > 0) level *= 1.0 - env.tremoloDepth * 0.5 * (1.0 - std::cos(2 * kPi * env.tremoloHz * t));
    Add(first + i, static_cast<float>(low.lp * level * amp));
  }
}

void Buffer::Bell(double start, double length, double hz, float amp) {
  const double ratios[4] = {1.0, 2.76, 5.40, 8.93};
  const double levels[4] = {1.0, 0.5, 0.3, 0.15};
  for (int p = 0; p < 4; ++p) {
    // The ratios rise, so once one partial is too high the rest are too. A 2000 Hz bell keeps two,
    // since its third would lie at 10800 Hz.
    if (hz * ratios[p] > kRate * 0.45) break;
    Voice v;
    v.attack = 0.002;
    // Higher partials die sooner: in a one-second bell the time constants are 0.35, 0.175, 0.117
    // and 0.0875 seconds.
    v.decay = length * 0.35 / (1.0 + p);
    Tone(start, length, hz * ratios[p], static_cast<float>(amp * levels[p]), v);
  }
}

void Buffer::Kick(double start, float amp) {
  Voice v;
  v.attack = 0.002;
  v.decay = 0.12;
  v.glideTo = 42;
  // The body drops from 140 to 42 Hz over the note; the short noise burst below adds the beater's
  // click.
  Tone(start, 0.35, 140, amp, v);
  Voice click;
  click.attack = 0.001;
  click.decay = 0.006;
  Noise(start, 0.03, amp * 0.5f, click, 200, 3000);
}

void Buffer::Snare(double start, float amp) {
  Voice body;
  body.attack = 0.001;
  body.decay = 0.05;
  Tone(start, 0.15, 190, amp * 0.6f, body);
  Voice rattle;
  rattle.attack = 0.001;
  rattle.decay = 0.07;
  Noise(start, 0.25, amp, rattle, 900, 7000, 0, 0, 99);
}

void Buffer::Hat(double start, float amp, bool open) {
  Voice v;
  v.attack = 0.001;
  v.decay = open ? 0.12 : 0.025;
  // The upper corner of 10500 Hz is held to 9922.5 by the filter. The fixed seed makes hits of the
  // same kind alike.
  Noise(start, open ? 0.35 : 0.08, amp, v, 6000, 10500, 0, 0, 1234);
}

void Buffer::Mix(const Buffer& other, float gain, double start) {
  const auto first = static_cast<int64_t>(start * kRate);
  for (size_t i = 0; i < other.mSamples.size(); ++i) Add(first + static_cast<int64_t>(i), other.mSamples[i] * gain);
}

void Buffer::Echo(double delay, float feedback, int repeats) {
  const auto n = static_cast<int64_t>(mSamples.size());
  const auto d = static_cast<int64_t>(delay * kRate);
  if (n == 0 || d <= 0) return;
  // Repeats are taken from this copy, so they do not echo one another. A feedback of 0.5 gives
  // gains of 0.5, 0.25, 0.125 and so on.
  const std::vector<float> dry(mSamples);
  float gain = 1;
  for (int r = 1; r <= repeats; ++r) {
    gain *= feedback;
    for (int64_t i = 0; i < n; ++i) Add(i + d * r, dry[static_cast<size_t>(i)] * gain);
  }
}

void Buffer::CrossfadeLoop(double overlap) {
  const size_t n = mSamples.size();
  // The overlap is at most half the buffer, so head and tail never share samples.
  const auto o = std::min(n / 2, static_cast<size_t>(overlap * kRate));
  if (o == 0) return;
  // The tail is folded onto the head with equal-power gains, then dropped, so the end meets the start.
  for (size_t i = 0; i < o; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(o);
    const float tail = mSamples[n - o + i];
    mSamples[i] = static_cast<float>(mSamples[i] * std::sin(x * kPi / 2) + tail * std::cos(x * kPi / 2));
  }
  // The loop gets shorter: four seconds with an overlap of 0.5 leave 3.5. The new first sample is
  // the one that used to follow the new last sample, so the seam is continuous.
  mSamples.resize(n - o);
}

std::shared_ptr<engine::AudioClip> Buffer::Clip(const std::string& name, float peak) const {
  float loudest = 0;
  for (float s : mSamples) loudest = std::max(loudest, std::abs(s));
  // A silent buffer keeps a gain of 1 instead of dividing by zero. Scaling is done on a copy, so
  // the buffer can be used further.
  const float gain = loudest > 0 ? peak / loudest : 1.0f;
  std::vector<float> out(mSamples);
  for (float& s : out) s *= gain;
  auto clip = engine::AudioClip::Create(name, static_cast<int>(out.size()), 1, kRate);
  if (clip) clip->SetData(out.data(), out.size(), 0);
  return clip;
}

}  // namespace synth
