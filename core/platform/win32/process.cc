// Windows: CreateProcessW without a console window (CREATE_NO_WINDOW), the
// null device for input, one pipe per captured stream (standard error read
// on a thread of its own, so a child that fills one pipe never stalls),
// then the wait for its exit code; a watcher thread keeps the time limit.
// The child runs in a job object, so the time limit ends the whole tree it
// started: a program of git's that kept the output pipe open would
// otherwise keep the read waiting for ever.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "core/platform/process.h"
#include "core/platform/win32/command_line.h"
#include "core/platform/win32/start.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

// A pipe whose write end the child inherits; the read end stays ours.
Status make_pipe(win32::UniqueHandle& read_end, win32::UniqueHandle& write_end) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return last_error();
  read_end.reset(read);
  write_end.reset(write);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  return success();
}

void read_all(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// This process's environment with the request's "NAME=value" pairs over
// it (names compared without regard to case, as Windows does), as a block.
std::wstring environment_block(const std::vector<std::string>& overrides) {
  auto name_of = [](std::wstring_view pair) { return pair.substr(0, pair.find(L'=', 1)); };
  std::vector<std::wstring> wide;
  for (const std::string& o : overrides) wide.push_back(win32::widen(o));
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* at = strings; at && *at; at += wcslen(at) + 1) {
    const std::wstring_view pair(at);
    bool replaced = false;
    for (const std::wstring& o : wide) replaced = replaced || same_name(name_of(o), name_of(pair));
    if (!replaced) block.append(pair).push_back(L'\0');
  }
  if (strings) FreeEnvironmentStringsW(strings);
  for (const std::wstring& o : wide) block.append(o).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// A job whose processes all end when its last handle closes (should this
// process end mid-run); none when the system refuses one.
win32::UniqueHandle make_job() {
  win32::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.ok()) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return {};
  return job;
}

// After a run that ended by itself: what the program left running (an
// agent, a daemon of git's) stays when the job closes.
void let_go(win32::UniqueHandle& job) {
  if (!job.ok()) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  job.reset();
}

}  // namespace

Result<SpawnResult> run_program(const RunRequest& request) {
  win32::Start start;
  start.program = win32::find_program(request.program);
  if (start.program.empty()) return OsError{win32::kProgramNotFound};
  start.command_line = win32::command_line(win32::widen(request.program), request.args);
  start.flags = CREATE_NO_WINDOW;
  start.folder = win32::widen(request.working_folder);
  std::wstring environment;
  if (!request.env.empty()) {
    environment = environment_block(request.env);
    start.environment = environment.c_str();
  }

  // Each handle closes as it goes out of scope, on every early return; the
  // ends whose close someone waits for (the child, a reader) are reset by
  // hand at the moment that matters.
  win32::UniqueHandle out_read, out_write, err_read, err_write;
  if (Status s = make_pipe(out_read, out_write); !s) return s.error();
  if (request.capture_stderr) {
    if (Status s = make_pipe(err_read, err_write); !s) return s.error();
  } else {
    err_write = win32::open_null(true);
  }
  win32::UniqueHandle input = win32::open_null(false);
  start.input = input.get();
  start.output = out_write.get();
  start.error = err_write.get();

  win32::UniqueHandle job = request.time_limit.count() > 0 ? make_job() : win32::UniqueHandle();
  start.job = job.ok() ? job.get() : nullptr;
  // Set once both pipes have ended and the program with them: the
  // watcher's sign that the run is over.
  const win32::UniqueHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!finished.ok()) return last_error();

  auto process = win32::start_process(start);
  // Our copies of the child's ends go, so the pipes end when the child does.
  input.reset();
  out_write.reset();
  err_write.reset();
  if (!process) return process.error();
  const HANDLE child = process->get();

  SpawnResult result;
  // Past the time limit a watcher ends the program and all it started, which
  // ends the pipes. A program that had ended by then answers with its own
  // exit code: only what it left holding its output is ended.
  std::atomic<bool> timed_out{false};
  const HANDLE tree = job.ok() ? job.get() : nullptr;
  auto end_tree = [child, tree] { tree ? TerminateJobObject(tree, 1) : TerminateProcess(child, 1); };
  std::thread watcher;
  if (request.time_limit.count() > 0) {
    const auto limit = static_cast<DWORD>(std::min<long long>(request.time_limit.count(), INFINITE - 1));
    const HANDLE done = finished.get();
    try {
      watcher = std::thread([&timed_out, &end_tree, child, done, limit] {
        if (WaitForSingleObject(done, limit) != WAIT_TIMEOUT) return;
        if (WaitForSingleObject(child, 0) == WAIT_TIMEOUT) timed_out = true;
        end_tree();
      });
    } catch (const std::system_error&) {
      end_tree();  // no thread to keep the limit: the run fails at once
      timed_out = true;
    }
  }
  std::thread err_reader;
  if (err_read.ok()) {
    try {
      err_reader = std::thread(read_all, err_read.get(), std::ref(result.err));
    } catch (const std::system_error&) {
      err_read.reset();  // no thread to spare: the child sees a broken pipe on that stream
    }
  }
  read_all(out_read.get(), result.out);
  out_read.reset();
  if (err_reader.joinable()) err_reader.join();
  err_read.reset();

  WaitForSingleObject(child, INFINITE);
  SetEvent(finished.get());
  if (watcher.joinable()) watcher.join();
  let_go(job);
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  result.timed_out = timed_out;
  result.exit_code = result.timed_out ? -1 : static_cast<int>(code);
  return result;
}

}  // namespace quarn::platform
