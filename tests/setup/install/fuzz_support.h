// A small mutation loop for the bounded-time fuzz tests: it runs for
// ZK_FUZZ_SECONDS (2 by default) from the seed ZK_FUZZ_SEED (fixed by
// default, so a failure repeats), mutating inputs that start from seeds.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace zktest {

class Mutator {
 public:
  // `alphabet`: bytes that matter to the format, picked more often than
  // others.
  explicit Mutator(std::string alphabet) : alphabet_(std::move(alphabet)) {
    const char* seed = std::getenv("ZK_FUZZ_SEED");
    random_.seed(seed != nullptr ? std::strtoul(seed, nullptr, 10) : 20261220u);
    const char* seconds = std::getenv("ZK_FUZZ_SECONDS");
    double limit = seconds != nullptr ? std::atof(seconds) : 2.0;
    end_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(limit * 1000));
  }

  bool Running() const { return std::chrono::steady_clock::now() < end_; }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

  char Byte() {
    return Below(3) != 0 ? alphabet_[Below(alphabet_.size())] : static_cast<char>(Below(256));
  }

  // A few random edits of `text`.
  std::string Mutate(std::string text, std::size_t maxSize = 20000) {
    int edits = 1 + static_cast<int>(Below(6));
    for (int i = 0; i < edits; ++i) {
      std::size_t at = Below(text.size() + 1);
      switch (Below(6)) {
        case 0:
          if (!text.empty() && at < text.size()) text[at] = Byte();
          break;
        case 1:
          text.insert(at, 1, Byte());
          break;
        case 2:
          text.erase(at, Below(8));
          break;
        case 3: {  // repeat a piece
          std::size_t length = Below(text.size() - at + 1);
          text.insert(at, text.substr(at, length));
          break;
        }
        case 4:  // a run of one byte, sometimes long
          text.insert(at, Below(4) == 0 ? 200 + Below(400) : Below(10), Byte());
          break;
        default:
          text.insert(at, alphabet_.substr(Below(alphabet_.size()), 1 + Below(4)));
          break;
      }
    }
    if (text.size() > maxSize) text.resize(maxSize);
    return text;
  }

 private:
  std::string alphabet_;
  std::mt19937 random_;
  std::chrono::steady_clock::time_point end_;
};

}  // namespace zktest
