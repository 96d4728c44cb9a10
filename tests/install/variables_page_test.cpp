// zkmedia(7)'s ENVIRONMENT against the programs' table of ZKMEDIA_
// variables: every name and pattern of the table is an entry there, marked
// "(tests only)" exactly when the table marks it so, and no entry names a
// ZKMEDIA_ variable the table lacks. The page's other sections may name only
// variables the table knows, but for a name shown being refused.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

#include "host/dos/pc/variable_names.h"

namespace {

using host::dos::IsKnownVariable;
using host::dos::VariableName;
using host::dos::VariableNames;

std::string ReadPage(const std::string& name) { return zktest::ReadWhole(std::string(ZK_SOURCE_DIR) + "/docs/man/" + name); }

// The text as it reads, for the names in it: scdoc's escaped underscores
// as underscores.
std::string Unescaped(const std::string& text) { return std::regex_replace(text, std::regex(R"(\\_)"), "_"); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of one "# SECTION" of a page.
std::vector<std::string> Section(const std::string& page, const std::string& title) {
  std::vector<std::string> all = Lines(page), section;
  bool inside = false;
  for (const std::string& line : all) {
    if (line.starts_with("# ")) {
      inside = line == "# " + title;
      continue;
    }
    if (inside) section.push_back(line);
  }
  return section;
}

std::vector<std::string> NamesIn(const std::string& text) {
  static const std::regex name("ZKMEDIA_(?:[A-Z0-9_]|<[A-Za-z]+>)+");
  std::vector<std::string> names;
  for (std::sregex_iterator m(text.begin(), text.end(), name), end; m != end; ++m) names.push_back(m->str());
  return names;
}

// Each ZKMEDIA_ name or pattern an ENVIRONMENT entry names (a term: a line
// the next line describes, indented by a tab), and whether that entry is
// marked for the tests only.
std::map<std::string, bool> EnvironmentEntries(const std::string& page) {
  std::vector<std::string> lines = Section(page, "ENVIRONMENT");
  std::map<std::string, bool> entries;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& term = lines[i];
    if (term.empty() || term[0] == '\t' || !lines[i + 1].starts_with("\t")) continue;
    const std::string read = Unescaped(term);
    const bool testOnly = read.find("(tests only)") != std::string::npos;
    for (const std::string& name : NamesIn(read)) entries.emplace(name, testOnly);
  }
  return entries;
}

TEST(VariablesPage, EnvironmentListsTheTableAndMarksItsTestOnlyNames) {
  const std::string page = ReadPage("zkmedia.7.scd");
  ASSERT_FALSE(page.empty()) << "docs/man/zkmedia.7.scd not found";
  const std::map<std::string, bool> entries = EnvironmentEntries(page);
  ASSERT_FALSE(entries.empty()) << "no ZKMEDIA_ entry in ENVIRONMENT";

  std::map<std::string, bool> table;
  for (const VariableName& v : VariableNames()) table.emplace(v.name, v.testOnly);

  for (const auto& [name, testOnly] : table) {
    auto entry = entries.find(name);
    if (entry == entries.end()) {
      ADD_FAILURE() << name << " is in the table but has no entry in zkmedia(7)'s ENVIRONMENT";
      continue;
    }
    EXPECT_EQ(entry->second, testOnly) << name << (testOnly ? " is test-only in the table but not marked so"
                                                            : " is marked test-only but the table says not");
  }
  for (const auto& [name, testOnly] : entries)
    EXPECT_TRUE(table.count(name)) << "zkmedia(7)'s ENVIRONMENT names " << name << ", which the table lacks";
}

// Outside the entries a page names variables as a user sets them
// (ZKMEDIA_DRIVE_A_3), by the table's patterns (ZKMEDIA_DRIVE_<L>_FREE) or
// by the start of one; each must be one the programs read, so that no page
// teaches a name they refuse. The one exception is a name shown in the
// refusal it gets.
TEST(VariablesPage, EveryPageNamesOnlyKnownVariables) {
  std::map<std::string, bool> patterns;
  for (const VariableName& v : VariableNames()) patterns.emplace(v.name, v.testOnly);
  // A name ending in '_' is the start of one (*ZKMEDIA\_DRIVE\_*_L_).
  auto known = [&](const std::string& name) {
    if (name.back() == '_') {
      for (const auto& [pattern, testOnly] : patterns)
        if (pattern.starts_with(name)) return true;
      return false;
    }
    if (name.find('<') != std::string::npos) return patterns.count(name) > 0;
    return IsKnownVariable(name);
  };
  for (const char* name : {"zkmedia.7.scd", "_tev_stf.1.scd", "flopver.1.scd", "zkdisk.1.scd", "rcview.1.scd",
                           "zkmedia-inf.5.scd", "zkmedia-responses.5.scd", "diskfile.chk.5.scd"}) {
    SCOPED_TRACE(name);
    const std::string text = Unescaped(ReadPage(name));
    ASSERT_FALSE(text.empty());
    static const std::regex refused("ZKMEDIA_[A-Z0-9_]*: no such variable");
    const std::string judged = std::regex_replace(text, refused, "");
    for (const std::string& variable : NamesIn(judged)) EXPECT_TRUE(known(variable)) << variable;
  }
}

}  // namespace
