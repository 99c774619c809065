// Runs the solver's searches in a thread of their own and hands each answer back to the window's thread, with a
// busy cursor while one runs.
#pragma once

#include "engine/Hint.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QtSolverRunner : public QObject, public hint::Runner {
 public:
  QtSolverRunner() = default;
  ~QtSolverRunner() override;

  void Run(Job job, Done done) override;
  // The running search stops soon; its answer is dropped.
  void Cancel() override;
  // Hands an answer to the game (given as the call that does it) on the window's thread; without it, at once.
  std::function<void(const std::function<void()>& answer)> Deliver;
  // Whether a busy cursor shows while a search runs: not for checks that run beside the play.
  bool BusyCursor = true;

 private:
  struct Task {
    std::atomic<bool> cancel{false};
    std::thread thread;
  };
  void Finished(const std::shared_ptr<Task>& task, const hint::Answer& answer, const Done& done);
  void Reap();

  std::shared_ptr<Task> current_;
  std::vector<std::shared_ptr<Task>> ending_;  // cancelled, to be joined once they return
  bool busyCursor_ = false;
};
