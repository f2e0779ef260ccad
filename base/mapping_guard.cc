#include "base/mapping_guard.h"

#include <setjmp.h>
#include <signal.h>

namespace {

// The guard of call_guarding_mapping that is in force in this thread, and
// the mapping it guards: SIGBUS is raised in the thread whose read faults,
// so each thread guards its own calls.
thread_local sigjmp_buf* volatile g_guard = nullptr;
thread_local const char* volatile g_mapped = nullptr;
thread_local volatile std::size_t g_mapped_size = 0;

// A fault on the guarded mapping ends the guarded call. Any other SIGBUS
// takes the default action (the faulting access is made again).
extern "C" void on_bus_error(int signal_number, siginfo_t* info, void*) {
  const char* const address = static_cast<const char*>(info->si_addr);
  sigjmp_buf* const guard = g_guard;
  if (guard != nullptr && address >= g_mapped &&
      address < g_mapped + g_mapped_size) {
    siglongjmp(*guard, 1);
  }
  signal(signal_number, SIG_DFL);
}

}  // namespace

bool catch_mapping_faults() {
  static bool handler_installed = false;
  if (!handler_installed) {
    struct sigaction action {};
    action.sa_sigaction = &on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    handler_installed = sigaction(SIGBUS, &action, nullptr) == 0;
  }
  return handler_installed;
}

bool call_guarding_mapping(const void* map, std::size_t size, void (*fn)(void*),
                           void* context) {
  sigjmp_buf here;
  sigjmp_buf* const outer = g_guard;
  const char* const outer_mapped = g_mapped;
  const std::size_t outer_size = g_mapped_size;
  if (sigsetjmp(here, 0) != 0) {
    g_guard = outer;
    g_mapped = outer_mapped;
    g_mapped_size = outer_size;
    return false;
  }
  g_mapped = static_cast<const char*>(map);
  g_mapped_size = size;
  g_guard = &here;
  fn(context);
  g_guard = outer;
  g_mapped = outer_mapped;
  g_mapped_size = outer_size;
  return true;
}
