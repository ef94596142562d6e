// Logical threads: each started procedure runs on its own fiber on the GUI
// thread, with its own context. Fibers never run at once, so process-wide
// data needs no locks; what must not be shared lives on the Thread.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qv::fiber {

class Thread;
class Scheduler;

// A procedure runs on a thread until its work is done.
using Procedure = std::function<void(Thread&)>;

// Where a thread's printing goes, as its printer dialog set it up: the
// printer of that name (blank: the system's default printer), or, where a
// file is named, that file in the format chosen for it. Kept whole from the
// dialog to the print, so that a report asked for in a file never goes to
// paper.
struct Printer {
  enum class Format { Native, Pdf };
  std::string name;
  std::string file;  // blank: the printer itself
  Format format = Format::Native;
  friend bool operator==(const Printer&, const Printer&) = default;
};

class Thread {
 public:
  // Request, response and navigation codes a caller and the procedure it
  // calls exchange; every new thread starts with all three at 0.
  int CallRequest = 0;
  int CallResponse = 0;
  int CallNavRequest = 0;

  // The printer chosen on this thread.
  Printer printer;

  int number() const { return number_; }
  const std::string& procedure() const { return procedure_; }
  // The program this thread belongs to: the procedure of the thread started
  // from outside every fiber (the process's first), inherited by the
  // threads it and they start.
  const std::string& program() const { return program_; }
  // True once the frame closes: questions then take their Cancel/No answer
  // and no new window opens.
  bool closingDown() const { return closingDown_; }

  // Per-thread instance of T, made on first use and destroyed with the
  // thread (last made, first destroyed). The thread's data files, its last
  // file error and its saved error live here.
  template <class T>
  T& local() {
    // A type's type_info is found by its address first (one object within
    // the program), so that the file error looked up with every verb does
    // not compare names with each of the thread's files; by name only when
    // that finds none.
    const std::type_info& type = typeid(T);
    for (auto& s : locals_)
      if (s.info == &type) return *static_cast<T*>(s.object.get());
    for (auto& s : locals_)
      if (*s.info == type) return *static_cast<T*>(s.object.get());
    locals_.push_back(
        {&type, std::unique_ptr<void, void (*)(void*)>(new T(), [](void* p) { delete static_cast<T*>(p); })});
    return *static_cast<T*>(locals_.back().object.get());
  }

  // Events posted to this thread by others, taken by the window runtime.
  std::deque<int>& posted() { return posted_; }

  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

 private:
  friend class Scheduler;
  Thread(int number, std::string procedure) : number_(number), procedure_(std::move(procedure)) {}
  struct Local {
    const std::type_info* info;
    std::unique_ptr<void, void (*)(void*)> object;
  };
  int number_;
  std::string procedure_;
  std::string program_;
  bool closingDown_ = false;
  std::vector<Local> locals_;
  std::deque<int> posted_;
};

}  // namespace qv::fiber
