/*
 * Holds a run's sound clips by name and makes them on demand. A field's name goes through
 * FieldCodec to AudioClipLibrary::load, which tries the clips already held, then the recipes, then
 * a WAV file; whatever is made ends in add, and the caller gets a ref pointing at the stored clip.
 * For a recipe, synthesise reads the fields through RecipeReader, lets one of three generators
 * fill the samples, then fades and clamps them. The recipe file is read once per assets folder, so
 * set_assets_dir has to come before the loads that depend on it.
 */
#include "platform/audio/audio_clip.h"

#include "platform/core/load_context.h"
#include "platform/core/random.h"
#include "platform/core/services.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace platform
{
// [SECTION] Library
AudioClipLibrary& Services::clips()
{
    // Made on first use, and it looks in "assets" until set_assets_dir says otherwise.
    if (!clips_)
        clips_ = std::make_shared<AudioClipLibrary>();
    return *clips_;
}

AudioClipRef AudioClipLibrary::add(AudioClip clip)
{
    // For a duplicate name the new clip is dropped and the caller gets the one already held.
    if (AudioClipRef existing = find(clip.name))
        return existing;
    // Each clip has its own heap block, so refs stay valid when the vector grows and moves its
    // pointers.
    clips_.push_back(std::make_unique<AudioClip>(std::move(clip)));
    return AudioClipRef(clips_.back().get());
}

AudioClipRef AudioClipLibrary::find(std::string_view name) const
{
    for (const std::unique_ptr<AudioClip>& clip : clips_)
        if (clip->name == name)
            return AudioClipRef(clip.get());
    return {};
}

AudioClipLibrary::AudioClipLibrary() = default;
AudioClipLibrary::~AudioClipLibrary() = default;

void AudioClipLibrary::set_assets_dir(std::string dir)
{
    assets_dir_ = std::move(dir);
    // Forgets the old folder's recipes and their error, so the next load reads the new folder's
    // file. Clips already made stay, and still win by name.
    recipes_read_ = false;
    recipes_.reset();
    recipes_error_.clear();
}

AudioClipRef AudioClipLibrary::load(std::string_view name, std::string& error)
{
    if (AudioClipRef known = find(name))
        return known;
    const std::string recipes_file = assets_dir_ + "/sounds/synth.json";
    if (!recipes_read_)
    {
        // Set before the attempt, so a missing or broken file is not opened again at each load. A
        // missing file leaves both recipes_ and recipes_error_ empty and is no fault in itself.
        recipes_read_ = true;
        if (std::ifstream in{recipes_file})
            try
            {
                // The last two arguments let a syntax error throw, to be caught below, and allow
                // comments in the file.
                auto j = std::make_unique<nlohmann::json>(
                    nlohmann::json::parse(in, nullptr, true, true));
                if (j->is_object())
                    recipes_ = std::move(j);
                else
                    recipes_error_ =
                        recipes_file + ": sound recipes: needs an object of name -> recipe";
            }
            catch (const nlohmann::json::exception& e)
            {
                recipes_error_ = recipes_file + ": " + e.what();
            }
    }
    if (recipes_)
        if (auto recipe = recipes_->find(name); recipe != recipes_->end())
        {
            // The doubled braces build an object with this one entry, the shape synthesise takes,
            // so no other recipe is made. A faulty recipe fails here without a WAV file being
            // tried.
            if (!synthesise(nlohmann::json{{recipe.key(), recipe.value()}}, error))
            {
                error = recipes_file + ": " + error;
                return {};
            }
            return find(name);
        }
    std::string file(name);
    // The length test comes first, since size() - 4 would wrap round on a shorter name. It also
    // turns away an empty name before front() is called below.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".wav") != 0)
    {
        // If the recipe file could not be used, its fault is reported instead, as the name may
        // well be one of its recipes. A ".wav" name still loads in that case.
        error = recipes_error_.empty() ? "unknown sound clip \"" + file + "\"" : recipes_error_;
        return {};
    }
    // Data names a file inside the assets folder only.
    if (file.find("..") != std::string::npos || file.front() == '/')
    {
        error = "sound clip path \"" + file + "\" leaves the assets folder";
        return {};
    }
    AudioClip clip;
    if (!load_wav(assets_dir_ + "/" + file, clip, error))
        return {};
    // Named by its path within the assets folder, exactly as asked for, so the next load of it
    // ends at find.
    clip.name = file;
    return add(std::move(clip));
}

bool FieldCodec<AudioClipRef>::load(const Json& j, AudioClipRef& v, LoadContext& c)
{
    if (j.is_null())
    {
        v = {};
        return true;
    }
    if (!j.is_string())
    {
        c.error("expected a sound clip name");
        return false;
    }
    if (!c.services)
    {
        c.error("sound clips load only into a world, whose services hold the clips");
        return false;
    }
    std::string error;
    // A failed load leaves `v` empty, not at its former clip.
    v = c.services->clips().load(j.get<std::string>(), error);
    if (!v)
        c.error(error);
    return static_cast<bool>(v);
}

void FieldCodec<AudioClipRef>::dump(const AudioClipRef& v, Json& out)
{
    // Writes the library name, which load above accepts again, for a recipe's clip and a WAV
    // file's alike.
    if (const AudioClip* c = v.get())
        out = c->name;
    else
        out = nullptr;
}

// [SECTION] WAV files
bool load_wav(const std::string& path, AudioClip& out, std::string& error)
{
    SDL_AudioSpec wav_format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav_format, &buffer, &length))
    {
        error = path + ": " + SDL_GetError();
        return false;
    }
    // Mono stays mono, and anything wider is brought to stereo: a file with 6 channels gives 2.
    int channels = wav_format.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    // The result is negative on failure, 0 when the file already has the wanted format and 1 when
    // a conversion is needed.
    int built = SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq,
                                  AUDIO_F32SYS, static_cast<Uint8>(channels), kMixRate);
    if (built < 0)
    {
        error = path + ": cannot convert: " + SDL_GetError();
        SDL_FreeWAV(buffer);
        return false;
    }
    // SDL converts in place in a buffer len_mult times the input.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::copy(buffer, buffer + length, work.begin());
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0)
    {
        error = path + ": cannot convert: " + SDL_GetError();
        return false;
    }
    // len_cvt holds the converted size, which means something just when a conversion ran;
    // otherwise the input length stands.
    int bytes = built > 0 ? cvt.len_cvt : cvt.len;
    // `out` is first written here, so a failed load leaves it untouched. Its name is left for the
    // caller to set.
    out.channels = channels;
    out.samples.resize(static_cast<size_t>(bytes) / sizeof(float));
    std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(float));
    return true;
}

