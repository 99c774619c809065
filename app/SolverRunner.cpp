// The solver's thread: one search at a time; a cancelled one is left to return on its own and joined later.
#include "app/SolverRunner.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>

QtSolverRunner::~QtSolverRunner() {
  Cancel();
  for (const auto& task : ending_)
    if (task->thread.joinable()) task->thread.join();
}

void QtSolverRunner::Run(Job job, Done done) {
  Cancel();
  Reap();
  auto task = std::make_shared<Task>();
  current_ = task;
  if (BusyCursor && !busyCursor_) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursor_ = true;
  }
  task->thread = std::thread([this, task, job = std::move(job), done = std::move(done)] {
    const hint::Answer answer = job(task->cancel);
    // Back to the window's thread; the runner outlives every task it started (its destructor joins them).
    QMetaObject::invokeMethod(
        this, [this, task, answer, done] { Finished(task, answer, done); }, Qt::QueuedConnection);
  });
}

void QtSolverRunner::Cancel() {
  if (current_) {
    current_->cancel = true;
    ending_.push_back(current_);
    current_.reset();
  }
  if (busyCursor_) QApplication::restoreOverrideCursor();
  busyCursor_ = false;
}

void QtSolverRunner::Finished(const std::shared_ptr<Task>& task, const hint::Answer& answer, const Done& done) {
  if (task->thread.joinable()) task->thread.join();
  if (task != current_) {
    Reap();
    return;  // cancelled or overtaken: its answer is dropped
  }
  current_.reset();
  if (busyCursor_) QApplication::restoreOverrideCursor();
  busyCursor_ = false;
  if (Deliver)
    Deliver([&] { done(answer); });
  else
    done(answer);
}

void QtSolverRunner::Reap() {
  std::erase_if(ending_, [](const std::shared_ptr<Task>& task) { return !task->thread.joinable(); });
}
