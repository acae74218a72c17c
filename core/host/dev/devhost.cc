#include "core/host/dev/devhost.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app/assets.h"
#include "core/commands/dispatch.h"
#include "core/host/bridge_script.h"
#include "core/host/dev/request.h"
#include "core/host/file_types.h"
#include "core/host/live_folders.h"
#include "core/platform/regular_file.h"
#include "core/platform/resources.h"

namespace quarn::host::dev {
namespace {

constexpr const char* kCookie = "quarn_token";
constexpr const char* kFilePath = "/__quarn/fs";
// The host's events as a stream of server-sent events, behind the same door
// as the commands: without the token it is refused like any request.
constexpr const char* kEventsPath = "/__quarn/events";
// The one page this host serves, as far as the watched folders go: the last
// "watch:set" names them, whichever tab sent it.
constexpr std::uint64_t kPage = 1;

// One thread plays the part of a window's UI loop: main commands run on it
// one at a time, and worker replies are handed back to it, as in the window.
class UiLoop {
 public:
  UiLoop() : thread_([this] { loop(); }) { thread_.detach(); }

  void post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    wake_.notify_one();
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
};

// A thread per connection, made when no thread is idle: a client that
// sends its request slowly (or never) holds only its own thread, so slow
// connections never take the others' turn. Beyond kMaxThreads connections
// wait in line; a thread idle for a while ends.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> job) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_ == 0 && threads_ < kMaxThreads) {
      ++threads_;
      std::thread([this] { serve(); }).detach();
    } else {
      wake_.notify_one();
    }
  }

  void shutdown() override {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    ended_.wait(lock, [this] { return threads_ == 0; });
  }

 private:
  static constexpr int kMaxThreads = 1024;
  static constexpr auto kIdleEnd = std::chrono::seconds(30);

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      bool woken = wake_.wait_for(lock, kIdleEnd, [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (!woken || jobs_.empty()) break;  // idle too long, or stopping with nothing left
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
    --threads_;
    ended_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, ended_;
  std::deque<std::function<void()>> jobs_;
  int threads_ = 0, idle_ = 0;
  bool stopping_ = false;
};

// The events for the pages, in order, for the event streams to read. A
// stream that falls behind by more than kKept events misses the oldest.
class EventHub {
 public:
  void publish(std::string_view name, std::string_view payload) {
    std::lock_guard lock(mutex_);
    events_.push_back("{\"name\":" + json_quote(name) + ",\"payload\":" + std::string(payload) + "}");
    ++end_;
    if (events_.size() > kKept) events_.pop_front();
    wake_.notify_all();
  }

  std::uint64_t end() {
    std::lock_guard lock(mutex_);
    return end_;
  }

  // The events after `seen`, waiting up to `most` for one; `seen` moves on.
  std::vector<std::string> take(std::uint64_t& seen, std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, most, [&] { return end_ > seen; });
    const std::uint64_t first = end_ - events_.size();
    std::vector<std::string> out;
    for (std::uint64_t at = std::max(seen, first); at < end_; ++at) out.push_back(events_[at - first]);
    seen = end_;
    return out;
  }

 private:
  static constexpr std::size_t kKept = 1000;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> events_;
  std::uint64_t end_ = 0;
};

std::string random_token() {
  std::random_device device;
  std::ostringstream out;
  for (int i = 0; i < 4; ++i) out << std::hex << std::setw(8) << std::setfill('0') << device();
  return out.str();
}

// The parts of a request the door looks at.
RequestHead head_of(const httplib::Request& req) {
  RequestHead head{req.get_header_value("Host"), std::nullopt, req.get_param_value("token"),
                   req.get_header_value("Cookie"), req.get_header_value("X-Quarn-Token")};
  if (req.has_header("Origin")) head.origin = req.get_header_value("Origin");
  return head;
}

// The page's half of this host's transport: the request POSTed to
// kInvokePath, the envelope in the answer.
std::string post_transport() {
  return "(request) => fetchEnvelope(" + json_quote(kInvokePath) + R"JS(, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: request,
      cache: "no-store",
    }))JS";
}

// The page's half of the event stream: each message is {name, payload}.
std::string event_subscription() {
  return "const stream = new EventSource(" + json_quote(kEventsPath) + R"JS();
    stream.onmessage = (message) => {
      const event = JSON.parse(message.data);
      deliver(event.name, JSON.stringify(event.payload));
    };)JS";
}

