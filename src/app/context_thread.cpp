/*
 * Runs a builder on a pthread with a chosen stack size and blocks the caller until that thread
 * ends. The context, or the text of what went wrong, comes back in a single outcome.
 */
#include "app/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace sv::app {
namespace {

struct Job {
  std::function<config::ApplicationContext()> build;
  ContextOutcome outcome;
};

void* runJob(void* arg) {
  auto* job = static_cast<Job*>(arg);
  pthread_setname_np(pthread_self(), "build-context");
  // An exception that left a thread's start function would terminate the process, so it becomes
  // data here.
  try {
    job->outcome.context = job->build();
    job->outcome.kind = ContextOutcome::Kind::Built;
  } catch (const std::exception& e) {
    job->outcome.kind = ContextOutcome::Kind::BuildFailed;
    job->outcome.error = e.what();
  } catch (...) {
    job->outcome.kind = ContextOutcome::Kind::BuildFailed;
    job->outcome.error = "unknown error";
  }
  return nullptr;
}

}  // namespace

ContextOutcome buildContextOnThread(std::function<config::ApplicationContext()> build, size_t stackSize) {
  Job job{std::move(build), {}};
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) {
    rc = pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread;
    // The thread writes into a local of this call; the join below must come before the outcome is
    // read.
    if (rc == 0) rc = pthread_create(&thread, &attr, runJob, &job);
    pthread_attr_destroy(&attr);
    if (rc == 0) rc = pthread_join(thread, nullptr);
  }
  if (rc != 0) {
    ContextOutcome failed;
    failed.kind = ContextOutcome::Kind::ThreadNotStarted;
    failed.error = std::strerror(rc);
    return failed;
  }
  return std::move(job.outcome);
}

}  // namespace sv::app
