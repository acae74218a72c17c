// Recording stand-ins for outside programs: a shell script per name that
// writes what it saw to a file, and the reading of that file.
#include "tests/support/fake_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quarn::testing {
namespace {

// Generous: a launch that works writes its record within milliseconds; the
// limit only turns a launch that never happens into a failure, not a hang.
constexpr auto kPatience = std::chrono::seconds(60);

// The script writes NUL-separated fields: pid, folder, the three stream
// targets, session, descriptors, ignored and blocked signals, the
// environment it was started with (one entry a line), then the arguments;
// it renames the file into place when complete.
std::string recorder_script(const std::string& records) {
  return "#!/bin/sh\n"
         "PATH=/usr/bin:/bin\n"
         "me=$$\n"
         "in=$(readlink /proc/$me/fd/0); out=$(readlink /proc/$me/fd/1); err=$(readlink /proc/$me/fd/2)\n"
         "sid=$(cut -d' ' -f6 /proc/$me/stat)\n"
         "fds=$(ls /proc/$me/fd | tr '\\n' ' ')\n"
         "ign=$(sed -n 's/^SigIgn:\\t//p' /proc/$me/status); blk=$(sed -n 's/^SigBlk:\\t//p' /proc/$me/status)\n"
         "env=$(tr '\\0' '\\n' < /proc/$me/environ)\n"
         "file='" +
         records +
         "'/$(basename \"$0\")\n"
         "printf '%s\\0' \"$me\" \"$(pwd)\" \"$in\" \"$out\" \"$err\" \"$sid\" \"$fds\" \"$ign\" \"$blk\" \"$env\" "
         "\"$@\" > \"$file.part\"\n"
         "mv \"$file.part\" \"$file\"\n";
}

std::vector<std::string> split_nul(const std::string& data) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = data.find('\0', start)) != std::string::npos; start = end + 1) {
    out.push_back(data.substr(start, end - start));
  }
  return out;
}

}  // namespace

FakePrograms::FakePrograms(const TempDir& tmp) : bin_(tmp / "bin"), records_(tmp / "records") {
  make_dirs(bin_);
  make_dirs(records_);
}

std::string FakePrograms::add(const std::string& name) { return add_file(name, recorder_script(records_), 0755); }

std::string FakePrograms::add_file(const std::string& name, const std::string& content, unsigned mode) {
  std::string path = bin_ + "/" + name;
  write_file(path, content);
  chmod(path.c_str(), mode);
  return path;
}

Record FakePrograms::wait_for(const std::string& name) const {
  std::string path = records_ + "/" + name;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(name + " was never started");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> fields = split_nul(read_file(path));
  if (fields.size() < 10) throw std::runtime_error("short record of " + name);
  Record r;
  r.pid = std::stoi(fields[0]);
  r.cwd = fields[1];
  r.stdin_target = fields[2];
  r.stdout_target = fields[3];
  r.stderr_target = fields[4];
  r.session = std::stoi(fields[5]);
  std::istringstream fds(fields[6]);
  for (int fd; fds >> fd;) r.fds.push_back(fd);
  r.ignored = fields[7];
  r.blocked = fields[8];
  std::istringstream env(fields[9]);
  for (std::string entry; std::getline(env, entry);) r.env.push_back(entry);
  r.args.assign(fields.begin() + 10, fields.end());
  return r;
}

bool reaped(pid_t pid) {
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (access(stat.c_str(), F_OK) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quarn::testing
