// Where the bot's random choices come from: a uniform number in [0, 1) per call. Tests pass a
// fixed sequence; the server uses a seeded generator shared by all requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

namespace pf::server {

using RandomSource = std::function<double()>;

// Thread-safe generator; `seed` fixes the sequence.
inline RandomSource seededRandom(std::uint64_t seed) {
  struct State {
    std::mutex mutex;
    std::mt19937_64 engine;
    std::uniform_real_distribution<double> uniform{0.0, 1.0};
  };
  auto state = std::make_shared<State>();
  state->engine.seed(seed);
  return [state] {
    std::lock_guard lock(state->mutex);
    return state->uniform(state->engine);
  };
}

// Index of a uniform pick among `size` items for a draw r in [0, 1).
inline std::size_t pickIndex(double r, std::size_t size) {
  const auto i = static_cast<std::size_t>(r * static_cast<double>(size));
  return i < size ? i : size - 1;
}

}  // namespace pf::server
