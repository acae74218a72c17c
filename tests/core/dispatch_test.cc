// Dispatch through the real command table: names, argument decoding, where
// bodies run, failure texts and reply order; and the host's services.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/commands/dispatch.h"
#include "tests/support/fixtures.h"
#include "tests/support/probe_commands.h"

namespace quarn {
namespace {

using nlohmann::json;
using ::testing::MatchesRegex;

// Collects replies; worker replies arrive through `post`, which stands in for
// a host's UI loop and notes that it was used.
struct Harness {
  // Guards replies: the reply callback may run on a worker thread while the test thread reads the
  // vector in wait_for or checks its size directly.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Reply> replies;
  // Counts calls to the post function; atomic because worker threads increment it. The tests
  // expect 0 after a main command and 1 after a worker command, one post per worker reply.
  std::atomic<int> posts{0};
  // The post function runs each job at once on the thread that posted it, so no real loop is
  // needed; the count alone records that dispatch routed the reply through it.
  Dispatcher dispatcher{testing::table_with_probes(), [this](std::function<void()> job) {
                          ++posts;
                          job();
                        }};

  void send(const std::string& name, const json& args) {
    // For a main command this callback has run before dispatch returns; for a worker it runs later
    // on another thread, which is why it locks and notifies.
    dispatcher.dispatch(name, args, [this](Reply reply) {
      std::lock_guard lock(mutex);
      replies.push_back(std::move(reply));
      changed.notify_all();
    });
  }

  // Returns a copy of every reply received so far once at least count have arrived; after 30
  // seconds it records a failure and returns whatever is there, so a hung command fails the test
  // instead of blocking it.
  std::vector<Reply> wait_for(size_t count) {
    std::unique_lock lock(mutex);
    // The predicate is checked before the first wait, so replies that arrived during send, as
    // every main command's does, return at once; spurious wakeups simply wait again.
    bool ok = changed.wait_for(lock, std::chrono::seconds(30), [&] { return replies.size() >= count; });
    EXPECT_TRUE(ok) << "timed out waiting for " << count << " replies";
    return replies;
  }
};

// A fresh Harness per call means the single reply waited for is the one this call produced.
Reply call(const std::string& name, const json& args) {
  Harness h;
  h.send(name, args);
  return h.wait_for(1).front();
}

// args is JSON text parsed in the test; error is the whole reply text, compared exactly.
struct RefusalCase {
  const char* name;
  const char* args;
  const char* error;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, AnswerTheExactText) {
  const RefusalCase& c = GetParam();
  Reply reply = call(c.name, json::parse(c.args));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, c.error);
}

// The cases fix the order of checks: an unknown name, matched case-sensitively so List_dir fails
// and an empty name leaves two spaces, comes before any argument is looked at; then a missing key,
// the first in table order, so {} for list_dir names path, not detect; then types. rename_path
// wants newName, so new_name is only an extra key. A JSON array for make_dir is reported as
// missing its first key. -1 is an invalid value, while 2.5 and "5" are invalid types.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{"list_dirs", R"({"path":"/","detect":true})", "Command list_dirs not found"},
        RefusalCase{"List_dir", R"({"path":"/","detect":true})", "Command List_dir not found"},
        RefusalCase{"", "{}", "Command  not found"},
        RefusalCase{"list_dir", R"({"path":"/"})", "command list_dir missing required key detect"},
        RefusalCase{"list_dir", "{}", "command list_dir missing required key path"},
        RefusalCase{"rename_path", R"({"path":"/a","new_name":"b"})",
                    "command rename_path missing required key newName"},
        RefusalCase{"search", R"({"query":"x","limit":1})", "command search missing required key root"},
        RefusalCase{
            "search", R"({"root":"/","query":"x","limit":-1})",
            "invalid args `limit` for command `search`: invalid value: integer `-1`, expected a non-negative integer"},
        RefusalCase{"search", R"({"root":"/","query":"x","limit":2.5})",
                    "invalid args `limit` for command `search`: invalid type: floating point `2.5`, expected a "
                    "non-negative integer"},
        RefusalCase{
            "search", R"({"root":"/","query":"x","limit":"5"})",
            "invalid args `limit` for command `search`: invalid type: string \"5\", expected a non-negative integer"},
        RefusalCase{"list_dir", R"({"path":null,"detect":true})",
                    "invalid args `path` for command `list_dir`: invalid type: null, expected a string"},
        RefusalCase{"list_dir", R"({"path":"/","detect":"true"})",
                    "invalid args `detect` for command `list_dir`: invalid type: string \"true\", expected a boolean"},
        RefusalCase{
            "transfer", R"({"paths":"/a","dest":"/b","mv":false})",
            "invalid args `paths` for command `transfer`: invalid type: string \"/a\", expected a sequence of strings"},
        RefusalCase{"project_info", R"({"paths":["/a",3]})",
                    "invalid args `paths` for command `project_info`: invalid type: integer `3`, expected a string"},
        // The first bad key in the table's order is the one reported.
        RefusalCase{"transfer", R"({"mv":"no","dest":7,"paths":["/a"]})",
                    "invalid args `dest` for command `transfer`: invalid type: integer `7`, expected a string"},
        RefusalCase{"ssh_open", R"({"target":"terminal","host":true})",
                    "invalid args `host` for command `ssh_open`: invalid type: boolean `true`, expected a string"},
        RefusalCase{"make_dir", R"([1,2])", "command make_dir missing required key parent"}));