// The document with the bridge installed ahead of every page script.
std::string document_with_bridge(std::string html, bool updates_itself) {
  std::string tag =
      "<script>" +
      bridge_script(std::string(kFilePath) + "?path=", post_transport(), updates_itself, event_subscription()) +
      "</script>";
  auto head = html.find("<head>");
  html.insert(head == std::string::npos ? 0 : head + 6, tag);
  return html;
}

}  // namespace

int run(int argc, char** argv, std::span<const Command> table, const HostServices& services) {
  platform::raise_open_file_limit();
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else {
      std::cerr << "usage: quarn-devhost [--port N]\n";
      return 2;
    }
  }

  const std::string token = random_token();
  UiLoop ui;
  EventHub events;
  LiveFolders live(
      [&events](std::uint64_t, const std::string& folder) { events.publish("changed", changed_event(folder)); });
  HostServices own = services;
  own.watch_folders = [&live](const std::vector<std::string>& folders) { return live.set(kPage, folders); };
  Dispatcher dispatcher(
      table, [&ui](std::function<void()> job) { ui.post(std::move(job)); }, own);

  httplib::Server server;
  // Worker commands hold a connection while they run, and so does a client
  // that sends its request slowly: neither may queue a fast request.
  server.new_task_queue = [] { return new ConnectionThreads(); };

  std::string own_host;  // "127.0.0.1:PORT", known once bound
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (admitted(head_of(req), own_host, token, kCookie)) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("Forbidden\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post(std::string(kInvokePath), [&](const httplib::Request& req, httplib::Response& res) {
    // Shared: the UI loop may still be inside set_value when this thread wakes.
    auto answer = std::make_shared<std::promise<std::string>>();
    auto reply = answer->get_future();
    ui.post([&dispatcher, body = req.body, answer] {
      dispatcher.dispatch_request(body, [answer](std::string text) { answer->set_value(std::move(text)); });
    });
    res.set_header("Cache-Control", "no-store");
    // With a charset, the reply is never compressed: on loopback that only costs time.
    res.set_content(reply.get(), "application/json; charset=utf-8");
  });

  // Only a regular file is served (a FIFO would hold the connection's
  // thread, a device would never end), streamed in pieces so a large file
  // never sits in memory whole.
  server.Get(kFilePath, [](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.get_param_value("path");
    auto opened =
        path.empty() ? platform::Result<platform::RegularFile>(platform::OsError{}) : platform::RegularFile::open(path);
    if (!opened) {
      res.status = 404;
      return;
    }
    for (const Header& header : kServedFileHeaders) res.set_header(header.name, header.value);
    auto file = std::make_shared<platform::RegularFile>(std::move(*opened));
    res.set_content_provider(file->size(), file_type_for(path),
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                               char piece[65536];
                               auto got = file->read_at(offset, piece, std::min(length, sizeof piece));
                               // A file cut short since it was opened ends the answer early.
                               if (!got || *got == 0) return false;
                               return sink.write(piece, *got);
                             });
  });

  // A comment every few seconds finds a stream whose reader has gone.
  server.Get(kEventsPath, [&events](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    auto seen = std::make_shared<std::uint64_t>(events.end());
    auto opened = std::make_shared<bool>(false);
    res.set_chunked_content_provider("text/event-stream", [&events, seen, opened](size_t, httplib::DataSink& sink) {
      std::string out;
      if (!std::exchange(*opened, true)) {
        out = ": open\n\n";
      } else {
        for (const std::string& event : events.take(*seen, std::chrono::seconds(5))) out += "data: " + event + "\n\n";
        if (out.empty()) out = ": idle\n\n";
      }
      return sink.write(out.data(), out.size());
    });
  });

  server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    const app::Asset* asset = app::find_asset(req.path);
    auto bytes = asset ? app::decompress(*asset) : std::nullopt;
    if (!bytes) {
      res.status = 404;
      res.set_content("Not found\n", "text/plain; charset=utf-8");
      return;
    }
    if (asset->path == "/index.html") {
      *bytes = document_with_bridge(std::move(*bytes), own.updates_itself);
      if (req.get_param_value("token") == token) {
        res.set_header("Set-Cookie", std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
      }
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(*bytes), std::string(asset->content_type).c_str());
  });

  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "quarn-devhost: cannot listen on 127.0.0.1\n";
    return 1;
  }
  own_host = "127.0.0.1:" + std::to_string(port);
  std::cout << "http://" << own_host << "/?token=" << token << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}

}  // namespace quarn::host::dev