// [SECTION] Synthesis
// Recipes (all times in seconds, frequencies in Hz):
//   "noise": a noise burst through a falling low-pass with a falling tone under it (shots,
//            explosions): duration, attack, decay (1/s), cutoff, cutoffEnd, tone, toneEnd,
//            toneMix (0..1), gain, seed.
//   "notes": a melody: notes [[frequency or 0 for a rest, seconds], ...], wave "sine" | "square" |
//            "triangle", decay (1/s within each note), gain.
//   "hum":   a loop: duration, frequency, harmonics [amplitude of 1x, 2x, ...], wobble (Hz),
//            wobbleDepth (0..1), gain. Both frequencies are rounded so the loop closes.
namespace
{
constexpr float kTau = 6.28318530718f;

// Reads one recipe's fields. A faulty field records its message and yields the fallback, so a
// generator can read on without testing each value; synthesise checks `ok` at the end and drops
// the samples if it is false.
struct RecipeReader
{
    const nlohmann::json& j;
    std::string& error;
    bool ok = true;

    std::string text(const char* key, const char* fallback)
    {
        auto it = j.find(key);
        if (it == j.end())
            return fallback;
        if (!it->is_string())
        {
            fail(std::string(key) + ": needs a text");
            return fallback;
        }
        return it->get<std::string>();
    }
    float number(const char* key, float fallback, float lo, float hi)
    {
        auto it = j.find(key);
        if (it == j.end())
            return fallback;
        // Written as "not inside the range", so a value that compares false with everything is
        // refused too. The fallback itself is not checked against the range.
        if (!it->is_number() || !(it->get<float>() >= lo && it->get<float>() <= hi))
        {
            fail(std::string(key) + ": needs a number in " + std::to_string(lo) + ".." +
                 std::to_string(hi));
            return fallback;
        }
        return it->get<float>();
    }
    void fail(std::string text)
    {
        // The first fault is the one reported; later ones may just follow from it.
        if (ok)
            error = std::move(text);
        ok = false;
    }
};

// A short fade at both ends so a clip starts and stops without a click.
void fade_ends(std::vector<float>& s)
{
    // 48000 / 400 is 120 samples, or 2.5 ms. A clip under 240 samples fades over half its length
    // at each end, so the two fades never overlap, and an empty one is left alone.
    size_t n = std::min<size_t>(s.size() / 2, kMixRate / 400);
    for (size_t i = 0; i < n; ++i)
    {
        float k = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

// Each sample is white noise through a one-pole low-pass, mixed with a sine and shaped by one
// envelope. Cutoff and tone move in a straight line from start to end value over the clip, and
// stay constant when no end value is given.
void synth_noise(RecipeReader& r, std::vector<float>& s)
{
    float duration = r.number("duration", 0.3f, 0.001f, 30);
    float attack = r.number("attack", 0.002f, 0, 10);
    float decay = r.number("decay", 10, 0, 1000);
    float cutoff = r.number("cutoff", 4000, 10, 20000);
    float cutoff_end = r.number("cutoffEnd", cutoff, 10, 20000);
    float tone = r.number("tone", 0, 0, 20000);
    float tone_end = r.number("toneEnd", tone, 0, 20000);
    float tone_mix = r.number("toneMix", 0, 0, 1);
    float gain = r.number("gain", 0.8f, 0, 4);
    // A fixed seed makes the same recipe give the same samples each time. It passes through a
    // float, so whole numbers above 16777216 are no longer all distinct.
    Random random(static_cast<uint64_t>(r.number("seed", 1, 0, 1e9f)));
    size_t n = static_cast<size_t>(duration * kMixRate);
    s.resize(n);
    float low = 0, phase = 0;
    for (size_t i = 0; i < n; ++i)
    {
        float t = static_cast<float>(i) / kMixRate;
        float u = t / duration;
        // Rises in a line to 1 at the end of the attack, then decays: with decay 10 it is down to
        // about 0.37 a tenth of a second later. With attack 0 the first branch is never taken, so
        // nothing divides by zero.
        float env = t < attack ? t / attack : std::exp(-decay * (t - attack));
        float fc = cutoff + (cutoff_end - cutoff) * u;
        // The share of the gap to the new noise value closed in one sample. A cutoff of 4000 gives
        // 1 - exp(-0.524), about 0.41; a lower cutoff gives a smaller step and a duller sound.
        float a = 1 - std::exp(-kTau * fc / kMixRate);
        low += a * (random.range(-1.0f, 1.0f) - low);
        // The phase is summed step by step because the pitch moves. Taking the sine of current
        // frequency times t would sweep twice as far: 200 to 100 Hz would end at 0 Hz.
        phase += kTau * (tone + (tone_end - tone) * u) / kMixRate;
        s[i] = gain * env * ((1 - tone_mix) * low * 2 + tone_mix * std::sin(phase));
    }
}

float wave_at(const std::string& wave, float phase)
{
    float x = phase / kTau;
    // Keeps the fraction of the cycle, 0 up to 1. The triangle is 1 at 0, 0 at a quarter and -1 at
    // a half, so it starts at its peak where the sine starts at 0; the square swings between 0.5
    // and -0.5.
    x -= std::floor(x);
    if (wave == "square")
        return x < 0.5f ? 0.5f : -0.5f;
    if (wave == "triangle")
        return 4 * std::fabs(x - 0.5f) - 1;
    return std::sin(phase);
}

void synth_notes(RecipeReader& r, std::vector<float>& s)
{
    std::string wave = r.text("wave", "sine");
    if (wave != "sine" && wave != "square" && wave != "triangle")
        r.fail("wave: \"" + wave + "\" is not sine, square or triangle");
    float decay = r.number("decay", 4, 0, 1000);
    float gain = r.number("gain", 0.5f, 0, 4);
    auto notes = r.j.find("notes");
    if (notes == r.j.end() || !notes->is_array() || notes->empty())
    {
        r.fail("notes: needs a list of [frequency, seconds]");
        return;
    }
    // Testing r.ok here means a bad wave, decay or gain found above makes no notes at all.
    for (size_t k = 0; k < notes->size() && r.ok; ++k)
    {
        const nlohmann::json& note = (*notes)[k];
        if (!note.is_array() || note.size() != 2 || !note[0].is_number() || !note[1].is_number() ||
            note[0].get<float>() < 0 || !(note[1].get<float>() > 0 && note[1].get<float>() <= 30))
        {
            r.fail("notes[" + std::to_string(k) + "]: needs [frequency >= 0, seconds > 0]");
            return;
        }
        float f = note[0].get<float>();
        size_t n = static_cast<size_t>(note[1].get<float>() * kMixRate);
        size_t start = s.size();
        // The new samples start as zeros, and a rest, with frequency 0, skips the loop and keeps
        // them. [[440, 0.5], [0, 0.25]] gives 24000 samples of tone and 12000 of silence.
        s.resize(start + n);
        for (size_t i = 0; i < n && f > 0; ++i)
        {
            float t = static_cast<float>(i) / kMixRate;
            // Each note fades out over its last few milliseconds so notes do not click.
            float tail = std::min(1.0f, static_cast<float>(n - i) / (kMixRate / 200.0f));
            // t starts again at 0 for each note, so the decay and the wave start afresh with it.
            s[start + i] = gain * std::exp(-decay * t) * tail * wave_at(wave, kTau * f * t);
        }
    }
}

void synth_hum(RecipeReader& r, std::vector<float>& s)
{
    float duration = r.number("duration", 1, 0.01f, 30);
    float frequency = r.number("frequency", 60, 1, 20000);
    float wobble = r.number("wobble", 0, 0, 100);
    float depth = r.number("wobbleDepth", 0, 0, 1);
    float gain = r.number("gain", 0.3f, 0, 4);
    // Without "harmonics" the hum is one plain sine.
    std::vector<float> harmonics{1};
    if (auto h = r.j.find("harmonics"); h != r.j.end())
    {
        harmonics.clear();
        if (!h->is_array() || h->empty())
            r.fail("harmonics: needs a list of amplitudes");
        for (const auto& a : *h)
            if (a.is_number())
                harmonics.push_back(a.get<float>());
            else
                r.fail("harmonics: needs numbers");
    }
    // Whole cycles in the loop, so that its end meets its start.
    float cycles = std::max(1.0f, std::round(frequency * duration));
    // This may round to 0, which makes the cosine below 1 throughout and leaves the level steady.
    float wobbles = std::round(wobble * duration);
    size_t n = static_cast<size_t>(duration * kMixRate);
    s.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Divided by n, not n - 1: the sample after the last would equal the first, so the repeat
        // neither doubles nor skips a step.
        float u = static_cast<float>(i) / static_cast<float>(n); // 0..1 of the loop
        float v = 0;
        for (size_t k = 0; k < harmonics.size(); ++k)
            v += harmonics[k] * std::sin(kTau * cycles * static_cast<float>(k + 1) * u);
        // Swings between 1 and 1 - depth: a depth of 0.4 takes the level down to 0.6 halfway
        // through each wobble.
        float amp = 1 - depth * 0.5f * (1 - std::cos(kTau * wobbles * u));
        s[i] = gain * amp * v;
    }
}
} // namespace

// Stops at the first faulty recipe. Clips made before it stay in the library.
bool AudioClipLibrary::synthesise(const nlohmann::json& recipes, std::string& error)
{
    if (!recipes.is_object())
    {
        error = "sound recipes: needs an object of name -> recipe";
        return false;
    }
    for (auto it = recipes.begin(); it != recipes.end(); ++it)
    {
        if (find(it.key()))
            continue; // made by an earlier world; recipes are deterministic
        if (!it->is_object())
        {
            error = it.key() + ": a recipe is an object with a kind";
            return false;
        }
        // The reader writes straight into the caller's `error`, which is why the clip's name can
        // be put in front of it below.
        RecipeReader r{it.value(), error};
        std::string kind = r.text("kind", "");
        AudioClip clip;
        clip.name = it.key();
        if (kind == "noise")
            synth_noise(r, clip.samples);
        else if (kind == "notes")
            synth_notes(r, clip.samples);
        else if (kind == "hum")
            synth_hum(r, clip.samples);
        else
            r.fail("kind: \"" + kind + "\" is not noise, notes or hum");
        if (!r.ok)
        {
            error = it.key() + ": " + error;
            return false;
        }
        if (kind != "hum") // a loop is made to close on itself; fading would make it pulse
            fade_ends(clip.samples);
        // Gains up to 4 and summed harmonics can pass full scale, so the peaks are cut flat at -1
        // and 1.
        for (float& x : clip.samples)
            x = std::clamp(x, -1.0f, 1.0f);
        add(std::move(clip));
    }
    return true;
}

bool AudioClipLibrary::synthesise_file(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot open";
        return false;
    }
    try
    {
        nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
        if (!synthesise(j, error))
        {
            // Each level adds its own prefix, so a message reads file, then clip, then field.
            error = path + ": " + error;
            return false;
        }
    }
    catch (const nlohmann::json::exception& e)
    {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}
} // namespace platform