// Each command with valid arguments (and an extra key, which is ignored)
// reaches its body and answers from it, not from the decoder. HOME points at
// a fresh folder so that no body touches the real one.
struct CommandCase {
  // The command to look up and send.
  const char* name;
  RunsOn runs_on;
  // Valid arguments as JSON text; the test adds an extra key before sending.
  const char* args;
};

class EveryCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EveryCommand, IsInTheTableWithItsThreadAndReachesItsBody) {
  const CommandCase& c = GetParam();
  // Looks the name up in the real table, not the probe table; a null result ends the test before
  // it is dereferenced.
  const Command* command = find_command(command_table(), c.name);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->runs_on, c.runs_on);

  quarn::testing::TempDir home;
  // env is declared after home, so it is destroyed first and HOME is restored before the folder it
  // pointed at is removed.
  quarn::testing::ScopedEnv env("HOME", home.path());
  // Built after HOME is set, so any body that reads HOME sees the fresh folder.
  Harness h;
  json args = json::parse(c.args);
  // Every command must decode with a key it does not know; refusing it would show up as a decoding
  // failure below.
  args["unrelated_extra_key"] = {1, 2, 3};
  h.send(c.name, args);
  if (c.runs_on == RunsOn::main) {
    // A main command has answered before dispatch returns, without the loop.
    std::lock_guard lock(h.mutex);
    // Read under the lock, though for a main command the callback has already finished on this
    // same thread.
    ASSERT_EQ(h.replies.size(), 1u);
    EXPECT_EQ(h.posts, 0);
  }
  Reply reply = h.wait_for(1).front();
  if (c.runs_on == RunsOn::worker) {
    // Exactly one post: the worker's reply went through the loop, and nothing else did.
    EXPECT_EQ(h.posts, 1);
  }
  // A failure is allowed, since every path here is missing; only its origin is checked.
  if (!reply.ok) {
    // Not a decoding refusal: the body itself answered, naming the command.
    EXPECT_THAT(reply.text, ::testing::Not(::testing::HasSubstr("invalid args")));
    EXPECT_THAT(reply.text, ::testing::Not(::testing::HasSubstr("missing required key")));
  }
}

