/*
 * Builds the program's start-up context on a dedicated thread with a large stack.
 * build_on_context_thread shares a ContextJob on its own stack with context_thread_main, waits for
 * the thread, then moves the result out; an empty result means the build failed.
 */
#include "host/host_context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace pelko::host {

HostContext build_app_context(const assets::AssetTable& assets) {
  std::optional<SemVer> version = parse_semver(kVersion);
  if (!version) throw std::invalid_argument("bad version text");
  return HostContext{std::move(*version), kMainWindow, &assets};
}

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  const std::function<HostContext()>* build;
  std::optional<HostContext> result;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result = (*job->build)();
  } catch (...) {
    // An exception leaving a thread's start function would terminate the process, so failure
    // travels as an empty result.
    job->result.reset();
  }
  return nullptr;
}

}  // namespace

HostContext build_on_context_thread(const std::function<HostContext()>& build) {
  ContextJob job{&build, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  // The pthread calls return their error code instead of setting errno, hence strerror(err) below.
  if (err == 0) err = pthread_create(&thread, &attr, &context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(err));
    std::exit(101);
  }
  // The join keeps `job` alive while the thread uses it and makes its result visible here.
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fprintf(stderr, "the generated context failed abnormally during its creation\n");
    std::exit(101);
  }
  return std::move(*job.result);
}

}  // namespace pelko::host
