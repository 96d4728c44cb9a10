// rc: compiles a .rc file into C++ for the build.
//   rc [-I dir]... --build <name> --symbol <function> -o <out.cpp> <file.rc>
// An error prints "file:line: error: reason" and exits with status 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/rc/rc_compiler.h"

int main(int argc, char** argv) {
  rc::CompileOptions options;
  std::string build, symbol, output, input;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) {
        std::cerr << "rc: " << arg << " needs a value\n";
        std::exit(2);
      }
      *into = argv[++i];
    };
    if (arg == "-I") {
      std::string dir;
      value(&dir);
      options.includeDirs.push_back(dir);
    } else if (arg.rfind("-I", 0) == 0) {
      options.includeDirs.push_back(arg.substr(2));
    } else if (arg == "--build") {
      value(&build);
    } else if (arg == "--symbol") {
      value(&symbol);
    } else if (arg == "-o") {
      value(&output);
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "rc: unknown option " << arg << "\n";
      return 2;
    } else {
      input = arg;
    }
  }
  if (input.empty() || output.empty() || symbol.empty() || build.empty()) {
    std::cerr << "usage: rc [-I dir]... --build <name> --symbol <function> -o <out.cpp> <file.rc>\n";
    return 2;
  }
  rc::Resources resources;
  rc::Diagnostic error;
  if (!rc::CompileRcFile(input, options, &resources, &error)) {
    std::cerr << error.ToString() << "\n";
    return 1;
  }
  std::string text = rc::EmitCpp(resources, build, symbol, input);
  // Write to a temporary name first so a failed run leaves no half file.
  std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << "rc: cannot write " << temp << "\n";
      return 1;
    }
  }
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::cerr << "rc: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