// The generator names each test after its command, so a failure shows which one.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryCommand,
    ::testing::Values(CommandCase{"places", RunsOn::main, "{}"}, CommandCase{"openers", RunsOn::main, "{}"},
                      CommandCase{"ssh_hosts", RunsOn::main, "{}"},
                      CommandCase{"list_dir", RunsOn::worker, R"({"path":"/nonexistent-quarn","detect":true})"},
                      CommandCase{"project_info", RunsOn::worker, R"({"paths":[]})"},
                      CommandCase{"search", RunsOn::worker, R"({"root":"/nonexistent-quarn","query":"a","limit":0})"},
                      CommandCase{"transfer", RunsOn::worker, R"({"paths":[],"dest":"/nonexistent-quarn","mv":false})"},
                      CommandCase{"folder_size", RunsOn::worker, R"({"path":"/nonexistent-quarn","detect":true})"},
                      CommandCase{"ssh_list", RunsOn::worker, R"({"host":"-invalid","path":""})"},
                      CommandCase{"ssh_download", RunsOn::worker, R"({"host":"-invalid","path":"/x"})"},
                      CommandCase{"open_in", RunsOn::main, R"({"target":"no-such-target","path":"/"})"},
                      CommandCase{"rename_path", RunsOn::main, R"({"path":"/nonexistent-quarn/a","newName":"b"})"},
                      CommandCase{"trash_paths", RunsOn::worker, R"({"paths":["/nonexistent-quarn/a"]})"},
                      CommandCase{"make_dir", RunsOn::main, R"({"parent":"/nonexistent-quarn","name":"b"})"},
                      CommandCase{"preview_text", RunsOn::main, R"({"path":"/nonexistent-quarn"})"},
                      CommandCase{"ssh_open", RunsOn::main, R"({"target":"no-such-target","host":"h","path":"/"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A U+0000 in any string a command takes is refused while decoding, before
// anything is touched: the system would read the string only up to it, so
// "DIR/project\u0000/sub" would reach DIR/project.
struct NulCase {
  // The command to send.
  const char* name;
  // The argument key that holds the NUL; the expected message must name it.
  const char* key;
  // The arguments, given the fixture folder; the key above holds a NUL.
  std::function<json(const std::string& dir)> args;
};

class NulRefusals : public ::testing::TestWithParam<NulCase> {};

// Every name and size under `dir`, so a change anywhere shows.
std::string tree_of(const std::string& dir) {
  // Builds one line per entry: a folder as its path with a trailing slash, any other entry as its
  // path and byte size. Two calls are compared as one string.
  std::string out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    out += e.path().string() + (e.is_directory() ? "/" : " " + std::to_string(e.file_size())) + "\n";
  }
  return out;
}

TEST_P(NulRefusals, AreRefusedWhileDecodingAndTouchNothing) {
  const NulCase& c = GetParam();
  // tmp holds the entries a cut-off string would reach; home keeps anything a body writes under
  // HOME away from the real home.
  quarn::testing::TempDir tmp;
  quarn::testing::TempDir home;
  quarn::testing::ScopedEnv env("HOME", home.path());
  // Each case builds a path whose text before the NUL names one of these entries or the folder
  // itself.
  quarn::testing::write_file(tmp / "project/sub/a.txt", "alpha");
  quarn::testing::write_file(tmp / "f.txt", "text");
  quarn::testing::make_dirs(tmp / "dest");
  // Snapshot before the call; any entry made, removed or resized would change it.
  std::string before = tree_of(tmp.path());
  json args = c.args(tmp.path());
  Reply reply = call(c.name, args);
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text,
              MatchesRegex("invalid args `" + std::string(c.key) + "` for command `" + c.name +
                           "`: invalid value: string \".*\\\\u0000.*\", expected a string without U\\+0000"));
  EXPECT_EQ(tree_of(tmp.path()), before);
}

