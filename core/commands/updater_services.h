// The updater's check and install as a host's service operations. The
// restart belongs to the host, which knows how to end its own loop first.
#pragma once

#include <functional>

#include "core/commands/host_services.h"
#include "core/update/updater.h"

namespace quarn {

// `updater` must outlive the services.
HostServices updater_services(update::Updater& updater, std::function<Reply()> restart);

}  // namespace quarn
