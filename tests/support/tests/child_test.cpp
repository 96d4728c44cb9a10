// The one way tests run a child: what it is given (argument words, the
// whole environment, working directory, standard input) and what comes
// back (its output apart or together, exit status or signal, peak memory,
// the limit).
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

TEST(Child, GivesTheProgramWhatItIsGivenAndTellsHowItEnded) {
  TempDir dir;
  const std::string big(1 << 20, 'x');  // more than a pipe holds: written as the child reads
  struct Case {
    const char* what;
    ChildOptions options;
    std::string out, err;
    int exitCode, signal;
  } cases[] = {
      {"the environment is the whole of it",
       {.argv = {"env"}, .env = {"A=1", "B=two words"}}, "A=1\nB=two words\n", "", 0, 0},
      {"argv[0] is only a name when the program is given",
       {.argv = {"called-so", "/proc/self/cmdline"}, .program = "/bin/cat"},
       std::string("called-so\0/proc/self/cmdline\0", 29), "", 0, 0},
      {"the working directory", {.argv = {"/bin/sh", "-c", "pwd -P"}, .cwd = dir.path()},
       std::filesystem::canonical(dir.path()).string() + "\n", "", 0, 0},
      {"standard input larger than a pipe", {.argv = {"cat"}, .input = big}, big, "", 0, 0},
      {"output and error apart", {.argv = {"/bin/sh", "-c", "echo out; echo err >&2; exit 7"}}, "out\n", "err\n", 7, 0},
      {"output and error together, in order",
       {.argv = {"/bin/sh", "-c", "echo 1; echo 2 >&2; echo 3"}, .output = ChildOutput::kTogether}, "1\n2\n3\n", "",
       0, 0},
      {"ended by a signal", {.argv = {"/bin/sh", "-c", "kill -TERM $$"}}, "", "", 128 + SIGTERM, SIGTERM},
      {"no such program", {.argv = {dir.path() / "missing"}}, "", "", 127, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult run = RunChild(c.options);
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.out.size(), c.out.size());
    EXPECT_TRUE(run.out == c.out) << run.out.substr(0, 200);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_FALSE(run.timedOut);
    EXPECT_GT(run.peakKiB, 0);  // the memory tests' measure
  }
}

TEST(Child, AChildPastItsLimitIsKilled) {
  ChildResult run = RunChild({.argv = {"sleep", "60"}}, std::chrono::milliseconds(100));
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_NE(run.error, "");
}

TEST(Child, AWatchedRunTakesInputAsItGoes) {
  Child child({.argv = {"/bin/sh", "-c", "read a; echo got $a; read b; echo then $b"}, .keepInput = true});
  ASSERT_TRUE(child.started()) << child.error();
  child.Send("one\n");
  ASSERT_TRUE(child.WaitFor("got one\n"));
  EXPECT_FALSE(child.Wait(std::chrono::milliseconds(0)));  // still waiting for its second line
  child.Send("two\n");
  ChildResult run = child.Finish();
  EXPECT_EQ(run.out, "got one\nthen two\n");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(Child, ShellCommandsSeeTheirExtraVariablesInPlaceOfTheTestsOwn) {
  ::setenv("ZK_CHILD_TEST", "the test's", 1);
  ChildResult run = RunShell("echo $ZK_CHILD_TEST; echo err >&2", {"ZK_CHILD_TEST=the command's"});
  ::unsetenv("ZK_CHILD_TEST");
  EXPECT_EQ(run.out, "the command's\nerr\n");
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace zktest
