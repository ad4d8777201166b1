/*
 * Tests audio clips from creation in memory through decoding to lookup by resource name. WAV input
 * is assembled byte by byte by the small helpers, so each format and each broken file can be
 * described in a table, while Ogg input comes from fixture files. Samples are compared as floats
 * with a tolerance, since clips hold 16-bit values. The resource tests redirect the application's
 * data path to a temporary folder and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"

using namespace engine;

namespace {

// Copies the value's bytes as they lie in memory. WAV fields are little-endian, so this suits
// little-endian machines.
void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// A RIFF/WAVE file with one fmt chunk and one data chunk.
std::string Wav(uint16_t formatTag, uint16_t bits, uint16_t channels, uint32_t rate, const std::string& data) {
  // The fmt body comes to 16 bytes. For 48000 Hz float stereo the byte rate is 48000 * 2 * 32 / 8
  // = 384000 and a frame takes 2 * 32 / 8 = 8 bytes.
  std::string fmt;
  Put16(fmt, formatTag);
  Put16(fmt, channels);
  Put32(fmt, rate);
  Put32(fmt, rate * channels * bits / 8);
  Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
  Put16(fmt, bits);
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 for each of the two chunk
  // headers, and the bodies. Six bytes of data give 4 + 8 + 16 + 8 + 6 = 42. No pad byte is added,
  // so pass data of even length.
  Put32(out, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
  out += "WAVEfmt ";
  Put32(out, static_cast<uint32_t>(fmt.size()));
  out += fmt + "data";
  Put32(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

// T sets the sample width, so it must match the bits passed to Wav: int16_t for 16, uint8_t for 8,
// float for 32.
template <class T>
std::string Samples(std::initializer_list<T> values) {
  std::string s;
  for (T v : values) s.append(reinterpret_cast<const char*>(&v), sizeof(T));
  return s;
}

TEST(AudioClip_Create, GeneratedSamplesRoundTrip) {
  auto clip = AudioClip::Create("beep", 4, 2, 8000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000.0f);
  float in[] = {0.5f, -0.5f, 1.0f, -1.0f, 2.0f, NAN};
  uint32_t rev = clip->revision();
  // The count is in single values but the offset in frames: six values are three stereo frames,
  // written from frame 1, so frame 0 stays silent.
  ASSERT_TRUE(clip->SetData(in, 6, 1));  // frames 1..3
  EXPECT_NE(clip->revision(), rev);
  float out[8];
  ASSERT_TRUE(clip->GetData(out, 8, 0));
  float expected[] = {0, 0, 0.5f, -0.5f, 1, -1, 1, 0};  // clamped, NaN silenced
  // One 16-bit step of tolerance, as the samples are rounded on the way in.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], expected[i], 1.0f / 32767) << i;
}

TEST(AudioClip_Create, RefusesWhatCannotBePlayed) {
  LogCapture cap;
  // In turn: too many channels, a rate far too low and a negative length.
  EXPECT_FALSE(AudioClip::Create("a", 10, 3, 44100));
  EXPECT_FALSE(AudioClip::Create("b", 10, 1, 10));
  EXPECT_FALSE(AudioClip::Create("c", -1, 1, 44100));
  EXPECT_EQ(cap.Count(LogLevel::Error), 3u);
  auto clip = AudioClip::Create("d", 2, 1, 44100);
  float v[3] = {};
  // The clip holds two mono frames, so three values are one too many, offset 2 is already past the
  // last frame, and a negative offset is refused as well.
  EXPECT_FALSE(clip->SetData(v, 3, 0));
  EXPECT_FALSE(clip->SetData(v, 1, 2));
  EXPECT_FALSE(clip->SetData(v, 1, -1));
  EXPECT_FALSE(clip->GetData(v, 3, 0));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "do not fit"));
}

// Each format SDL reads arrives as 16-bit mono or stereo at the file's rate.
TEST(AudioClip_Wav, FormatsBecomeSixteenBitAtTheirOwnRate) {
  // The expected first values follow from full scale: 16384 / 32768 = 0.5, and for unsigned 8-bit,
  // where 128 is silence, (192 - 128) / 128 = 0.5. Four channels are mixed down to two; its first
  // value of 0 means the sample is not checked.
  struct Case {
    const char* what;
    std::string bytes;
    int channels;
    int frequency;
    int samples;
    float first;
  } cases[] = {
      {"pcm16 mono", Wav(1, 16, 1, 22050, Samples<int16_t>({16384, -16384, 0})), 1, 22050, 3, 0.5f},
      {"pcm8 mono", Wav(1, 8, 1, 11025, Samples<uint8_t>({192, 64})), 1, 11025, 2, 0.5f},
      {"float stereo", Wav(3, 32, 2, 48000, Samples<float>({0.25f, -0.25f, 0.0f, 0.0f})), 2, 48000, 2, 0.25f},
      {"pcm16 4ch", Wav(1, 16, 4, 44100, Samples<int16_t>({8192, 0, 0, 0})), 2, 44100, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::LoadFromMemory(c.bytes, c.what);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.frequency);
    EXPECT_EQ(clip->samples(), c.samples);
    if (c.first != 0) {
      float v = 0;
      ASSERT_TRUE(clip->GetData(&v, 1, 0));
      EXPECT_NEAR(v, c.first, 0.01f);
    }
  }
}

TEST(AudioClip_Load, BrokenFilesAreRefusedWithALogLine) {
  std::string good = Wav(1, 16, 1, 22050, Samples<int16_t>({1, 2, 3, 4}));
  auto ogg = ReadFile(std::string(AUDIO_FIXTURES) + "/tone_mono.ogg");
  ASSERT_TRUE(ogg);
  // The cuts fall on set places: 12 bytes end after "WAVE", and 20 bytes end after the fmt chunk's
  // header with none of its body.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not a sound"},
      {"riff header only", good.substr(0, 12)},
      {"fmt cut short", good.substr(0, 20)},
      {"ogg cut short", ogg->substr(0, 60)},
      {"ogg with garbage", "OggS" + std::string(200, '\x55')},
  };
  for (const Case& c : cases) {
    LogCapture cap;
    EXPECT_FALSE(AudioClip::LoadFromMemory(c.bytes, c.what)) << c.what;
    // The case's label is passed as the clip's name, so the error has to say which sound was
    // refused.
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.what)) << c.what;
  }
}

TEST(AudioClip_Ogg, DecodesMonoAndStereo) {
  auto mono = AudioClip::LoadFile(std::string(AUDIO_FIXTURES) + "/tone_mono.ogg");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels(), 1);
  EXPECT_EQ(mono->frequency(), 22050);
  EXPECT_NEAR(mono->length(), 0.5f, 0.01f);
  // The tone peaks at half scale.
  std::vector<float> s(static_cast<size_t>(mono->samples()));
  ASSERT_TRUE(mono->GetData(s.data(), s.size(), 0));
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5f, 0.05f);

  auto stereo = AudioClip::LoadFile(std::string(AUDIO_FIXTURES) + "/tone_stereo.ogg");
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels(), 2);
  EXPECT_NEAR(stereo->length(), 0.25f, 0.01f);
  // Right is the left inverted.
  std::vector<float> lr(static_cast<size_t>(stereo->samples()) * 2);
  ASSERT_TRUE(stereo->GetData(lr.data(), lr.size(), 0));
  // Dividing by four and doubling gives an even index near the middle, which is a left sample with
  // its right partner next to it. For 10 values, 10 / 4 * 2 = 4.
  size_t mid = lr.size() / 4 * 2;
  EXPECT_NEAR(lr[mid], -lr[mid + 1], 0.05f);
}

// The process ID in the folder name keeps test processes running side by side from deleting each
// other's files.
class AudioClipResources : public ::testing::Test {
protected:
  void SetUp() override {
    // Remembered before it is changed, because TearDown puts this path back.
    oldData = Application::dataPath();
    dir = std::filesystem::temp_directory_path() / ("audio-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Sounds");
    ASSERT_TRUE(WriteFileAtomic((dir / "Sounds/Blip.wav").string(), Wav(1, 16, 1, 8000, Samples<int16_t>({0, 100}))));
    Application::SetDataPath(dir.string());
  }
  void TearDown() override {
    Application::SetDataPath(oldData);
    std::filesystem::remove_all(dir);
  }
  std::string oldData;
  std::filesystem::path dir;
};

TEST_F(AudioClipResources, LoadsByNameAndSharesAClipInUse) {
  auto a = AudioClip::Load("Sounds/Blip");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "Sounds/Blip");
  EXPECT_EQ(a->samples(), 2);
  // Gives the same object because a still holds the clip.
  EXPECT_EQ(AudioClip::Load("Sounds/Blip"), a);
  LogCapture cap;
  EXPECT_FALSE(AudioClip::Load("Sounds/Missing"));
  // A name that climbs out of the data folder is refused, although its last part matches an
  // existing sound.
  EXPECT_FALSE(AudioClip::Load("../Sounds/Blip"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Sounds/Missing"));
}

// Clip fields in scene data are resource names.
TEST_F(AudioClipResources, ClipFieldReadsAndWritesTheResourceName) {
  // Stand in for scene saving and loading: Writer notes the string a field hands over, while
  // Reader reports that it is reading and supplies one. Visit turns that string into a clip or
  // back.
  struct Writer : NullFieldVisitor {
    std::string seen;
    void Field(const char*, std::string& v, const FieldOptions&) override { seen = v; }
  };
  struct Reader : NullFieldVisitor {
    std::string value;
    bool IsReading() const override { return true; }
    void Field(const char*, std::string& v, const FieldOptions&) override { v = value; }
  };
  std::shared_ptr<AudioClip> clip;
  Reader r;
  r.value = "Sounds/Blip";
  Visit(r, "clip", clip);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 2);
  Writer w;
  Visit(w, "clip", clip);
  EXPECT_EQ(w.seen, "Sounds/Blip");
  r.value = "";
  Visit(r, "clip", clip);
  EXPECT_FALSE(clip);
}

}  // namespace
