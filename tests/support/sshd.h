// A real OpenSSH server on 127.0.0.1 for the SSH tests, with a throwaway
// account to run the client as. OpenSSH reads the client's configuration
// from the home folder in the password database, not from $HOME, so the
// fixture makes a user of its own with a home in a temporary folder: the
// machine's own ~/.ssh is never read or touched. The server runs as that
// user too (a server that is not root serves only its own user, which is
// all the tests need), on a free port, with generated host and user keys.
// Creating the user needs root, as CI runs.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "core/commands/reply.h"
#include "tests/support/daemon.h"
#include "tests/support/fixtures.h"

namespace quarn::testing {

class SshServer {
 public:
  // Host aliases of the user's ~/.ssh/config.
  static constexpr const char* kHost = "quarn-test";          // logs in with the user's key
  static constexpr const char* kNoKeyHost = "quarn-no-key";   // no key: the server asks for a password
  static constexpr const char* kClosedHost = "quarn-closed";  // a port nothing listens on

  SshServer();   // throws with the reason when the server cannot start
  ~SshServer();  // stops the server by its id and removes the user
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  const std::string& user() const { return user_; }
  const std::string& home() const { return home_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  int port() const { return port_; }
  int closed_port() const { return closed_port_; }
  std::string log() const { return daemon_ ? daemon_->output() : std::string(); }

  // Runs `body` in a child process as the user, in its home folder, with
  // HOME set to it; the body's reply comes back.
  Reply as_user(const std::function<Reply()>& body) const;

 private:
  void start();
  void stop();

  TempDir dir_;
  std::string user_;
  std::string home_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int port_ = 0;
  int closed_port_ = 0;
  bool user_made_ = false;
  std::unique_ptr<Daemon> daemon_;
};

// True when this process may create users (the SSH tests need it).
bool can_create_users();

}  // namespace quarn::testing