// Joins the two parts around a real NUL byte; std::string(1, '\0') is needed because a string
// literal would end at the NUL. nul("a", "b") is three bytes: a, NUL, b.
std::string nul(const std::string& before, const std::string& after = "") {
  return before + std::string(1, '\0') + after;
}

// Each case aims at something that exists once the string is cut at the NUL: project rather than
// project/sub for trash and transfer, f.txt rather than f.txt.png for preview_text, the fixture
// folder for make_dir's parent and list_dir. The ssh cases use no fixture folder.
INSTANTIATE_TEST_SUITE_P(
    Table, NulRefusals,
    ::testing::Values(
        NulCase{"trash_paths", "paths",
                [](const std::string& d) {
                  return json{{"paths", {nul(d + "/project", "/sub")}}};
                }},
        NulCase{"transfer", "paths",
                [](const std::string& d) {
                  return json{{"paths", {nul(d + "/project", "/sub")}}, {"dest", d + "/dest"}, {"mv", true}};
                }},
        NulCase{"transfer", "dest",
                [](const std::string& d) {
                  return json{{"paths", {d + "/f.txt"}}, {"dest", nul(d + "/dest")}, {"mv", true}};
                }},
        NulCase{"preview_text", "path",
                [](const std::string& d) {
                  return json{{"path", nul(d + "/f.txt", ".png")}};
                }},
        NulCase{"make_dir", "name",
                [](const std::string& d) {
                  return json{{"parent", d}, {"name", nul("a", "b")}};
                }},
        NulCase{"make_dir", "parent",
                [](const std::string& d) {
                  return json{{"parent", nul(d, "/x")}, {"name", "a"}};
                }},
        NulCase{"rename_path", "newName",
                [](const std::string& d) {
                  return json{{"path", d + "/f.txt"}, {"newName", nul("g", "h")}};
                }},
        NulCase{"rename_path", "path",
                [](const std::string& d) {
                  return json{{"path", nul(d + "/f.txt", "/x")}, {"newName", "g"}};
                }},
        NulCase{"list_dir", "path",
                [](const std::string& d) {
                  return json{{"path", nul(d, "/x")}, {"detect", true}};
                }},
        NulCase{"folder_size", "path",
                [](const std::string& d) {
                  return json{{"path", nul(d, "/x")}};
                }},
        NulCase{"search", "root",
                [](const std::string& d) {
                  return json{{"root", nul(d, "/x")}, {"query", "a"}, {"limit", 5}};
                }},
        NulCase{"project_info", "paths",
                [](const std::string& d) {
                  // The NUL string is second in the list, so every element is checked, not only
                  // the first.
                  return json{{"paths", {d, nul(d, "/x")}}};
                }},
        NulCase{"open_in", "path",
                [](const std::string& d) {
                  return json{{"target", "no-such-target"}, {"path", nul(d, "/x")}};
                }},
        NulCase{"ssh_list", "host",
                [](const std::string&) {
                  return json{{"host", nul("quarn.invalid", "x")}, {"path", "/"}};
                }},
        NulCase{"ssh_download", "path",
                [](const std::string&) {
                  return json{{"host", "quarn.invalid"}, {"path", nul("/etc/hostname", "x")}};
                }},
        NulCase{"ssh_open", "path",
                [](const std::string&) {
                  return json{{"target", "no-such-target"}, {"host", "quarn.invalid"}, {"path", nul("/tmp", "x")}};
                }}),
    [](const auto& info) { return std::string(info.param.name) + "_" + info.param.key; });

TEST(CommandTable, HoldsExactlyTheEighteenNamesInOrder) {
  std::vector<std::string> names;
  // Only the real table is read, so no probe command may appear; the list is compared in order.
  for (const Command& command : command_table()) names.emplace_back(command.name);
  EXPECT_THAT(names,
              ::testing::ElementsAre("places", "openers", "ssh_hosts", "list_dir", "project_info", "search", "transfer",
                                     "folder_size", "ssh_list", "ssh_download", "open_in", "rename_path", "trash_paths",
                                     "make_dir", "preview_text", "ssh_open", "git_status", "git_sync"));
}

