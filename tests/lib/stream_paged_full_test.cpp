// The paged stream: data across 32768-byte pages, the table growing one
// page at a time, and a page service that runs out.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "host/dos/memory/pages.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

// A page service over a small page store, with a limit the test sets.
struct CountedPages {
  // The state is static because PageService is filled with plain function pointers, which carry no
  // object to find the store through. One store therefore serves whichever stream is open, and Use
  // and TearDown set its lifetime.
  static inline std::unique_ptr<host::dos::PageStore> store;
  static inline std::uint16_t lastFlags = 0;

  static std::uint16_t Allocate(std::uint16_t flags, std::uint32_t size) {
    lastFlags = flags;
    return store->Allocate(flags, size);
  }
  static void* Lock(std::uint16_t page) { return store->Lock(page); }
  static void Unlock(std::uint16_t page) { store->Unlock(page); }
  static void Release(std::uint16_t page) { store->Release(page); }
};

const PageService kCounted = {CountedPages::Allocate, CountedPages::Lock, CountedPages::Unlock,
                              CountedPages::Release};

class PagedStream : public ::testing::Test {
 protected:
  void Use(std::size_t pageLimit) {
    // The store is made before the service is switched, so the callbacks installed below find a
    // store to work on.
    CountedPages::store = std::make_unique<host::dos::PageStore>(pageLimit);
    previous_ = SetPageService(&kCounted);
  }
  void TearDown() override {
    // A store exists only if Use ran, and only then does previous_ hold a service to put back. The
    // service is restored before the store is freed.
    if (CountedPages::store) SetPageService(previous_);
    CountedPages::store.reset();
  }
  zktest::FakePc pc_;
  const PageService* previous_ = nullptr;
};

TEST_F(PagedStream, DataCrossesPagesAndReadsBack) {
  Use(8);
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, nullptr, OPEN_PAGED | OPEN_READWRITE), 0);
  EXPECT_EQ(CountedPages::lastFlags, 0x4102);
  EXPECT_EQ(CountedPages::store->PagesInUse(), 1u);
  std::string data;
  for (int i = 0; i < 60000; ++i) data.push_back(static_cast<char>(i * 7));
  // Seeking an empty stream to 10000 puts the write at an offset inside page 1. The 60000 bytes
  // then split into 22768 on page 1, 32768 on page 2 and 4464 on page 3, ending at 70000.
  ASSERT_EQ(s->Seek(s, 10000, 0), 0);
  EXPECT_EQ(s->WriteBlock(s, data.data(), 60000), 60000);
  EXPECT_EQ(s->windowEnd, 70000);
  EXPECT_EQ(CountedPages::store->PagesInUse(), 3u);

  ASSERT_EQ(s->Seek(s, 10000, 0), 0);
  std::string back(60000, '\0');
  EXPECT_EQ(s->ReadBlock(s, back.data(), 60000), 60000);
  EXPECT_EQ(back, data);
  EXPECT_EQ(s->ReadByte(s), ERR_SHORT_READ);

  // A seek beyond the end moves the length up to it.
  EXPECT_EQ(s->Seek(s, 5, 2), 0);
  EXPECT_EQ(s->windowEnd, 70005);
  EXPECT_EQ(s->Close(s), 0);
  EXPECT_EQ(CountedPages::store->PagesInUse(), 0u);
  // A count above zero here would mean a Lock that no Unlock matched.
  for (std::uint16_t page = 1; page <= 3; ++page) EXPECT_EQ(CountedPages::store->LockCount(page), 0u);
}

TEST_F(PagedStream, ReadsStopAtTheEndOfTheData) {
  Use(8);
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, nullptr, OPEN_PAGED | OPEN_READWRITE), 0);
  ASSERT_EQ(StreamWriteString(s, "a\nbc"), 0);
  ASSERT_EQ(s->Seek(s, 0, 0), 0);
  char data[10];
  EXPECT_EQ(s->ReadBlock(s, data, 10), 4);
  EXPECT_EQ(s->status, ERR_SHORT_READ);
  // Lines come through the operations, never through the window fields.
  ASSERT_EQ(s->Seek(s, 0, 0), 0);
  char line[8];
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), 0);
  EXPECT_STREQ(line, "a");
  // The last line has no newline, so the end of the data ends it: the result is ERR_SHORT_READ,
  // yet the text read so far is still delivered.
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), ERR_SHORT_READ);
  EXPECT_STREQ(line, "bc");
  EXPECT_EQ(s->Close(s), 0);
}

TEST_F(PagedStream, OpenWithoutAPageReleasesEverything) {
  Use(0);
  // The pointer starts out non-null so that the check for nullptr proves the failed open cleared
  // it.
  Stream* s = reinterpret_cast<Stream*>(0x1);
  EXPECT_EQ(StreamOpen(&s, nullptr, OPEN_PAGED), ERR_NO_PAGE);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(FarBytesInUse(), 0u);
}

TEST_F(PagedStream, RunningOutOfPagesStopsTheWrite) {
  Use(2);
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, nullptr, OPEN_PAGED | OPEN_READWRITE), 0);
  std::string data(40000, 'p');
  ASSERT_EQ(s->WriteBlock(s, data.data(), 40000), 40000);
  // Two pages hold 65536 bytes and 40000 are taken, so 25536 fit. The part that fits is kept and
  // counted in windowEnd.
  ASSERT_EQ(s->WriteBlock(s, data.data(), 40000), 25536);  // up to the end of page 2
  EXPECT_EQ(s->status, ERR_MEMORY_STREAM);
  EXPECT_EQ(s->windowEnd, 65536);
  EXPECT_EQ(s->Close(s), 0);
  EXPECT_EQ(CountedPages::store->PagesInUse(), 0u);
  EXPECT_EQ(FarBytesInUse(), 0u);
}

TEST(PagedStreamHost, DefaultServiceIsTheHostsPageStore) {
  zktest::FakePc pc;
  // This store belongs to the whole process, so the test compares against its starting count
  // instead of zero.
  const std::size_t before = host::dos::SystemPages().PagesInUse();
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, nullptr, OPEN_PAGED | OPEN_READWRITE), 0);
  std::string data(40000, 'h');
  ASSERT_EQ(s->WriteBlock(s, data.data(), 40000), 40000);
  EXPECT_EQ(host::dos::SystemPages().PagesInUse(), before + 2);
  // Offset 32767 is the last byte of page 1, so the second read comes from page 2.
  ASSERT_EQ(s->Seek(s, 32767, 0), 0);
  EXPECT_EQ(s->ReadByte(s), 'h');
  EXPECT_EQ(s->ReadByte(s), 'h');
  EXPECT_EQ(s->Close(s), 0);
  EXPECT_EQ(host::dos::SystemPages().PagesInUse(), before);
}

}  // namespace
