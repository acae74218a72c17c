/*
 * Builds HostServices whose update callbacks capture the updater by reference; the clipboard,
 * drop, application and folder services stay empty.
 */
#include "core/commands/updater_services.h"

namespace quarn {

HostServices updater_services(update::Updater& updater, std::function<Reply()> restart) {
  return HostServices{
      .check_update = [&updater] { return to_reply(updater.check()); },
      .download_and_install = [&updater](std::uint64_t rid) { return to_reply(updater.download_and_install(rid)); },
      .restart = std::move(restart),
      .updates_itself = updater.enabled(),
  };
}

}  // namespace quarn
