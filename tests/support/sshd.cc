// The SSH test server: a throwaway user, keys, the client configuration
// in its home, and sshd run as that user on a free loopback port.
#include "tests/support/sshd.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "core/platform/posix/unique_fd.h"
#include "core/platform/process.h"
#include "tests/support/fixtures.h"

namespace quarn::testing {
namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";  // the server insists on an absolute path

// Runs a tool to its end; throws with what it printed when it fails.
void run(const std::string& program, const std::vector<std::string>& args) {
  auto result = platform::run_program({program, args, true});
  if (!result) throw std::runtime_error("cannot run " + program + ": " + result.error().message());
  if (result->exit_code != 0) throw std::runtime_error(program + " failed: " + result->out + result->err);
}

// A port on 127.0.0.1 that nothing listened on a moment ago.
int free_port() {
  platform::posix::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free port");
  }
  return ntohs(address.sin_port);
}

void own_tree(const std::string& path, uid_t uid, gid_t gid) {
  for (const auto& item : std::filesystem::recursive_directory_iterator(path)) {
    lchown(item.path().c_str(), uid, gid);
  }
  lchown(path.c_str(), uid, gid);
}

}  // namespace

bool can_create_users() { return geteuid() == 0; }

SshServer::SshServer() {
  try {
    start();
  } catch (...) {
    stop();
    throw;
  }
}

SshServer::~SshServer() { stop(); }

void SshServer::start() {
  if (!can_create_users()) throw std::runtime_error("the SSH tests create a user of their own and need root");
  if (access(kSshd, X_OK) != 0) throw std::runtime_error(std::string(kSshd) + " is missing (openssh-server)");

  user_ = "quarnssh" + std::to_string(getpid());
  home_ = dir_ / "home";
  // No password ("*" is not a locked account, so a key login is allowed).
  run("useradd", {"-M", "-d", home_, "-s", "/bin/sh", "-p", "*", user_});
  user_made_ = true;
  const passwd* entry = getpwnam(user_.c_str());
  if (!entry) throw std::runtime_error("useradd made no " + user_);
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;

  const std::string ssh = home_ + "/.ssh";
  make_dirs(ssh);
  chmod(ssh.c_str(), 0700);
  run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", "quarn host", "-f", dir_ / "host_key"});
  run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", "quarn user", "-f", ssh + "/id_ed25519"});
  port_ = free_port();
  closed_port_ = free_port();

  write_file(ssh + "/authorized_keys", read_file(ssh + "/id_ed25519.pub"));
  std::string host_key = read_file(dir_ / "host_key.pub");
  write_file(ssh + "/known_hosts", "[127.0.0.1]:" + std::to_string(port_) + " " + host_key);
  write_file(ssh + "/config", std::string("Host ") + kHost + "\n  HostName 127.0.0.1\n  Port " + std::to_string(port_) +
                                  "\n  IdentityFile ~/.ssh/id_ed25519\n  IdentitiesOnly yes\n"
                                  "Host " +
                                  kNoKeyHost + "\n  HostName 127.0.0.1\n  Port " + std::to_string(port_) +
                                  "\n  PubkeyAuthentication no\n"
                                  "Host " +
                                  kClosedHost + "\n  HostName 127.0.0.1\n  Port " + std::to_string(closed_port_) +
                                  "\n");
  own_tree(home_, uid_, gid_);
  chmod(home_.c_str(), 0755);
  lchown((dir_ / "host_key").c_str(), uid_, gid_);

  // The server offers passwords too, so a client without a key would be
  // asked for one; the commands must fail instead.
  write_file(dir_ / "sshd_config", "ListenAddress 127.0.0.1:" + std::to_string(port_) + "\n" + "HostKey " +
                                       (dir_ / "host_key") + "\n" +
                                       "PidFile none\n"
                                       "UsePAM no\n"
                                       "AuthorizedKeysFile .ssh/authorized_keys\n"
                                       "PasswordAuthentication yes\n"
                                       "KbdInteractiveAuthentication no\n"
                                       "PrintMotd no\n"
                                       "Subsystem sftp /usr/lib/openssh/sftp-server\n");

  daemon_ = std::make_unique<Daemon>(
      DaemonOptions{{kSshd, "-D", "-e", "-f", dir_ / "sshd_config"}, "Server listening on", uid_, gid_});
}

void SshServer::stop() {
  daemon_.reset();
  // -f: a session the server had not finished tearing down must not keep
  // the account alive.
  if (user_made_) run("userdel", {"-f", user_});
  user_made_ = false;
}

Reply SshServer::as_user(const std::function<Reply()>& body) const {
  auto become = [this] {
    if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0 || chdir(home_.c_str()) != 0) {
      return false;
    }
    setenv("HOME", home_.c_str(), 1);
    return true;
  };
  std::string text = run_in_child(user_, become, [&] {
    Reply reply = body();
    return (reply.ok ? "1" : "0") + reply.text;
  });
  if (text.empty()) throw std::runtime_error("the child running as " + user_ + " answered nothing");
  return text[0] == '1' ? Reply::value(text.substr(1)) : Reply::error(text.substr(1));
}

}  // namespace quarn::testing
