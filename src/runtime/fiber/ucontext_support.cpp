// Sanitizer builds switch stacks through ucontext so that AddressSanitizer
// can follow them. The distribution's Boost.Context library is built for the
// assembler back end and lacks the few definitions the ucontext back end
// needs; they are supplied here, as Boost's own sources define them.
#if defined(BOOST_USE_UCONTEXT)
#include <boost/assert.hpp>
#include <boost/context/fiber.hpp>

namespace boost::context::detail {

namespace {
thread_local fiber_activation_record* currentRecord = nullptr;
thread_local std::size_t users = 0;
}  // namespace

fiber_activation_record_initializer::fiber_activation_record_initializer() noexcept {
  if (users++ == 0) currentRecord = new fiber_activation_record();
}

fiber_activation_record_initializer::~fiber_activation_record_initializer() {
  if (--users == 0) {
    BOOST_ASSERT(currentRecord->is_main_context());
    delete currentRecord;
  }
}

fiber_activation_record*& fiber_activation_record::current() noexcept {
  thread_local static fiber_activation_record_initializer initializer;
  return currentRecord;
}

}  // namespace boost::context::detail
#endif