TEST(Dispatch, AThrowingWorkerBodyAnswersThePanicText) {
  // probe_panic's body throws; the reply carries the thrown message after a task number, which the
  // regex accepts as any digits.
  Reply reply = call("probe_panic", json::object());
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, MatchesRegex("task [0-9]+ panicked with message probe failure"));
}

TEST(Dispatch, WorkerRepliesComeInFinishingOrder) {
  Harness h;
  // Sent first but slower; probe_sleep answers the milliseconds it was given, so the texts show
  // which finished first.
  h.send("probe_sleep", json::object({{"ms", 400}}));
  h.send("probe_sleep", json::object({{"ms", 0}}));
  auto replies = h.wait_for(2);
  ASSERT_TRUE(replies[0].ok && replies[1].ok) << replies[0].text << " / " << replies[1].text;
  // The 0 ms body finished first and its reply came first, though it was sent second.
  EXPECT_EQ(replies[0].text, "0");
  EXPECT_EQ(replies[1].text, "400");
}

TEST(Dispatch, ManySlowWorkersRunAtOnce) {
  // No queue of the core's own: eight 300 ms bodies end together, not in turn.
  Harness h;
  auto start = std::chrono::steady_clock::now();
  // Eight bodies sent back to back from the test thread.
  for (int i = 0; i < 8; ++i) h.send("probe_sleep", json::object({{"ms", 300}}));
  h.wait_for(8);
  // Run one after another they would take at least 2400 ms; finishing sooner shows that bodies ran
  // together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(8 * 300));
}

TEST(Dispatch, WorkerBodiesRunOffTheCallingThread) {
  // Written by the post function, which runs on the worker that finished the body, and read after
  // the reply under the same mutex.
  std::thread::id body_thread;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  Dispatcher d(testing::table_with_probes(), [&](std::function<void()> job) {
    {
      std::lock_guard lock(m);
      body_thread = std::this_thread::get_id();  // posts come from the worker that ran the body
    }
    job();
  });
  // The reply callback only marks done; the thread id was already recorded in post, which runs the
  // job that calls this callback.
  d.dispatch("probe_sleep", json::object({{"ms", 1}}), [&](Reply) {
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
  // The worker's thread differs from the test thread that called dispatch.
  EXPECT_NE(body_thread, std::this_thread::get_id());
}

struct EnvelopeCase {
  // The full request text, as it arrives off the wire.
  const char* request;
  // The exact answer text expected back.
  const char* answer;
};

class Envelopes : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelopes, WireFormInAndOut) {
  std::string answer;
  // Post runs jobs inline, so the answer comes from whatever thread finished the work.
  Dispatcher d(testing::table_with_probes(), [](std::function<void()> job) { job(); });
  std::mutex m;
  std::condition_variable cv;
  // dispatch_request parses the request text itself and answers wire text rather than a Reply.
  d.dispatch_request(GetParam().request, [&](std::string text) {
    std::lock_guard lock(m);
    answer = std::move(text);
    cv.notify_all();
  });
  std::unique_lock lock(m);
  // An empty answer means none yet; this holds because every expected answer here is non-empty.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return !answer.empty(); }));
  EXPECT_EQ(answer, GetParam().answer);
}

// A value answers as {"ok":value}, a failure as {"err":text}. A request without args decodes as if
// its args were empty, giving the missing-key text. A quote and newline in path decode fine and
// then detect 1 is refused, an integer not being a boolean. Text that is not JSON and a request
// without cmd share one fixed text.
INSTANTIATE_TEST_SUITE_P(
    Table, Envelopes,
    ::testing::Values(
        EnvelopeCase{R"({"cmd":"probe_sleep","args":{"ms":1}})", R"({"ok":1})"},
        EnvelopeCase{R"({"cmd":"nope","args":{}})", R"({"err":"Command nope not found"})"},
        EnvelopeCase{R"({"cmd":"list_dir"})", R"({"err":"command list_dir missing required key path"})"},
        EnvelopeCase{
            R"({"cmd":"list_dir","args":{"path":"a\"b\n","detect":1}})",
            R"({"err":"invalid args `detect` for command `list_dir`: invalid type: integer `1`, expected a boolean"})"},
        EnvelopeCase{"not json", R"({"err":"The page sent a malformed command request."})"},
        EnvelopeCase{R"({"args":{}})", R"({"err":"The page sent a malformed command request."})"}));

