#include "platform/audio/limiter.h"

#include "platform/core/registry.h"

#include <algorithm>
#include <cmath>

namespace platform
{
GW_RECORD(LimiterSettings)
{
    GW_FIELD(threshold).min(0.1f).max(1);
    GW_FIELD(attack_ms).min(0.1f).max(20);
    GW_FIELD(release_ms).min(1).max(2000);
}

void Limiter::configure(const LimiterSettings& s, int rate)
{
    ceiling_ = s.threshold;
    look_ = std::max<size_t>(1, static_cast<size_t>(std::lround(s.attack_ms * 0.001 * rate)));
    release_ = static_cast<float>(std::exp(-1.0 / (s.release_ms * 0.001 * rate)));
    env_ = 1;
    min_ring_.assign(look_, Held{});
    min_head_ = min_count_ = 0;
    box_.assign(look_, 1.0f);
    box_sum_ = static_cast<double>(look_);
    delay_.assign(2 * look_, 0.0f);
    frame_ = 0;
}

void Limiter::process(float* frames, int count)
{
    if (!on())
        return;
    const size_t n = look_;
    for (int i = 0; i < count; ++i, ++frame_)
    {
        float* f = frames + 2 * i;
        const float peak = std::max(std::fabs(f[0]), std::fabs(f[1]));
        const float need = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        env_ = std::min(need, 1 - (1 - env_) * release_);

        // The window's minimum: drop what has left the window and what the new gain undercuts.
        if (min_count_ > 0 && min_ring_[min_head_].frame + n <= frame_)
        {
            min_head_ = (min_head_ + 1) % n;
            --min_count_;
        }
        while (min_count_ > 0 && min_ring_[(min_head_ + min_count_ - 1) % n].gain >= env_)
            --min_count_;
        min_ring_[(min_head_ + min_count_) % n] = Held{frame_, env_};
        ++min_count_;
        const float held = min_ring_[min_head_].gain;

        const size_t slot = frame_ % n;
        box_sum_ += static_cast<double>(held) - box_[slot];
        box_[slot] = held;
        if (slot == n - 1) // summed afresh once a window, so rounding never builds up
        {
            box_sum_ = 0;
            for (float g : box_)
                box_sum_ += g;
        }
        const float gain = std::min(1.0f, static_cast<float>(box_sum_ / static_cast<double>(n)));

        // Every frame of the window saw this one's need, so the average is at most that need
        // when it leaves the delay, n - 1 frames later.
        delay_[2 * slot] = f[0];
        delay_[2 * slot + 1] = f[1];
        const size_t out = (frame_ + 1) % n;
        f[0] = delay_[2 * out] * gain;
        f[1] = delay_[2 * out + 1] * gain;
    }
}
} // namespace platform
