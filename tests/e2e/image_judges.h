// What an install left in a hard-disk image, read by mtools and fsck.fat
// (independent judges, never our own FAT code), and what a full install
// of the Zelkon sample media must leave there.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/setup_run.h"
#include "tests/support/fat_judges.h"

namespace e2e {

// The Windows directory of the e2e tests' C: before the install.
inline const char* const kImageWinIni = "[windows]\r\nload=\r\n[embedding]\r\nPaint=Paint,Paint,pbrush.exe,picture\r\n";
inline const char* const kImageAutoexec = "PATH C:\\DOS\r\n";

// A full install on Windows 3.1 into C:\ZKWIN: each file below it (its DOS
// path as mtools gives it) and its source on the directory media.
inline const std::map<std::string, std::string>& FullInstallSources() {
  static const std::map<std::string, std::string> sources = {
      {"ZKWIN/APPNOTE.WRI", "appnote.wri"},        {"ZKWIN/DSGRAB.ICO", "disk3/dsgrab.ico"},
      {"ZKWIN/DSGRAB.PIF", "disk3/dsgrab.pif"},    {"ZKWIN/FILTERS/PCL4.FLT", "disk2/pcl4.flt"},
      {"ZKWIN/FONTS/DSFONT.FNT", "disk3/cpusa/dsfont.fnt"},
      {"ZKWIN/QTVWIN.EXE", "disk3/qtvwin.exe"},    {"ZKWIN/README.WRI", "readme.wri"},
      {"ZKWIN/SAMPLES/SAMPLE1.ZKG", "disk2/sample1.zkg"},
      {"ZKWIN/SAMPLES/SAMPLE2.ZKG", "disk2/sample2.zkg"},
      {"ZKWIN/WPMACRO/ZKWP.WCM", "disk3/zkwp.wcm"}, {"ZKWIN/ZKSETUP.EXE", "zksetup.ex_"},
      {"ZKWIN/ZKWIN.EXE", "zkwin.ex_"},            {"ZKWIN/ZKWIN1.DAT", "zkwin1.dat"},
      {"ZKWIN/ZKWIN2.DAT", "disk2/zkwin2.dat"},    {"ZKWIN/ZKWIN3.DAT", "disk3/zkwin3.dat"},
  };
  return sources;
}

// Every file a full install leaves on C:, with its bytes: the copied ones,
// WIN.DIR, the group file, and what C: held before.
inline std::map<std::string, std::string> FullInstallResult(const SetupPc& pc) {
  std::map<std::string, std::string> files;
  for (const auto& [dos, source] : FullInstallSources()) files[dos] = ReadHost(pc.Media() / source);
  files["ZKWIN/WIN.DIR"] = "C:\\WINDOWS\n";
  files["WINDOWS/PMGROUPS.INI"] =
      "[Zelkon for Windows]\r\n"
      "Zelkon for Windows=c:\\zkwin\\ZKWIN.EXE\r\n"
      "ZKSetup=c:\\zkwin\\ZKSETUP.EXE\r\n"
      "DsGrab,c:\\zkwin\\DSGRAB.ICO=c:\\zkwin\\DSGRAB.PIF\r\n"
      "ReadMe=c:\\zkwin\\README.WRI\r\n"
      "Application Notes=c:\\zkwin\\APPNOTE.WRI\r\n";
  files["WINDOWS/WIN.INI"] = kImageWinIni;
  files["AUTOEXEC.BAT"] = kImageAutoexec;
  return files;
}

// The files of an image (`image` as mtools' -i takes it), by DOS path
// below the root, '/' between parts; directories left out.
inline std::set<std::string> MtoolsFiles(const std::string& image) {
  fattest::RunResult list = fattest::Shell("mdir -/ -b -i " + image + " ::");
  std::set<std::string> files;
  for (const std::string& line : Lines(list.output))
    if (line.rfind("::/", 0) == 0 && line.back() != '/') files.insert(line.substr(3));
  return files;
}

// A file's bytes as mcopy reads them out of the image.
inline std::string MtoolsBytes(const std::string& image, const std::string& dosPath, const fs::path& scratch) {
  fs::path out = scratch / "mtools.out";
  fs::remove(out);
  fattest::RunResult copy = fattest::Shell("mcopy -n -i " + image + " '::/" + dosPath + "' " + fattest::Quote(out));
  return copy.status == 0 ? ReadHost(out) : "<mcopy failed: " + copy.output + ">";
}

}  // namespace e2e
