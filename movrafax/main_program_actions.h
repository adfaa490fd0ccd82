// The e-mail tasks the engine keeps in Spool/ (*.kxj) that the main program may delete: only those it
// can lock, since a task the engine is delivering is locked by it.
#pragma once

#include <string>
#include <vector>

namespace movrafax {

class LockedEmailTasks {
 public:
  // Counts every task of the folder and locks those nobody holds.
  static LockedEmailTasks Take(const std::string& spoolFolder);
  LockedEmailTasks(LockedEmailTasks&&) = default;
  ~LockedEmailTasks();
  // Every task found, locked or not.
  int Count() const { return count_; }
  std::vector<std::string> Files() const;
  // Deletes the locked tasks; the number deleted.
  int DeleteAll();

 private:
  LockedEmailTasks() = default;
  struct TTask {
    std::string file;
    int fd = -1;
  };
  std::vector<TTask> tasks_;
  int count_ = 0;
};

}  // namespace movrafax