// Arguments nested deeper than 64 levels (the argument object being the
// first) are refused while decoding, in every command and service, however
// deep they go: a worker's arguments are never copied level by level on a
// stack, which a tree of 100000 levels would overflow.
std::string nested(size_t levels, const std::string& inside = "") {
  // nested(3) is "[[[]]]"; nested(2, "x") is "[[x]]".
  return std::string(levels, '[') + inside + std::string(levels, ']');
}

std::string request_text(const std::string& cmd, const std::string& args) {
  // Produces {"cmd":"list_dir","args":...}; cmd is inserted without escaping, which suits these
  // plain names.
  return R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
}

TEST(Dispatch, ArgumentsNestedTooDeepAreRefusedInEveryKindOfCommand) {
  // One dispatcher serves every case in turn.
  Dispatcher d(testing::table_with_probes(), [](std::function<void()> job) { job(); });
  struct Case {
    std::string request;
    std::string answer;
  };
  // The shared tail of every depth refusal.
  const std::string deep = "nesting deeper than 64 levels";
  // The args object is level 1, so 63 arrays inside make 64 in all and pass the depth check,
  // leaving the type check to answer; 64 arrays make 65 and are refused. The deep x keys are
  // extras no body reads, yet are still refused. When the whole args value is the deep array, the
  // key reported is args itself, and updater:check shows a host service gets the same check.
  const std::vector<Case> cases = {
      // 64 levels in all reach the body, which finds no string.
      {request_text("list_dir", R"({"path":)" + nested(63) + R"(,"detect":true})"),
       R"({"err":"invalid args `path` for command `list_dir`: invalid type: sequence, expected a string"})"},
      {request_text("list_dir", R"({"path":)" + nested(64) + R"(,"detect":true})"),
       R"({"err":"invalid args `path` for command `list_dir`: )" + deep + R"("})"},
      {request_text("preview_text", R"({"path":"/nonexistent-quarn","x":)" + nested(100000) + "}"),
       R"({"err":"invalid args `x` for command `preview_text`: )" + deep + R"("})"},
      {request_text("project_info", R"({"paths":[],"x":)" + nested(100000, R"({"a":1})") + "}"),
       R"({"err":"invalid args `x` for command `project_info`: )" + deep + R"("})"},
      {request_text("probe_sleep", nested(100000)),
       R"({"err":"invalid args `args` for command `probe_sleep`: )" + deep + R"("})"},
      {request_text("updater:check", R"({"headers":)" + nested(100000) + "}"),
       R"({"err":"invalid args `headers` for command `updater:check`: )" + deep + R"("})"},
  };
  for (const Case& c : cases) {
    std::mutex m;
    std::condition_variable cv;
    std::string answer;
    // Fresh mutex, condition and answer for each case; the wait below keeps them alive until the
    // callback has set the answer.
    d.dispatch_request(c.request, [&](std::string text) {
      std::lock_guard lock(m);
      answer = std::move(text);
      cv.notify_all();
    });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return !answer.empty(); }));
    // Only the first 80 characters of the request are printed, since the deep ones run to 200000
    // brackets.
    EXPECT_EQ(answer, c.answer) << c.request.substr(0, 80);
  }
}

// --- the host's services ----------------------------------------------------

