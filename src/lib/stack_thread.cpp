/*
 * Runs work on a pthread created with the requested stack size and joins it before returning.
 * ThreadAttributes owns the attribute object. ThreadJob carries the work to thread_main and the
 * outcome back from it. thread_main records any exception as Failed, and the caller reads the
 * outcome only after the join.
 */
#include "lib/stack_thread.h"

#include <pthread.h>

#include <exception>

#include "util/os_error.h"
#include "util/thread_names.h"

namespace tavik {
namespace {

class ThreadAttributes {
 public:
  // ok_ records whether init succeeded, so the destructor destroys only an initialised object.
  ThreadAttributes() { ok_ = ::pthread_attr_init(&attr_) == 0; }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() {
    if (ok_) ::pthread_attr_destroy(&attr_);
  }
  bool ok() const { return ok_; }
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_{};
  bool ok_ = false;
};

struct ThreadJob {
  const std::function<void()>* work;
  StackThreadOutcome outcome;
};

void* thread_main(void* argument) {
  auto* job = static_cast<ThreadJob*>(argument);
  name_this_thread("stack");
  try {
    (*job->work)();
  } catch (const std::exception& e) {
    job->outcome = {StackThreadOutcome::Kind::Failed, e.what()};
  } catch (...) {
    job->outcome = {StackThreadOutcome::Kind::Failed, "unknown error"};
  }
  return nullptr;
}

}  // namespace

StackThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  ThreadAttributes attributes;
  if (!attributes.ok()) return {StackThreadOutcome::Kind::NotStarted, "thread attributes unavailable"};
  if (const int rc = ::pthread_attr_setstacksize(attributes.get(), stack_bytes); rc != 0)
    return {StackThreadOutcome::Kind::NotStarted, os_error_text(rc)};

  // job lives on this stack. The thread may use it because pthread_join below waits for the thread
  // to end before job goes out of scope.
  ThreadJob job{&work, {}};
  pthread_t thread{};
  if (const int rc = ::pthread_create(&thread, attributes.get(), thread_main, &job); rc != 0)
    return {StackThreadOutcome::Kind::NotStarted, os_error_text(rc)};
  ::pthread_join(thread, nullptr);
  return job.outcome;
}

}  // namespace tavik
