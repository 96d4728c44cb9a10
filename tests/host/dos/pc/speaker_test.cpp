// The speaker records every beep and never waits for the sound.
#include <gtest/gtest.h>

#include "host/dos/speaker.h"
#include "host/dos/pc/virtual_pc.h"

namespace {

// Beeps() keeps the calls in order with frequency and duration unchanged, up to 65535, the largest
// 16-bit value. ClearBeeps empties the record.
TEST(HostSpeaker, RecordsEveryBeepWithoutWaiting) {
  auto speaker = host::dos::CreateHostSpeaker();
  speaker->Beep(2000, 100);
  speaker->Beep(1000, 65535);  // over a minute of sound: still returns at once
  ASSERT_EQ(speaker->Beeps().size(), 2u);
  EXPECT_EQ(speaker->Beeps()[0].frequency, 2000);
  EXPECT_EQ(speaker->Beeps()[0].duration, 100);
  EXPECT_EQ(speaker->Beeps()[1].frequency, 1000);
  EXPECT_EQ(speaker->Beeps()[1].duration, 65535);
  speaker->ClearBeeps();
  EXPECT_TRUE(speaker->Beeps().empty());
}

// SystemSpeaker() is the innermost scope's speaker, and each scope puts back the one before it
// when it ends. The 200 beep must reach inner alone and the 2000 beep, made after b is gone, outer
// alone; one entry in each record shows that nothing was passed on.
TEST(HostSpeaker, ScopedSpeakerInstallsAndRestores) {
  auto outer = host::dos::CreateHostSpeaker();
  auto inner = host::dos::CreateHostSpeaker();
  host::dos::Speaker& fallback = host::dos::SystemSpeaker();
  {
    host::dos::ScopedSpeaker a(*outer);
    {
      host::dos::ScopedSpeaker b(*inner);
      host::dos::SystemSpeaker().Beep(200, 100);
    }
    host::dos::SystemSpeaker().Beep(2000, 100);
  }
  EXPECT_EQ(&host::dos::SystemSpeaker(), &fallback);
  ASSERT_EQ(inner->Beeps().size(), 1u);
  EXPECT_EQ(inner->Beeps()[0].frequency, 200);
  ASSERT_EQ(outer->Beeps().size(), 1u);
  EXPECT_EQ(outer->Beeps()[0].frequency, 2000);
}

}  // namespace
