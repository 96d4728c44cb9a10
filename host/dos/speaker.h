// The PC speaker. A beep is heard as the terminal bell when standard error
// is a terminal; it never blocks. Every beep is counted with its frequency
// and duration (one unit = one millisecond of sound) so tests can assert it.
#pragma once

#include <cstdint>
#include <vector>

namespace host::dos {

struct BeepRecord {
  std::uint16_t frequency;
  std::uint16_t duration;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Beep(std::uint16_t frequency, std::uint16_t duration) = 0;
  virtual const std::vector<BeepRecord>& Beeps() const = 0;
  virtual void ClearBeeps() = 0;
};

Speaker& SystemSpeaker();

class ScopedSpeaker {
 public:
  explicit ScopedSpeaker(Speaker& speaker);
  ~ScopedSpeaker();
  ScopedSpeaker(const ScopedSpeaker&) = delete;
  ScopedSpeaker& operator=(const ScopedSpeaker&) = delete;

 private:
  Speaker* previous_;
};

}  // namespace host::dos
