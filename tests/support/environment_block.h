// An envp array over a list of "NAME=value" texts, for the code that reads
// a program's environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zktest {

struct Env {
  explicit Env(std::vector<std::string> entries) : texts(std::move(entries)) {
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  char** envp() { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

}  // namespace zktest