// Services that note where each call ran and what it was given.
struct NotingServices {
  // Guards calls and threads, since services run on worker threads as well as the test thread.
  std::mutex mutex;
  std::vector<std::string> calls;
  // The thread each call ran on, in the same order as calls.
  std::vector<std::thread::id> threads;
  // Each service notes itself and returns a fixed success; the lambdas capture this, so the object
  // must stay put while the dispatcher can call them.
  HostServices services{
      .check_update =
          [this] {
            note("check");
            // Reply::value takes JSON text, so the test can compare the reply text exactly.
            return Reply::value(R"({"version":"9.9.9"})");
          },
      .download_and_install =
          [this](std::uint64_t rid) {
            // The decoded rid goes into the note, so the test sees that 7 arrived as a number.
            note("install " + std::to_string(rid));
            return Reply::value("null");
          },
      .restart =
          [this] {
            note("restart");
            return Reply::value("null");
          },
  };

  void note(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
    threads.push_back(std::this_thread::get_id());
  }
};

// Like Harness, with services of the test's own.
struct ServiceHarness {
  // Declared before dispatcher; members initialise in declaration order, so the services exist
  // when the dispatcher is built from them.
  NotingServices noted;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Reply> replies;
  std::atomic<int> posts{0};
  Dispatcher dispatcher{testing::table_with_probes(),
                        [this](std::function<void()> job) {
                          ++posts;
                          job();
                        },
                        noted.services};

  // Sends one command and waits for its reply; returning the last reply and clearing the vector
  // lets the next call start empty.
  Reply call(const std::string& name, const json& args) {
    dispatcher.dispatch(name, args, [this](Reply reply) {
      std::lock_guard lock(mutex);
      replies.push_back(std::move(reply));
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return !replies.empty(); }));
    // On a timeout with no reply a fixed error reply is returned, so the test's checks fail
    // instead of reading an empty vector.
    Reply reply = replies.empty() ? Reply::error("no reply") : replies.back();
    replies.clear();
    return reply;
  }
};

TEST(Services, EachOperationReachesTheHostsServicesOnItsThread) {
  ServiceHarness h;
  Reply check = h.call("updater:check", json::object({{"headers", json::object()}}));
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(check.text, R"({"version":"9.9.9"})");
  EXPECT_EQ(h.posts, 1);  // a worker, answered through the UI loop

  // onEvent is an extra key and is ignored; rid reaches the service as 7.
  Reply install = h.call("updater:download_and_install", json::object({{"rid", 7}, {"onEvent", 3}}));
  EXPECT_TRUE(install.ok);
  EXPECT_EQ(install.text, "null");
  EXPECT_EQ(h.posts, 2);

  Reply restart = h.call("process:restart", json::object());
  EXPECT_TRUE(restart.ok);
  EXPECT_EQ(h.posts, 2);  // on the calling thread, no post

  std::lock_guard lock(h.noted.mutex);
  EXPECT_THAT(h.noted.calls, ::testing::ElementsAre("check", "install 7", "restart"));
  EXPECT_NE(h.noted.threads[0], std::this_thread::get_id());
  EXPECT_NE(h.noted.threads[1], std::this_thread::get_id());
  // check and install ran off the test thread, restart on it.
  EXPECT_EQ(h.noted.threads[2], std::this_thread::get_id());
}

