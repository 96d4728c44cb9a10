// The speaker: a beep is the terminal bell on a terminal's standard error,
// written without waiting, and every beep is recorded. A unit of duration
// stands for one millisecond of sound; nothing here sleeps.
#include <poll.h>
#include <unistd.h>

#include "host/dos/speaker.h"
#include "host/dos/pc/virtual_pc.h"

namespace host::dos {
namespace {

class HostSpeaker final : public Speaker {
 public:
  void Beep(std::uint16_t frequency, std::uint16_t duration) override {
    beeps_.push_back(BeepRecord{frequency, duration});
    if (::isatty(STDERR_FILENO) != 1) return;
    // Only when the terminal takes the byte at once: a stopped terminal
    // must not hold the program up.
    pollfd ready{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0) {
      [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, "\a", 1);
    }
  }
  const std::vector<BeepRecord>& Beeps() const override { return beeps_; }
  void ClearBeeps() override { beeps_.clear(); }

 private:
  std::vector<BeepRecord> beeps_;
};

}  // namespace

std::unique_ptr<Speaker> CreateHostSpeaker() { return std::make_unique<HostSpeaker>(); }

}  // namespace host::dos