TEST(Services, OperationsOutsideTheListAreRefusedAndNeverRun) {
  struct Case {
    const char* name;
    const char* error;
  };
  // Any name with a colon that is not exactly one of the three allowed operations is refused as
  // not allowed: the match is case-sensitive and a trailing space counts. Names without a colon
  // are looked up as commands and not found.
  const Case cases[] = {
      {"process:exit", "Command process:exit not allowed by ACL"},
      {"updater:install", "Command updater:install not allowed by ACL"},
      {"Updater:check", "Command Updater:check not allowed by ACL"},
      {"updater:check ", "Command updater:check  not allowed by ACL"},
      {"window:close", "Command window:close not allowed by ACL"},
      {":", "Command : not allowed by ACL"},
      // Not of the service form: an unknown command.
      {"updater_check", "Command updater_check not found"},
      {"restart", "Command restart not found"},
  };
  ServiceHarness h;
  for (const Case& c : cases) {
    // Every case gets a rid, so the refusal cannot come from decoding.
    Reply reply = h.call(c.name, json::object({{"rid", 1}}));
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_EQ(reply.text, c.error);
  }
  std::lock_guard lock(h.noted.mutex);
  // No service was reached by any refused name.
  EXPECT_THAT(h.noted.calls, ::testing::IsEmpty());
}

TEST(Services, ArgumentsAreDecodedLikeACommandsBeforeAnythingRuns) {
  ServiceHarness h;
  // Decoding failures name the service like a command, and come before it runs, as the empty calls
  // list below shows.
  EXPECT_EQ(h.call("updater:download_and_install", json::object()).text,
            "command updater:download_and_install missing required key rid");
  EXPECT_EQ(h.call("updater:download_and_install", json::object({{"rid", "7"}})).text,
            "invalid args `rid` for command `updater:download_and_install`: invalid type: string \"7\", expected a "
            "non-negative integer");
  std::lock_guard lock(h.noted.mutex);
  EXPECT_THAT(h.noted.calls, ::testing::IsEmpty());
}

TEST(Services, WithoutAnUpdaterEveryOperationSaysSo) {
  // What the shipped hosts give their dispatcher today.
  const std::pair<const char*, const char*> cases[] = {
      {"updater:check", "The updater is not available in this build."},
      {"updater:download_and_install", "The updater is not available in this build."},
      {"process:restart", "Restarting is not available in this build."},
  };
  for (const auto& [name, error] : cases) {
    // This Harness passes no services, so the dispatcher uses its own; each operation answers a
    // fixed sentence, and the rid given to all is enough for install to decode.
    Reply reply = call(name, json::object({{"rid", 1}}));
    EXPECT_FALSE(reply.ok) << name;
    EXPECT_EQ(reply.text, error);
  }
}

TEST(Services, AThrowingServiceAnswersThePanicText) {
  // Starts from the unavailable set so the other services are defined; only check_update is
  // replaced.
  HostServices failing = unavailable_services();
  // The exception leaves the service; the dispatcher turns it into the same panic text a throwing
  // worker body gives.
  failing.check_update = []() -> Reply { throw std::runtime_error("no network"); };
  Dispatcher d(
      testing::table_with_probes(), [](std::function<void()> job) { job(); }, failing);
  std::mutex m;
  std::condition_variable cv;
  // optional tells no reply apart from any reply, even an empty one.
  std::optional<Reply> answer;
  d.dispatch("updater:check", json::object(), [&](Reply reply) {
    std::lock_guard lock(m);
    answer = std::move(reply);
    cv.notify_all();
  });
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); }));
  EXPECT_THAT(answer->text, MatchesRegex("task [0-9]+ panicked with message no network"));
}

TEST(Reply, AValuesEnvelopeIsItsTextBetweenHeadAndTail) {
  const std::string value = R"([{"a":1},"x"])";
  // The value's JSON text sits between head and tail unchanged, neither parsed nor re-encoded.
  EXPECT_EQ(std::string(kValueEnvelopeHead) + value + std::string(kValueEnvelopeTail), envelope(Reply::value(value)));
}

TEST(Reply, ErrorTextIsQuotedSafely) {
  EXPECT_EQ(envelope(Reply::error("a \"b\"\\\n\x01")), R"({"err":"a \"b\"\\\n\u0001"})");
  EXPECT_EQ(envelope(Reply::value("[1,2]")), R"({"ok":[1,2]})");
}

}  // namespace
}  // namespace quarn
